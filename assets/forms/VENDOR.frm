# Vendors: suppliers of refrigerant and firms that take it back (table 6, KVVEND.DBF)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form VENDOR

# 1: vendor name (key of index 1)
field NAME
  row 4
  cols 27 56
  type text
  help Vendor name; acquisitions, disposals and refrigerants copy it. Required.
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

# 7: telephone 1, 10 digits stored
field PHONE1
  row 11
  cols 27 40
  type phone
  help Main telephone number; refrigerant records copy it
end

# 8: extension of telephone 1
field EXT1
  row 11
  cols 49 53
  type digits
  help Extension of telephone 1
end

# 9: telephone 2, 10 digits stored
field PHONE2
  row 12
  cols 27 40
  type phone
  help Second telephone or fax number
end

# 10: extension of telephone 2
field EXT2
  row 12
  cols 49 53
  type digits
  help Extension of telephone 2
end

# 11: contact line 1
field CONTACT1
  row 14
  cols 27 56
  type text
  help People to contact at the vendor
end

# 12: contact line 2
field CONTACT2
  row 15
  cols 27 56
  type text
end

# 13: products line 1
field PRODUCT1
  row 17
  cols 27 76
  type text
  help Products the vendor supplies or takes back
end

# 14: products line 2
field PRODUCT2
  row 18
  cols 27 76
  type text
end

# 15: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 16: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
