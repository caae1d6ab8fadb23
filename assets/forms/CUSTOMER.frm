# Customers for whom jobs are done (table 5, KVCUST.DBF)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form CUSTOMER

# 1: customer name (key of index 1)
field NAME
  row 4
  cols 27 56
  type text
  help Customer name; job usage records copy it. Required.
end

# 2: address line 1
field ADDRESS1
  row 6
  cols 27 56
  type text
end

# 3: address line 2
field ADDRESS2
  row 7
  cols 27 56
  type text
end

# 4: city
field CITY
  row 8
  cols 27 46
  type text
end

# 5: state
field STATE
  row 8
  cols 57 58
  type uppertext
  help Two-letter state abbreviation
end

# 6: ZIP code, 9 digits stored
field ZIP
  row 9
  cols 27 36
  type zip
  help ZIP code: five digits, optionally four more
end

# 7: telephone, 10 digits stored
field PHONE
  row 9
  cols 47 60
  type phone
  help Telephone number with area code
end

# 8: contact
field CONTACT
  row 11
  cols 27 56
  type text
  help Person to contact at the customer
end

# 9: further text
field NOTES
  row 13
  cols 27 66
  type text
end

# 10: contract number (leads index 2)
field CONTRACT
  row 17
  cols 47 61
  type uppertext
  help Service contract number. F5 switches the search order between name and contract number.
end

# 11: equipment line 1
field EQUIP1
  row 19
  cols 27 76
  type text
  help Equipment under contract at the customer
end

# 12: equipment line 2
field EQUIP2
  row 20
  cols 27 76
  type text
end

# 13: equipment line 3
field EQUIP3
  row 21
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
