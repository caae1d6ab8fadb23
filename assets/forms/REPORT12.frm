# Customer mailing labels: address labels for a range of customers
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT12

# 1: First customer name to print
field FIRST
  row 10
  cols 29 58
  type text
  help First customer name to print; blank = from the first. F8 lists them
end

# 2: Last customer name to print
field LAST
  row 12
  cols 29 58
  type text
  help Last customer name to print; blank = to the last. F8 lists them
end

# 3: How many labels to print for each record, 1 to 99
field COUNT
  row 14
  cols 29 30
  type integer
  min 1
  max 99
  help How many labels to print for each record, 1 to 99; blank = 1
end

# 4: PRINTER, SCREEN (the report viewer) or the name of a file to write
field OUTPUT
  row 16
  cols 29 68
  type text
  help PRINTER, SCREEN (the report viewer) or the name of a file to write
end

# 5: status-bar button " Alt H " (Help): form-only
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 6: status-bar button "  Esc  " (Report Menu): form-only
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
