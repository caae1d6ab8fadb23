# Technicians and their certification (table 7, KVCERT.DBF)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form CERTIFY

# 1: technician (employee) name (key of index 1)
field NAME
  row 4
  cols 27 56
  type text
  help Technician's name; job usage and physical inventories name it. Required.
end

# 2: certified by
field CERTBY
  row 6
  cols 27 56
  type text
  help Organisation that certified the technician
end

# 3: certification type
field CERTTYPE
  row 7
  cols 27 36
  type uppertext
  help Type of certification (e.g. I, II, III, UNIVERSAL)
end

# 4: social security number, 9 digits stored
field SSN
  row 8
  cols 27 37
  type ssn
  help Social security number, nine digits
end

# 5: address line 1
field ADDRESS1
  row 10
  cols 27 56
  type text
end

# 6: address line 2
field ADDRESS2
  row 11
  cols 27 56
  type text
end

# 7: city
field CITY
  row 12
  cols 27 46
  type text
end

# 8: state
field STATE
  row 12
  cols 57 58
  type uppertext
  help Two-letter state abbreviation
end

# 9: ZIP code, 9 digits stored
field ZIP
  row 13
  cols 27 36
  type zip
  help ZIP code: five digits, optionally four more
end

# 10: telephone, 10 digits stored
field PHONE
  row 13
  cols 47 60
  type phone
  help Telephone number with area code
end

# 11: comment line 1
field COMMENT1
  row 15
  cols 27 76
  type text
end

# 12: comment line 2
field COMMENT2
  row 16
  cols 27 76
  type text
end

# 13: comment line 3
field COMMENT3
  row 17
  cols 27 76
  type text
end

# 14: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 15: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
