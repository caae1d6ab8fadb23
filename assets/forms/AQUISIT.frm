# Refrigerant received from vendors (table 2, KVAQUI.DBF; archive table 12)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form AQUISIT

# 1: invoice number
field INVOICE
  row 4
  cols 23 32
  type uppertext
  help Invoice number. In Add mode an invoice already on file fills in its date and vendor.
end

# 2: date, MM-DD-YYYY
field DATE
  row 4
  cols 56 65
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date as MM-DD-YYYY; it must be after the last physical inventory of the refrigerant
end

# 3: refrigerant type
field TYPE
  row 6
  cols 23 52
  type text
  help Refrigerant type on file; typing its first letters completes it. F8 lists the types.
end

# 4: amount, two decimals
field AMOUNT
  row 8
  cols 23 32
  type double
  decimals 2
  min 0
  max 999999.99
  help Quantity received; it is added to the level of the refrigerant
end

# 5: vendor name
field VENDOR
  row 10
  cols 23 52
  type text
  help Vendor who supplied the refrigerant. F8 lists the vendors; the address is copied from the vendor record.
end

# 6: vendor's address line 1
field ADDRESS1
  row 11
  cols 23 52
  type text
end

# 7: vendor's address line 2
field ADDRESS2
  row 12
  cols 23 52
  type text
end

# 8: vendor's city
field CITY
  row 13
  cols 23 42
  type text
end

# 9: vendor's state
field STATE
  row 13
  cols 53 54
  type uppertext
  help Two-letter state abbreviation
end

# 10: vendor's ZIP code, 9 digits stored
field ZIP
  row 14
  cols 23 32
  type zip
  help ZIP code: five digits, optionally four more
end

# 11: vendor's telephone, 10 digits stored
field PHONE
  row 14
  cols 43 56
  type phone
  help Telephone number with area code
end

# 12: comment line 1
field COMMENT1
  row 16
  cols 23 72
  type text
end

# 13: comment line 2
field COMMENT2
  row 17
  cols 23 72
  type text
end

# 14: comment line 3
field COMMENT3
  row 18
  cols 23 72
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
