# The configuration record: company and printer settings (table 9, KVCONFIG.DBF)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form CONFIG

# 1: company name
field COMPANY
  row 6
  cols 25 64
  type text
  help Company name printed in every report heading and on inventory labels
end

# 2: address line 1
field ADDRESS1
  row 7
  cols 25 64
  type text
end

# 3: address line 2
field ADDRESS2
  row 8
  cols 25 64
  type text
end

# 4: city
field CITY
  row 9
  cols 25 44
  type text
end

# 5: state
field STATE
  row 9
  cols 55 56
  type uppertext
end

# 6: ZIP code, 9 digits stored
field ZIP
  row 10
  cols 25 34
  type zip
end

# 7: selected printer definition (printer table field 1)
field PRINTER
  row 17
  cols 25 54
  type text
  help Printer definition used for reports. F8 lists the definitions, Alt-P opens the printer definitions.
end

# 8: printer port: 0 none, 1-9 LPT1-LPT9 (digit text)
field PORT
  row 18
  cols 25 25
  type digits
  help 0 = no printer (reports to PRINTER go to the screen), 1 to 9 = LPT1 to LPT9
end

# 9: printer width, 80 or 132 (digit text)
field WIDTH
  row 19
  cols 25 27
  type digits
  help Printable columns of the printer: 80 or 132
end

# 10: page length in lines (digit text)
field PAGELEN
  row 20
  cols 25 27
  type digits
  help Lines per printed page, normally 66
end

# 11: a directory path
field DOSPATH
  row 21
  cols 25 64
  type uppertext
  help Directory of the DOS programs
end

# 12: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 13: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end

# 14: status-bar button " Alt P " (Printers): form-only, not a column
field -
  row 24
  cols 40 46
  type button
  extra AltP
end
