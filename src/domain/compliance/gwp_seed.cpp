// The first rows of the GWP table: pure substances with their published
// values, blends worked out from their ASHRAE 34 compositions.
//
// Sources of the component values:
// - HFCs: AR4 100-year values, which are also the US exchange values of
//   the AIM Act (42 U.S.C. 7675(c)) that 40 CFR 84.64(a) uses; AR5 from
//   IPCC AR5 WG1 Table 8.A.1.
// - CFCs and HCFCs: IPCC AR4 and AR5. 40 CFR 84.64 gives them no US value:
//   they are no regulated substance and not in its table, so 84.64(c)
//   leaves them out of a blend's US sum.
// - HFO-1234yf, HFO-1234ze(E), hydrocarbons, CO2 and ammonia: US values
//   from the table of 40 CFR 84.64(b). AR5 gives the HFOs "<1", taken as
//   0 (the published AR5 values of their blends do the same); AR4 has no
//   value for HFO-1234ze(E) or the hydrocarbons, which take the figures of
//   Regulation (EU) No 517/2014 Annex IV (and repeat them for AR5).
//   Isopentane is in the 84.64(b) table only within a range ("1-4" for
//   saturated light hydrocarbons), so 84.64(c) leaves it out of the US sum.
#include "domain/compliance/gwp_seed.h"

#include <array>
#include <cstdint>
#include <optional>

