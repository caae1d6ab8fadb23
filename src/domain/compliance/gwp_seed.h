// The refrigerant properties the shop's GWP table (KVGWP) is first filled
// with: ozone-depleting class, whether the refrigerant contains an HFC,
// and its global warming potentials. A blend's values are worked out from
// its ASHRAE 34 composition as the mass-weighted sum of its components'
// (40 CFR 84.64(b)), not copied from a list.
#pragma once

#include <string>
#include <vector>

#include "domain/compliance/leak_rules.h"
#include "domain/quantity.h"

namespace kelvo::compliance {

struct GwpRow {
  std::string reftype;   // REFTYPE: "R-404A"
  char ods_class = ' ';  // ODSCLASS: '1' class I, '2' class II (a blend: the lowest class it holds), ' ' none
  bool hfc = false;      // HFC: contains an HFC (a regulated substance of 40 CFR 84)
  Quantity gwp_ar4;      // GWPAR4, one decimal
  Quantity gwp_ar5;      // GWPAR5, one decimal
  Quantity gwp_us;       // GWPUS, one decimal: 40 CFR 84.64; 0 for an ODS, which it does not rate
};

// One row per refrigerant type, in a fixed order.
std::vector<GwpRow> SeedGwpRows();

// The facts the leak-repair rules take from a row.
RefrigerantFacts RefrigerantFactsOf(const GwpRow& row);

}  // namespace kelvo::compliance
