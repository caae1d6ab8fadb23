# Inventory report: a range of refrigerant types with their levels
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT1

# 1: first refrigerant type of the range
field FIRSTTYP
  row 9
  cols 31 60
  type text
  help First refrigerant type to list; blank = from the first. F8 lists the types
end

# 2: last refrigerant type of the range
field LASTTYP
  row 11
  cols 31 60
  type text
  help Last refrigerant type to list; blank = to the last. F8 lists the types
end

# 3: print storage lines, Y/N
field STORAGE
  row 13
  cols 31 31
  type logical
  choices Y/N
  help Y prints the three storage lines of each refrigerant
end

# 4: print comment lines, Y/N
field COMMENTS
  row 14
  cols 31 31
  type logical
  choices Y/N
  help Y prints the two comment lines of each refrigerant
end

# 5: print vendor line, Y/N
field VENDOR
  row 15
  cols 31 31
  type logical
  choices Y/N
  help Y prints the usual vendor and its telephone
end

# 6: output destination, "PRINTER" by default
field OUTPUT
  row 17
  cols 31 70
  type text
  help PRINTER, SCREEN (the report viewer) or the name of a file to write
end

# 7: status-bar button " Alt H " (Help): form-only
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 8: status-bar button "  Esc  " (Report Menu): form-only
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
