// The refrigerant properties a new data directory gets. GWP values are the
// 100-year values of IPCC AR4 (2007, WG1 Table 2.14) and AR5 (2013, WG1
// Table 8.A.1); a blend's value is the mass-weighted sum of its components
// in their ASHRAE 34 composition, rounded to one decimal. The US value is
// the AR4 value, which 40 CFR 84.64 uses for HFCs and, in its table of
// other substances, for the rest.
#include "domain/refrigerant_properties.h"

namespace kelvo {
namespace {

struct Shipped {
  const char* type;
  char ods_class;
  bool hfc;
  const char* ar4;
  const char* ar5;
};

// Components (AR4 / AR5): R-32 675/677, R-125 3500/3170, R-134a 1430/1300,
// R-143a 4470/4800, R-115 7370/7670, R-22 1810/1760, R-1234yf 4/1,
// R-1234ze(E) 6/1, R-600a 3/3, R-600 4/4, R-601a 5/5.
constexpr Shipped kShipped[] = {
    {"R-11", '1', false, "4750.0", "4660.0"},  {"R-12", '1', false, "10900.0", "10200.0"},
    {"R-22", '2', false, "1810.0", "1760.0"},  {"R-123", '2', false, "77.0", "79.0"},
    {"R-502", '1', false, "4656.7", "4785.9"},                                             // R-22/115 48.8/51.2
    {"R-134a", ' ', true, "1430.0", "1300.0"}, {"R-404A", ' ', true, "3921.6", "3942.8"},  // R-125/143a/134a 44/52/4
    {"R-407C", ' ', true, "1773.9", "1624.2"},                                             // R-32/125/134a 23/25/52
    {"R-410A", ' ', true, "2087.5", "1923.5"},                                             // R-32/125 50/50
    {"R-422D", ' ', true, "2729.1", "2473.3"},  // R-125/134a/600a 65.1/31.5/3.4
    {"R-438A", ' ', true, "2264.5", "2058.7"},  // R-32/125/134a/600/601a 8.5/45/44.2/1.7/0.6
    {"R-507A", ' ', true, "3985.0", "3985.0"},  // R-125/143a 50/50
    {"R-32", ' ', true, "675.0", "677.0"},     {"R-454B", ' ', true, "466.3", "466.8"},  // R-32/1234yf 68.9/31.1
    {"R-513A", ' ', true, "631.4", "572.6"},                                             // R-1234yf/134a 56/44
    {"R-448A", ' ', true, "1387.0", "1273.5"},  // R-32/125/1234yf/134a/1234ze(E) 26/26/20/21/7
    {"R-449A", ' ', true, "1397.0", "1281.9"},  // R-32/125/1234yf/134a 24.3/24.7/25.3/25.7
    {"R-1234yf", ' ', false, "4.0", "1.0"},    {"R-290", ' ', false, "3.0", "3.0"},
    {"R-600a", ' ', false, "3.0", "3.0"},      {"R-744", ' ', false, "1.0", "1.0"},
    {"R-717", ' ', false, "0.0", "0.0"},
};

}  // namespace

std::vector<RefrigerantPropertiesRow> ShippedRefrigerantProperties() {
  std::vector<RefrigerantPropertiesRow> rows;
  for (const Shipped& s : kShipped) {
    RefrigerantPropertiesRow row;
    row.type = s.type;
    row.ods_class = s.ods_class;
    row.hfc = s.hfc;
    row.gwp_ar4 = Quantity::FromText(s.ar4).value_or(Quantity{});
    row.gwp_ar5 = Quantity::FromText(s.ar5).value_or(Quantity{});
    row.gwp_us = row.gwp_ar4;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace kelvo
