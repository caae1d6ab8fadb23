// The refrigerant properties a new data directory gets: the seed rows of
// the leak-repair rules (IPCC AR4 and AR5 values, blends worked out from
// their ASHRAE 34 compositions).
#include "domain/compliance/gwp_seed.h"
#include "domain/refrigerant_properties.h"

namespace kelvo {

std::vector<RefrigerantPropertiesRow> ShippedRefrigerantProperties() {
  std::vector<RefrigerantPropertiesRow> rows;
  for (const compliance::GwpRow& seed : compliance::SeedGwpRows()) {
    RefrigerantPropertiesRow row;
    row.type = seed.reftype;
    row.ods_class = seed.ods_class;
    row.hfc = seed.hfc;
    row.gwp_ar4 = seed.gwp_ar4;
    row.gwp_ar5 = seed.gwp_ar5;
    row.gwp_us = seed.gwp_us;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kelvo
