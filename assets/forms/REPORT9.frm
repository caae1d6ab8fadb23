# Technician listing: a range of technicians with type, SSN and telephone
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT9

# 1: First technician name to list
field FIRST
  row 9
  cols 29 58
  type text
  help First technician name to list; blank = from the first. F8 lists them
end

# 2: Last technician name to list
field LAST
  row 11
  cols 29 58
  type text
  help Last technician name to list; blank = to the last. F8 lists them
end

# 3: Y prints the address of each technician
field ADDRESS
  row 13
  cols 29 29
  type logical
  choices Y/N
  help Y prints the address of each technician
end

# 4: Y prints who certified each technician
field CERTBY
  row 14
  cols 29 29
  type logical
  choices Y/N
  help Y prints who certified each technician
end

# 5: Y prints the three comment lines of each technician
field COMMENTS
  row 15
  cols 29 29
  type logical
  choices Y/N
  help Y prints the three comment lines of each technician
end

# 6: PRINTER, SCREEN (the report viewer) or the name of a file to write
field OUTPUT
  row 17
  cols 29 68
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
