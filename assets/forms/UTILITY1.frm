# Archive: date range of the records to move to the archive tables
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form UTILITY1

# 1: first date of the range
field FROMDATE
  row 12
  cols 40 49
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help First date of the range, MM-DD-YYYY; blank = from the earliest record
end

# 2: last date of the range
field TODATE
  row 14
  cols 40 49
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Last date of the range, MM-DD-YYYY; blank = up to the latest record
end

# 3: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 4: status-bar button "  Esc  " (Utility Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
