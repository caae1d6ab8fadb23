# Refrigerant recovery and recycling machines (table 10, KVEQUIP.DBF)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form EQUIP

# 1: equipment identification (name)
field EQUIPID
  row 4
  cols 25 54
  type text
  help Name that identifies the machine. Required.
end

# 2: description
field DESCRIPT
  row 5
  cols 25 54
  type text
  help Kind of machine, e.g. recovery unit or recycling unit
end

# 3: model number
field MODEL
  row 6
  cols 25 44
  type uppertext
  help Model number of the machine
end

# 4: purchase date
field PURCHDT
  row 7
  cols 25 34
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date the machine was bought, MM-DD-YYYY
end

# 5: serial number
field SERIAL
  row 8
  cols 25 44
  type uppertext
  help Serial number; the same ID may be on file with other model or serial numbers
end

# 6: manufacturer
field MANUFACT
  row 10
  cols 25 54
  type text
  help Maker of the machine
end

# 7: manufacturer's address line 1
field ADDRESS1
  row 11
  cols 25 54
  type text
end

# 8: manufacturer's address line 2
field ADDRESS2
  row 12
  cols 25 54
  type text
end

# 9: manufacturer's city
field CITY
  row 13
  cols 25 44
  type text
end

# 10: manufacturer's state
field STATE
  row 13
  cols 55 56
  type uppertext
  help Two-letter state abbreviation
end

# 11: manufacturer's ZIP code, 9 digits stored
field ZIP
  row 14
  cols 25 34
  type zip
  help ZIP code: five digits, optionally four more
end

# 12: manufacturer's telephone, 10 digits stored
field PHONE
  row 14
  cols 45 58
  type phone
  help Telephone number with area code
end

# 13: certification date
field CERTDATE
  row 18
  cols 25 34
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date of the last certification, MM-DD-YYYY
end

# 14: level
field LEVEL
  row 18
  cols 47 51
  type uppertext
  help Certification level of the machine
end

# 15: certified by (a vendor name)
field CERTBY
  row 21
  cols 25 54
  type text
  help Vendor that certified the machine. F8 lists the vendors.
end

# 16: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 17: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