namespace kelvo::compliance {
namespace {

// GWPs in tenths, so that R-290's 3.3 is exact.
struct Component {
  const char* name;
  char ods_class;
  bool hfc;
  int ar4_tenths;
  int ar5_tenths;
  int us_tenths;  // kNoUsValue: none under 40 CFR 84.64
};
constexpr int kNoUsValue = -1;

constexpr Component kComponents[] = {
    {"R-11", '1', false, 47500, 46600, kNoUsValue},
    {"R-12", '1', false, 109000, 102000, kNoUsValue},
    {"R-115", '1', false, 73700, 76700, kNoUsValue},
    {"R-22", '2', false, 18100, 17600, kNoUsValue},
    {"R-123", '2', false, 770, 790, kNoUsValue},
    {"R-32", ' ', true, 6750, 6770, 6750},
    {"R-125", ' ', true, 35000, 31700, 35000},
    {"R-134a", ' ', true, 14300, 13000, 14300},
    {"R-143a", ' ', true, 44700, 48000, 44700},
    {"R-1234yf", ' ', false, 40, 0, 10},
    {"R-1234ze(E)", ' ', false, 70, 0, 10},
    {"R-290", ' ', false, 30, 30, 33},
    {"R-600", ' ', false, 40, 40, 40},
    {"R-600a", ' ', false, 30, 30, 10},
    {"R-601a", ' ', false, 50, 50, kNoUsValue},
    {"R-744", ' ', false, 10, 10, 10},
    {"R-717", ' ', false, 0, 0, 10},
};

// Mass fractions in tenths of a percent.
struct Part {
  const char* component;
  int permille;
};
struct Refrigerant {
  const char* name;
  std::array<Part, 5> parts;  // unused parts have no component
};

// Pure substances are a blend of one; blends as ASHRAE 34 gives them.
constexpr Refrigerant kRefrigerants[] = {
    {"R-11", {{{"R-11", 1000}}}},
    {"R-12", {{{"R-12", 1000}}}},
    {"R-22", {{{"R-22", 1000}}}},
    {"R-123", {{{"R-123", 1000}}}},
    {"R-502", {{{"R-22", 488}, {"R-115", 512}}}},
    {"R-134a", {{{"R-134a", 1000}}}},
    {"R-404A", {{{"R-125", 440}, {"R-143a", 520}, {"R-134a", 40}}}},
    {"R-407C", {{{"R-32", 230}, {"R-125", 250}, {"R-134a", 520}}}},
    {"R-410A", {{{"R-32", 500}, {"R-125", 500}}}},
    {"R-422D", {{{"R-125", 651}, {"R-134a", 315}, {"R-600a", 34}}}},
    {"R-438A", {{{"R-32", 85}, {"R-125", 450}, {"R-134a", 442}, {"R-600", 17}, {"R-601a", 6}}}},
    {"R-448A", {{{"R-32", 260}, {"R-125", 260}, {"R-1234yf", 200}, {"R-134a", 210}, {"R-1234ze(E)", 70}}}},
    {"R-449A", {{{"R-32", 243}, {"R-125", 247}, {"R-1234yf", 253}, {"R-134a", 257}}}},
    {"R-454B", {{{"R-32", 689}, {"R-1234yf", 311}}}},
    {"R-507A", {{{"R-125", 500}, {"R-143a", 500}}}},
    {"R-513A", {{{"R-1234yf", 560}, {"R-134a", 440}}}},
    {"R-32", {{{"R-32", 1000}}}},
    {"R-1234yf", {{{"R-1234yf", 1000}}}},
    {"R-290", {{{"R-290", 1000}}}},
    {"R-600a", {{{"R-600a", 1000}}}},
    {"R-744", {{{"R-744", 1000}}}},
    {"R-717", {{{"R-717", 1000}}}},
};

constexpr bool SameName(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

constexpr const Component* FindComponent(const char* name) {
  for (const Component& component : kComponents)
    if (SameName(component.name, name)) return &component;
  return nullptr;
}

// Every composition names known components and sums to 100%.
constexpr bool CompositionsHold() {
  for (const Refrigerant& refrigerant : kRefrigerants) {
    int sum = 0;
    for (const Part& part : refrigerant.parts) {
      if (part.component == nullptr) continue;
      if (FindComponent(part.component) == nullptr) return false;
      sum += part.permille;
    }
    if (sum != 1000) return false;
  }
  return true;
}
static_assert(CompositionsHold());

// permille / 1000 * tenths / 10 in millionths is permille * tenths * 100;
// rounded half up (all are positive) to the table's one decimal.
Quantity OneDecimal(std::int64_t millionths) {
  constexpr std::int64_t kTenth = 100'000;
  return Quantity::FromMillionths((millionths + kTenth / 2) / kTenth * kTenth);
}

GwpRow RowOf(const Refrigerant& refrigerant) {
  GwpRow row;
  row.reftype = refrigerant.name;
  std::int64_t ar4 = 0, ar5 = 0, us = 0;
  for (const Part& part : refrigerant.parts) {
    if (part.component == nullptr) continue;
    const Component& component = *FindComponent(part.component);
    if (component.ods_class != ' ' && (row.ods_class == ' ' || component.ods_class < row.ods_class))
      row.ods_class = component.ods_class;
    row.hfc = row.hfc || component.hfc;
    ar4 += std::int64_t{part.permille} * component.ar4_tenths * 100;
    ar5 += std::int64_t{part.permille} * component.ar5_tenths * 100;
    if (component.us_tenths != kNoUsValue) us += std::int64_t{part.permille} * component.us_tenths * 100;
  }
  row.gwp_ar4 = OneDecimal(ar4);
  row.gwp_ar5 = OneDecimal(ar5);
  row.gwp_us = OneDecimal(us);
  return row;
}

}  // namespace

std::vector<GwpRow> SeedGwpRows() {
  std::vector<GwpRow> rows;
  for (const Refrigerant& refrigerant : kRefrigerants) rows.push_back(RowOf(refrigerant));
  return rows;
}

RefrigerantFacts RefrigerantFactsOf(const GwpRow& row) {
  RefrigerantFacts facts;
  facts.known = true;
  facts.ods_class = row.ods_class;
  facts.hfc = row.hfc;
  facts.gwp_us = row.gwp_us;
  return facts;
}

}  // namespace kelvo::compliance
