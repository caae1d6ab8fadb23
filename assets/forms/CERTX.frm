# Technicians' certificates (KVCERTX.DBF), a side table of KVCERT.DBF
# Field numbers are the tab order (the comment above each field);
# the status-bar buttons at the end are form-only fields, not table columns.

form CERTX

# 1: tech
field TECH
  row 5
  cols 30 59
  type text
  help Technician (on file; F8 lists them). Required.
end

# 2: certno
field CERTNO
  row 7
  cols 30 49
  type text
  help Certificate number
end

# 3: certorg
field CERTORG
  row 8
  cols 30 59
  type text
  help Organisation that issued the certificate
end

# 4: certtype
field CERTTYPE
  row 9
  cols 30 30
  type uppertext
  help 1, 2 or 3 for types I to III, U universal, M motor-vehicle air conditioning
end

# 5: certdate
field CERTDATE
  row 10
  cols 30 39
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date the certificate was issued
end

# 6: expires
field EXPIRES
  row 11
  cols 30 39
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date it expires; blank for US Section 608 certificates, which do not expire
end

# 7: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 8: status-bar button "  Esc  ": form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
