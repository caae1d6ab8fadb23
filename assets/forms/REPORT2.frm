# Audit trail: one refrigerant from a physical inventory with a running balance
# Field numbers are the tab order (the comment above each field); the
# output destination is the last report field, the status-bar buttons
# after it are form-only fields.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form REPORT2

# 1: refrigerant type (required)
field TYPE
  row 13
  cols 30 59
  type text
  help Refrigerant type (required); typing its first letters completes it. F8 lists the types
end

# 2: from date
field FROMDATE
  row 15
  cols 30 39
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Start at the first inventory on or after this date, MM-DD-YYYY; blank = the first inventory
end

# 3: to date
field TODATE
  row 17
  cols 30 39
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Last date to list, MM-DD-YYYY; blank = no limit
end

# 4: output destination, "PRINTER" by default
field OUTPUT
  row 19
  cols 30 69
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
