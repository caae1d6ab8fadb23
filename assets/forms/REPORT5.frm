# Acquisition Report: acquisitions in date order
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT5

# 1: from date
field FROMDATE
  row 9
  cols 29 38
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help First date to list, MM-DD-YYYY; blank = from the earliest record
end

# 2: to date
field TODATE
  row 11
  cols 29 38
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Last date to list, MM-DD-YYYY; blank = up to the latest record
end

# 3: refrigerant type (blank = all)
field TYPE
  row 13
  cols 29 58
  type text
  help Only this refrigerant type; blank = every type. F8 lists the types
end

# 4: vendor (blank = all)
field VENDOR
  row 15
  cols 29 58
  type text
  help Only this vendor (any case); blank = every vendor. F8 lists the vendors
end

# 5: print vendor details, Y/N
field DETAILS
  row 17
  cols 29 29
  type logical
  choices Y/N
  help Y prints the vendor's address and telephone under each record
end

# 6: print comments, Y/N
field COMMENTS
  row 18
  cols 29 29
  type logical
  choices Y/N
  help Y prints the three comment lines of each record
end

# 7: output destination, "PRINTER" by default
field OUTPUT
  row 20
  cols 29 68
  type text
  help PRINTER, SCREEN (the report viewer) or the name of a file to write
end

# 8: status-bar button " Alt H " (Help): form-only
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 9: status-bar button "  Esc  " (Report Menu): form-only
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
