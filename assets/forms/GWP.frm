# Refrigerant properties for the leak-repair rules (KVGWP.DBF)
# Field numbers are the tab order (the comment above each field);
# the status-bar buttons at the end are form-only fields, not table columns.

form GWP

# 1: reftype
field REFTYPE
  row 5
  cols 30 59
  type text
  help Refrigerant type as in the refrigerant file, e.g. R-410A. Required.
end

# 2: odsclass
field ODSCLASS
  row 7
  cols 30 30
  type uppertext
  help 1 class I ozone-depleting (CFC), 2 class II (HCFC) or a blend holding one, blank none
end

# 3: hfc
field HFC
  row 8
  cols 30 30
  type logical
  choices Y/N
  help Y when the refrigerant is or contains an HFC
end

# 4: gwpar4
field GWPAR4
  row 10
  cols 30 37
  type double
  decimals 1
  min 0
  max 999999.9
  help Global warming potential, IPCC Fourth Assessment Report (100 years)
end

# 5: gwpar5
field GWPAR5
  row 11
  cols 30 37
  type double
  decimals 1
  min 0
  max 999999.9
  help Global warming potential, IPCC Fifth Assessment Report (100 years)
end

# 6: gwpus
field GWPUS
  row 12
  cols 30 37
  type double
  decimals 1
  min 0
  max 999999.9
  help The value the US rule uses: AR4 for HFCs, 40 CFR 84.64(b) for others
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
