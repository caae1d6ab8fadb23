form SAMPLE

field NAME
  row 5
  cols 10 39
  type name
  help The customer's name as it appears on invoices
end

field DATE
  row 7
  cols 10 19
  type date
  min 01-01-1900
  max 11-17-2065
  help Date of the job, MM-DD-YYYY
end

field RECLAIM
  row 9
  cols 10 19
  type real
  decimals 2
  min 0
  max 99999.99
end

field EXPEND
  row 10
  cols 10 19
  type real
  decimals 2
  min 0
  max 99999.99
end

field NET
  row 11
  cols 10 19
  type calc
  extra real
  decimals 2
  min -99999.99
  max 99999.99
  skip yes
  formula RECLAIM-EXPEND
end

field PRICE
  row 12
  cols 10 21
  type money
  decimals 2
  min 0
  max 1e6
  currency £
end

field TAXABLE
  row 13
  cols 10 10
  type logical
  choices Y/N
end

field PHONE
  row 14
  cols 10 23
  type phone
end

field -
  row 20
  cols 5 14
  type button
  extra F10
end
