# Full-charge revisions of the appliances (KVCHGREV.DBF): written with
# the appliance's save, never typed; the form defines the columns.
# Field numbers are the tab order (the comment above each field)

form CHGREV

# 1: applid
field APPLID
  row 3
  cols 16 25
  type uppertext
end

# 2: revdate
field REVDATE
  row 4
  cols 16 25
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
end

# 3: oldchg
field OLDCHG
  row 5
  cols 16 24
  type double
  decimals 2
end

# 4: newchg
field NEWCHG
  row 6
  cols 16 24
  type double
  decimals 2
end

# 5: chgmethod
field CHGMETHOD
  row 7
  cols 16 16
  type uppertext
end

# 6: reason
field REASON
  row 8
  cols 16 75
  type text
end

