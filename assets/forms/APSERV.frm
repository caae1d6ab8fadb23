# Service events of the appliances, one per addition or removal of
# refrigerant (KVAPSERV.DBF); the last six columns are computed on save
# Field numbers are the tab order (the comment above each field);
# the status-bar buttons at the end are form-only fields, not table columns.

form APSERV

# 1: applid
field APPLID
  row 4
  cols 16 25
  type uppertext
  help Appliance number (on file). Required.
end

# 2: svcdate
field SVCDATE
  row 4
  cols 38 47
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date of the service. Required.
end

# 3: invoice
field INVOICE
  row 5
  cols 16 25
  type uppertext
  help Job invoice this belongs to; blank for history entered from paper
end

# 4: reftype
field REFTYPE
  row 5
  cols 38 67
  type text
  help Refrigerant type of the job usage record
end

# 5: tech
field TECH
  row 6
  cols 16 45
  type text
  help Technician (on file; F8 lists them)
end

# 6: kind
field KIND
  row 7
  cols 16 16
  type uppertext
  help A addition, I at installation, F after retrofit, S seasonal addition, V seasonal removal, R removal for service, D at disposal
end

# 7: lbadded
field LBADDED
  row 8
  cols 16 23
  type double
  decimals 2
  min 0
  max 99999.99
  help Pounds added
end

# 8: lbremoved
field LBREMOVED
  row 8
  cols 38 45
  type double
  decimals 2
  min 0
  max 99999.99
  help Pounds removed
end

# 9: parts
field PARTS
  row 9
  cols 16 55
  type text
  help Parts used
end

# 10: work
field WORK
  row 10
  cols 16 55
  type text
  help Work done
end

# 11: sameleak
field SAMELEAK
  row 11
  cols 16 16
  type logical
  choices Y/N
  help Y when this addition belongs to the same leak as the previous one
end

# 12: days
field DAYS
  row 13
  cols 16 19
  type long
  skip yes
  help Days the annualizing method used (computed)
end

# 13: rateann
field RATEANN
  row 13
  cols 38 44
  type double
  decimals 2
  skip yes
  help Annualizing leak rate, percent (computed)
end

# 14: rateroll
field RATEROLL
  row 14
  cols 16 22
  type double
  decimals 2
  skip yes
  help Rolling average leak rate, percent (computed)
end

# 15: rateused
field RATEUSED
  row 14
  cols 38 38
  type uppertext
  skip yes
  help The binding method: A annualizing, R rolling average (computed)
end

# 16: fullchg
field FULLCHG
  row 15
  cols 16 24
  type double
  decimals 2
  skip yes
  help Full charge at the time of the event, pounds (computed)
end

# 17: exceeds
field EXCEEDS
  row 15
  cols 38 38
  type logical
  choices Y/N
  skip yes
  help Y when the binding rate is above the threshold (computed)
end

# 18: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 19: status-bar button "  Esc  ": form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
