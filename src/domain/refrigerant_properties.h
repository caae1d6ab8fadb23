// The refrigerant properties table (KVGWP): one record per refrigerant type
// with its ozone-depleting class, whether it holds an HFC and its global
// warming potentials. A new data directory, and one that lacks the table,
// gets the shipped rows; afterwards the shop edits them on their screen.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/quantity.h"

namespace kelvo {

struct RefrigerantPropertiesRow {
  std::string type;      // REFTYPE, as the refrigerant file names it
  char ods_class = ' ';  // ODSCLASS: '1' class I, '2' class II, ' ' none
  bool hfc = false;      // HFC
  Quantity gwp_ar4;      // GWPAR4
  Quantity gwp_ar5;      // GWPAR5
  Quantity gwp_us;       // GWPUS
};

// The rows a new data directory gets: the common refrigerant types with
// their ozone class, HFC content and GWP values.
std::vector<RefrigerantPropertiesRow> ShippedRefrigerantProperties();

// The record text of a row (the table must be open).
std::string RefrigerantPropertiesRecord(const RefrigerantPropertiesRow& row);
// The row of a record text.
RefrigerantPropertiesRow RefrigerantPropertiesOf(std::string_view record);

// Writes the rows into the table, open and empty, as one save; a table
// that already holds records (another copy filled it first) is left as it
// is. 0 or the failing code (also in the error cell).
int FillRefrigerantProperties(const std::vector<RefrigerantPropertiesRow>& rows);

// The record of a refrigerant type, compared as the refrigerant file
// compares types (upper case, trailing blanks aside); false when the type
// has no record (the table must be open).
bool FindRefrigerantProperties(std::string_view type, RefrigerantPropertiesRow& row);

}  // namespace kelvo
