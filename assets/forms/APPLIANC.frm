# Appliance register, one record per independent circuit (KVAPPL.DBF)
# Field numbers are the tab order (the comment above each field);
# the status-bar buttons at the end are form-only fields, not table columns.

form APPLIANC

# 1: applid
field APPLID
  row 3
  cols 16 25
  type uppertext
  help Appliance number, unique. Required.
end

# 2: customer
field CUSTOMER
  row 3
  cols 38 67
  type text
  help Customer who owns the appliance (on file; F8 lists them). Required.
end

# 3: siteaddr
field SITEADDR
  row 4
  cols 16 45
  type text
  help Address of the site where the appliance stands
end

# 4: sitecity
field SITECITY
  row 5
  cols 16 35
  type text
  help City of the site
end

# 5: sitest
field SITEST
  row 5
  cols 44 45
  type uppertext
  help State of the site, two letters
end

# 6: descr
field DESCR
  row 6
  cols 16 45
  type text
  help What the appliance is, e.g. walk-in cooler, rack A
end

# 7: maker
field MAKER
  row 7
  cols 16 35
  type text
  help Manufacturer
end

# 8: model
field MODEL
  row 7
  cols 48 67
  type text
  help Model
end

# 9: serial
field SERIAL
  row 8
  cols 16 35
  type text
  help Serial number
end

# 10: reftype
field REFTYPE
  row 9
  cols 16 45
  type text
  help Refrigerant type (on file; F8 lists them). Required.
end

# 11: category
field CATEGORY
  row 11
  cols 16 16
  type uppertext
  help R comm. refrigeration, I industrial process, C comfort cooling, T transport, O other, H residential A/C
end

# 12: subsector
field SUBSECTOR
  row 11
  cols 34 34
  type uppertext
  help S supermarket, T transport, K ice maker, or blank
end

# 13: fullchg
field FULLCHG
  row 12
  cols 16 24
  type double
  decimals 2
  min 0
  max 999999.99
  help Full charge in pounds; a change is kept as a revision
end

# 14: chgmethod
field CHGMETHOD
  row 12
  cols 41 41
  type uppertext
  help How the full charge was found: 1 maker's figure, 2 calculation, 3 measurement, 4 midpoint of a range
end

# 15: chglow
field CHGLOW
  row 13
  cols 16 24
  type double
  decimals 2
  min 0
  max 999999.99
  help Method 4: the low end of the range, pounds
end

# 16: chghigh
field CHGHIGH
  row 13
  cols 41 49
  type double
  decimals 2
  min 0
  max 999999.99
  help Method 4: the high end of the range, pounds
end

# 17: installed
field INSTALLED
  row 14
  cols 16 25
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date the appliance was installed
end

# 18: retired
field RETIRED
  row 14
  cols 41 50
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date the appliance was retired
end

# 19: status
field STATUS
  row 15
  cols 16 16
  type uppertext
  help A active, M mothballed, R retired
end

# 20: lrmethod
field LRMETHOD
  row 15
  cols 41 41
  type uppertext
  help Leak rate method: A annualizing, R rolling average (one per customer site)
end

# 21: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 22: status-bar button "  Esc  ": form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
