# Recovery equipment listing: a range of equipment identifications, 132 columns
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT13

# 1: First equipment identification to list
field FIRST
  row 9
  cols 29 58
  type text
  help First equipment identification to list; blank = from the first. F8 lists them
end

# 2: Last equipment identification to list
field LAST
  row 11
  cols 29 58
  type text
  help Last equipment identification to list; blank = to the last. F8 lists them
end

# 3: Y prints the address of each piece of equipment
field ADDRESS
  row 13
  cols 29 29
  type logical
  choices Y/N
  help Y prints the address of each piece of equipment
end

# 4: Y prints who certified each piece of equipment
field CERTBY
  row 14
  cols 29 29
  type logical
  choices Y/N
  help Y prints who certified each piece of equipment
end

# 5: PRINTER, SCREEN (the report viewer) or the name of a file to write
field OUTPUT
  row 16
  cols 29 68
  type text
  help PRINTER, SCREEN (the report viewer) or the name of a file to write
end

# 6: status-bar button " Alt H " (Help): form-only
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 7: status-bar button "  Esc  " (Report Menu): form-only
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
