# Refrigerant reclaimed and expended on customer jobs (table 4, KVUSAGE.DBF; archive table 14)
# Field numbers are the tab order (the comment above each field); the
# status-bar buttons at the end are form-only fields, not table columns.
# Colours: F labels, Y headings and keys, C fields, K buttons, S shadows, D hints.

form USAGE

# 1: job invoice number
field INVOICE
  row 4
  cols 22 31
  type uppertext
  help Job invoice number. In Add mode an invoice already on file fills in date, technician and customer.
end

# 2: date, MM-DD-YYYY
field DATE
  row 4
  cols 56 65
  type date
  min -29219      # 01-01-1900, the first valid day
  max 31368       # 11-17-2065, the last valid day
  help Date of the job as MM-DD-YYYY; it must be after the last physical inventory of the refrigerant
end

# 3: technician name
field TECH
  row 6
  cols 22 51
  type text
  help Technician who did the job. F8 lists the technicians on file.
end

# 4: customer name
field CUSTOMER
  row 8
  cols 22 51
  type text
  help Customer of the job. F8 lists the customers; the address is copied from the customer record.
end

# 5: customer's address line 1
field ADDRESS1
  row 9
  cols 22 51
  type text
end

# 6: customer's address line 2
field ADDRESS2
  row 10
  cols 22 51
  type text
end

# 7: customer's city
field CITY
  row 11
  cols 22 41
  type text
end

# 8: customer's state
field STATE
  row 11
  cols 52 53
  type uppertext
  help Two-letter state abbreviation
end

# 9: customer's ZIP code, 9 digits stored
field ZIP
  row 12
  cols 22 31
  type zip
  help ZIP code: five digits, optionally four more
end

# 10: customer's telephone, 10 digits stored
field PHONE
  row 12
  cols 42 55
  type phone
  help Telephone number with area code
end

# 11: refrigerant type
field TYPE
  row 17
  cols 22 51
  type text
  help Refrigerant type on file; typing its first letters completes it. F8 lists the types.
end

# 12: amount reclaimed, two decimals
field RECLAIM
  row 19
  cols 22 29
  type double
  decimals 2
  min 0
  max 9999.99
  help Quantity recovered from the equipment on this job
end

# 13: amount expended, two decimals
field EXPENDED
  row 19
  cols 43 50
  type double
  decimals 2
  min 0
  max 9999.99
  help Quantity charged into the equipment on this job
end

# 14: net quantity = reclaimed - expended (calculated, skipped)
field NETQTY
  row 19
  cols 59 68
  type calc
  extra double
  decimals 2
  min -9999.99
  max 9999.99
  skip yes
  formula RECLAIM-EXPENDED
  help Reclaimed minus expended, computed; it is added to the level of the refrigerant
end

# 15: status-bar button " Alt H " (Help): form-only, not a column
field -
  row 24
  cols 3 9
  type button
  extra AltH
end

# 16: status-bar button "  Esc  " (Main Menu): form-only, not a column
field -
  row 24
  cols 19 25
  type button
  extra Esc
end
