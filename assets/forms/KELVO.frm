# Refrigerant types and their current levels (table 1, KVINVENT.DBF)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form KELVO

# 1: refrigerant type (key of index 1)
field TYPE
  row 4
  cols 24 53
  type text
  help Refrigerant type, e.g. R-22 or R-134a; every transaction refers to it. F8 in Search mode lists the types.
end

# 2: chemical name
field CHEMNAME
  row 5
  cols 24 63
  type text
  help Chemical name of the refrigerant, printed on inventory labels
end

# 3: class
field REFCLASS
  row 7
  cols 24 33
  type text
  help Class printed on inventory labels (e.g. CFC, HCFC, HFC)
end

# 4: group
field REFGROUP
  row 7
  cols 45 54
  type text
  help Safety group printed on inventory labels (e.g. A1)
end

# 5: storage line 1
field STORAGE1
  row 9
  cols 24 63
  type text
  help Where and how the refrigerant is stored
end

# 6: storage line 2
field STORAGE2
  row 10
  cols 24 63
  type text
end

# 7: storage line 3
field STORAGE3
  row 11
  cols 24 63
  type text
end

# 8: vendor name of the usual supplier
field VENDOR
  row 14
  cols 24 53
  type text
  help Vendor who usually supplies this refrigerant. F8 lists the vendors on file; the telephone is filled in from the vendor.
end

# 9: supplier's telephone, 10 digits stored
field VENDPHON
  row 15
  cols 24 37
  type phone
  help The supplier's telephone, taken from the vendor record
end

# 10: current level, two decimals
field LEVEL
  row 17
  cols 24 33
  type double
  decimals 2
  min -99999.99
  max 999999.99
  help Quantity on hand. Type the opening balance when adding a refrigerant; transactions keep it current afterwards.
end

# 11: comment line 1
field COMMENT1
  row 19
  cols 24 73
  type text
end

# 12: comment line 2
field COMMENT2
  row 20
  cols 24 73
  type text
end

# 13: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 14: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
