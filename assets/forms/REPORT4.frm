# Job usage report: usage records in date order
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT4

# 1: from date (blank = no lower limit)
field FROMDATE
  row 9
  cols 28 37
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help First date to list, MM-DD-YYYY; blank = from the earliest record
end

# 2: to date (blank = no upper limit)
field TODATE
  row 11
  cols 28 37
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Last date to list, MM-DD-YYYY; blank = up to the latest record
end

# 3: first refrigerant type
field FIRSTTYP
  row 13
  cols 28 57
  type text
  help First refrigerant type; blank = from the first. F8 lists the types
end

# 4: last refrigerant type
field LASTTYP
  row 15
  cols 28 57
  type text
  help Last refrigerant type; blank = to the last. F8 lists the types
end

# 5: customer (blank = all)
field CUSTOMER
  row 17
  cols 28 57
  type text
  help Only this customer; blank = every customer. F8 lists the customers
end

# 6: technician (blank = all)
field TECH
  row 19
  cols 28 57
  type text
  help Only this technician; blank = every technician. F8 lists the technicians
end

# 7: output destination, "PRINTER" by default
field OUTPUT
  row 21
  cols 28 67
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
