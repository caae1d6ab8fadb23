# Counted inventories of one refrigerant on one date (table 8, KVPHYIN.DBF; archive table 15)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form PHYSINVE

# 1: date of the count
field DATE
  row 4
  cols 27 36
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date of the count as MM-DD-YYYY; it must be after the newest count of the refrigerant
end

# 2: refrigerant type
field TYPE
  row 6
  cols 27 56
  type text
  help Refrigerant counted; typing its first letters completes it and fills in the level on the books. F8 lists the types.
end

# 3: technician name
field TECH
  row 8
  cols 27 56
  type text
  help Technician who made the count. F8 lists the technicians.
end

# 4: inventory amount (book level)
field INVAMT
  row 11
  cols 27 36
  type double
  decimals 2
  min -99999.99
  max 999999.99
  help Level on the books when the count is recorded; filled in from the refrigerant record
end

# 5: actual amount counted
field ACTUAL
  row 13
  cols 27 36
  type double
  decimals 2
  min 0
  max 999999.99
  help Quantity actually found in the count
end

# 6: difference = actual - inventory amount (calculated, skipped)
field DIFF
  row 15
  cols 27 36
  type calc
  extra double
  decimals 2
  min -99999.99
  max 999999.99
  skip yes
  formula ACTUAL-INVAMT
  help Actual minus inventory amount, computed; it corrects the level
end

# 7: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 8: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
