# Printer definitions (table 11, KVPRNTER.DBF): a box over the configuration screen
# Field numbers are the tab order (the comment above each field); every
# field is a table column.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form PRINTER

# 1: printer name
field NAME
  row 12
  cols 27 56
  type text
  help Name of the printer model, unique. F8 in Search mode lists the printers.
end

# 2: normal print string, character code 1
field NORM1
  row 15
  cols 27 29
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 3: normal print string, character code 2
field NORM2
  row 15
  cols 32 34
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 4: normal print string, character code 3
field NORM3
  row 15
  cols 37 39
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 5: normal print string, character code 4
field NORM4
  row 15
  cols 42 44
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 6: normal print string, character code 5
field NORM5
  row 15
  cols 47 49
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 7: normal print string, character code 6
field NORM6
  row 15
  cols 52 54
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 8: normal print string, character code 7
field NORM7
  row 15
  cols 57 59
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 9: normal print string, character code 8
field NORM8
  row 15
  cols 62 64
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the normal print string; all eight are sent (0 sends a NUL byte)
end

# 10: condensed print string, character code 1
field COND1
  row 16
  cols 27 29
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 11: condensed print string, character code 2
field COND2
  row 16
  cols 32 34
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 12: condensed print string, character code 3
field COND3
  row 16
  cols 37 39
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 13: condensed print string, character code 4
field COND4
  row 16
  cols 42 44
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 14: condensed print string, character code 5
field COND5
  row 16
  cols 47 49
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 15: condensed print string, character code 6
field COND6
  row 16
  cols 52 54
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 16: condensed print string, character code 7
field COND7
  row 16
  cols 57 59
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end

# 17: condensed print string, character code 8
field COND8
  row 16
  cols 62 64
  type integer
  min 0
  max 255
  help Character code 0 to 255 of the condensed print string; all eight are sent (0 sends a NUL byte)
end
