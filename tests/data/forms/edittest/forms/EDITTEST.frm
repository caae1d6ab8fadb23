# A small form for the form editor's tests: a whole number, a real, a
# calculated product, a date, a phone number, a Y/N field, a name and a
# push button delivering F10.
form EDITTEST

field QTY
  row 5
  cols 10 15
  type integer
  min 0
  max 1000
  help Quantity, 0 to 1000
end

field PRICE
  row 5
  cols 30 39
  type double
  decimals 2
  min 0
  max 99999
end

field TOTAL
  row 7
  cols 10 21
  type calc
  extra double
  decimals 2
  min 0
  max 1e9
  skip yes
  formula QTY*PRICE
end

field INVDATE
  row 9
  cols 10 19
  type date
  min 01-01-1980
  max 11-17-2065
end

field PHONE
  row 11
  cols 10 23
  type phone
end

field TAXABLE
  row 13
  cols 10 10
  type logical
  choices Y/N
end

field NAME
  row 15
  cols 10 29
  type name
end

field -
  row 20
  cols 30 37
  type button
  extra F10
end
