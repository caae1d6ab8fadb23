/*
 * Fixed tables of made-up shop data for the sample generator: refrigerants with their facts,
 * vendors with a role each, towns with a state, ZIP code and area code, and word lists for people,
 * businesses, streets and equipment. Each table is a constexpr std::array local to this file, and
 * code elsewhere sees it only through an accessor returning a read-only std::span over it. Because
 * the arrays have static storage, a span never outlives its table. Each array's declared size must
 * match its list: more entries than the size fail to compile, while fewer leave default values at
 * the end that callers would still see.
 */
#include "sample/sample_names.h"

#include <array>

namespace kelvo::sample {
namespace {

// Ordered by how often a service shop meets them; cylinder sizes as sold.
constexpr std::array<RefrigerantFacts, 20> kRefrigerants = {{
    {"R-22", "Chlorodifluoromethane", "HCFC", "A1", 30, 3000},
    {"R-410A", "R-32/125 (50/50)", "HFC blend", "A1", 30, 2500},
    {"R-134a", "1,1,1,2-Tetrafluoroethane", "HFC", "A1", 14, 3000},
    {"R-404A", "R-125/143a/134a (44/52/4)", "HFC blend", "A1", 10, 2400},
    {"R-407C", "R-32/125/134a (23/25/52)", "HFC blend", "A1", 6, 2500},
    {"R-12", "Dichlorodifluoromethane", "CFC", "A1", 3, 3000},
    {"R-502", "R-22/115 (48.8/51.2)", "CFC blend", "A1", 2, 3000},
    {"R-507A", "R-125/143a (50/50)", "HFC blend", "A1", 4, 2500},
    {"R-32", "Difluoromethane", "HFC", "A2L", 5, 2000},
    {"R-454B", "R-32/1234yf (68.9/31.1)", "HFO blend", "A2L", 4, 2000},
    {"R-1234yf", "2,3,3,3-Tetrafluoropropene", "HFO", "A2L", 3, 1000},
    {"R-11", "Trichlorofluoromethane", "CFC", "A1", 1, 10000},
    {"R-123", "2,2-Dichloro-1,1,1-trifluoroethane", "HCFC", "B1", 1, 10000},
    {"R-448A", "R-32/125/1234yf/134a/1234ze", "HFO blend", "A1", 3, 2500},
    {"R-449A", "R-32/125/1234yf/134a (24/25/25/26)", "HFO blend", "A1", 2, 2500},
    {"R-422D", "R-125/134a/600a (65.1/31.5/3.4)", "HFC blend", "A1", 2, 2500},
    {"R-438A", "R-32/125/134a/600/601a", "HFC blend", "A1", 2, 2500},
    {"R-513A", "R-1234yf/134a (56/44)", "HFO blend", "A1", 1, 2500},
    {"R-290", "Propane", "HC", "A3", 1, 500},
    {"R-600a", "Isobutane", "HC", "A3", 1, 500},
}};

// Twelve vendors: six suppliers, three reclaimers and three equipment firms, each with a
// three-letter short form. The city of every vendor is also a town in kTowns, which stays true
// only if new vendors are placed in listed towns.
constexpr std::array<VendorFacts, 12> kVendors = {{
    {"Lakeshore Refrigerant Supply", "1450 Industrial Parkway", "Toledo", "Marcy Dunbar", "Refrigerants, cylinders",
     "LRS", VendorRole::kSupplier},
    {"Buckeye HVAC Distributors", "88 Commerce Drive", "Columbus", "Ray Oakes", "Refrigerants, parts", "BHD",
     VendorRole::kSupplier},
    {"Miami Valley Cooling Supply", "2301 Wayne Avenue", "Dayton", "Lena Fischer", "Refrigerants, compressors", "MVC",
     VendorRole::kSupplier},
    {"Tri-County Refrigeration Parts", "615 Route 42", "Mansfield", "Gus Whitley", "Refrigerants, controls", "TCR",
     VendorRole::kSupplier},
    {"North Star Gas & Supply", "34 Harbor Road", "Sandusky", "Irene Polk", "Refrigerants, hydrocarbons", "NSG",
     VendorRole::kSupplier},
    {"Allied Coolant Wholesale", "9120 Grant Street", "Akron", "Dale Minor", "Refrigerants, oils", "ACW",
     VendorRole::kSupplier},
    {"Great Lakes Reclamation", "400 Furnace Street", "Lorain", "Pat Szabo", "Reclaims used refrigerant", "GLR",
     VendorRole::kReclaimer},
    {"Clean Air Reclaim Services", "72 Mill Race Lane", "Zanesville", "Tom Garber", "Reclaims and destroys", "CAR",
     VendorRole::kReclaimer},
    {"Heartland Recovery Co.", "1800 Depot Street", "Lima", "Nora Beck", "Recovery cylinder exchange", "HRC",
     VendorRole::kReclaimer},
    {"Arctic Tool Works", "55 Foundry Avenue", "Springfield", "Vic Hanley", "Recovery machines, service", "ATW",
     VendorRole::kEquipment},
    {"Polar Recovery Systems", "310 Technology Boulevard", "Cincinnati", "June Ardell", "Recovery machines", "PRS",
     VendorRole::kEquipment},
    {"Keystone Test & Calibration", "17 Meridian Way", "Newark", "Carl Ibsen", "Certifies recovery machines", "KTC",
     VendorRole::kEquipment},
}};

// Twenty-four towns, all in one state; several share an area code (nine use 419), so an area code
// does not identify a town.
constexpr std::array<Town, 24> kTowns = {{
    {"Columbus", "OH", "43215", "614"},   {"Dayton", "OH", "45402", "937"},     {"Toledo", "OH", "43604", "419"},
    {"Akron", "OH", "44308", "330"},      {"Cincinnati", "OH", "45202", "513"}, {"Springfield", "OH", "45502", "937"},
    {"Mansfield", "OH", "44902", "419"},  {"Sandusky", "OH", "44870", "419"},   {"Lorain", "OH", "44052", "440"},
    {"Zanesville", "OH", "43701", "740"}, {"Lima", "OH", "45801", "419"},       {"Newark", "OH", "43055", "740"},
    {"Findlay", "OH", "45840", "419"},    {"Marion", "OH", "43302", "740"},     {"Lancaster", "OH", "43130", "740"},
    {"Delaware", "OH", "43015", "740"},   {"Wooster", "OH", "44691", "330"},    {"Elyria", "OH", "44035", "440"},
    {"Norwalk", "OH", "44857", "419"},    {"Bucyrus", "OH", "44820", "419"},    {"Ashland", "OH", "44805", "419"},
    {"Xenia", "OH", "45385", "937"},      {"Piqua", "OH", "45356", "937"},      {"Fremont", "OH", "43420", "419"},
}};

// With the 48 first names, this gives 3072 distinct first-and-surname pairs.
constexpr std::array<std::string_view, 64> kSurnames = {
    "Miller",    "Johnson",  "Schneider", "Becker",  "Walsh",   "Kowalski", "Hughes", "Brennan", "Duval",     "Okafor",
    "Lindqvist", "Moreno",   "Patel",     "Nguyen",  "Fischer", "Yoder",    "Stoltz", "Harmon",  "Whitaker",  "Delgado",
    "Sorensen",  "Baxter",   "Kaminski",  "Ferris",  "Gallo",   "Hollis",   "Ingram", "Jansen",  "Keller",    "Lambert",
    "Mercer",    "Novak",    "Olsen",     "Pruitt",  "Quinlan", "Ramsey",   "Sutter", "Thorne",  "Underwood", "Vance",
    "Wexler",    "Young",    "Zeller",    "Abbott",  "Bishop",  "Carver",   "Dalton", "Emery",   "Fuller",    "Garland",
    "Hadley",    "Irwin",    "Jessup",    "Kendall", "Larkin",  "Maddox",   "Nolan",  "Osborne", "Pickett",   "Rowe",
    "Sterling",  "Tolliver", "Voss",      "Winslow"};

// Read together with Surnames(); either list can grow on its own if its array size grows with it.
constexpr std::array<std::string_view, 48> kFirstNames = {
    "James",  "Mary",   "Robert", "Linda",  "Michael", "Susan",  "David", "Karen",  "Richard", "Nancy",
    "Joseph", "Lisa",   "Thomas", "Betty",  "Daniel",  "Sandra", "Mark",  "Donna",  "Paul",    "Carol",
    "Steven", "Ruth",   "Kevin",  "Sharon", "Brian",   "Laura",  "Gary",  "Angela", "Eric",    "Brenda",
    "Scott",  "Amy",    "Frank",  "Anna",   "Greg",    "Diane",  "Larry", "Joyce",  "Dennis",  "Julie",
    "Walter", "Gloria", "Peter",  "Teresa", "Henry",   "Rose",   "Carl",  "Janet"};

// With the 36 business kinds, this gives 1440 distinct place-and-kind pairs.
constexpr std::array<std::string_view, 40> kPlaceWords = {
    "Harbor View", "Oak Ridge",   "Riverside",   "Maple Street", "Lakeview",   "Hilltop",    "Northgate", "Eastwood",
    "Cedar Park",  "Willow Bend", "Pine Valley", "Stonebridge",  "Fairfield",  "Brookside",  "Summit",    "Heritage",
    "Mill Creek",  "Crossroads",  "Parkway",     "Main Street",  "Union",      "Liberty",    "Prairie",   "Canal",
    "Orchard",     "Meadowbrook", "Granite",     "Beacon",       "Sunrise",    "Lighthouse", "Old Mill",  "Railroad",
    "Bridgeport",  "Westfield",   "Elmwood",     "Greenfield",   "Clearwater", "Highland",   "Twin Oaks", "Valley"};

// Read together with PlaceWords(), mostly as the second part of a business name.
constexpr std::array<std::string_view, 36> kBusinessKinds = {
    "Dental Group",  "Family Grocery", "Medical Center", "Bakery",      "Pharmacy",       "Deli",
    "Restaurant",    "Cafe",           "Market",         "Florist",     "Hardware",       "Animal Clinic",
    "Dry Cleaners",  "Apartments",     "Office Park",    "Motel",       "Ice Cream",      "Pizza",
    "Auto Body",     "Fitness Center", "Library",        "Church",      "School",         "Print Shop",
    "Bowling Lanes", "Cold Storage",   "Seafood",        "Meat Market", "Wine & Spirits", "Diner",
    "Creamery",      "Nursing Home",   "Brewery",        "Supermarket", "Bank",           "Hotel"};

// With the 8 street kinds, this gives 320 distinct street names.
constexpr std::array<std::string_view, 40> kStreets = {
    "Main",    "Oak",    "Elm",      "High",       "Market",   "Church", "Walnut",   "Spring",   "Mill",  "Park",
    "Maple",   "Cherry", "Franklin", "Jackson",    "Madison",  "Monroe", "Broad",    "Water",    "Front", "Second",
    "Third",   "Fourth", "Lincoln",  "Washington", "Sycamore", "Poplar", "Chestnut", "Locust",   "Cedar", "Hickory",
    "Liberty", "Center", "Union",    "Court",      "Bridge",   "Canal",  "Railroad", "Prospect", "Ridge", "Lake"};

// Street suffixes, written out in full rather than abbreviated.
constexpr std::array<std::string_view, 8> kStreetKinds = {"Street", "Avenue", "Road",  "Drive",
                                                          "Lane",   "Pike",   "Court", "Boulevard"};

// Ten makes; with the 12 kinds this gives 120 pairs.
constexpr std::array<std::string_view, 10> kEquipmentMakes = {
    "Carrier", "Trane", "Lennox", "York", "Rheem", "Goodman", "Hussmann", "Hill Phoenix", "Copeland", "True"};

// Written in lower case, unlike the other lists, which are capitalized.
constexpr std::array<std::string_view, 12> kEquipmentKinds = {
    "rooftop unit", "split system", "walk-in cooler", "walk-in freezer",        "reach-in cooler", "ice machine",
    "display case", "chiller",      "heat pump",      "packaged terminal unit", "beverage cooler", "condensing unit"};

}  // namespace

// The span is built from the constexpr array and keeps its length of 20, so callers never index
// past the table.
std::span<const RefrigerantFacts> Refrigerants() { return kRefrigerants; }
// Read-only view of the twelve vendors, in the order listed above.
std::span<const VendorFacts> Vendors() { return kVendors; }
// Read-only view of the 24 towns.
std::span<const Town> Towns() { return kTowns; }
std::span<const std::string_view> Surnames() { return kSurnames; }
std::span<const std::string_view> FirstNames() { return kFirstNames; }
std::span<const std::string_view> PlaceWords() { return kPlaceWords; }
std::span<const std::string_view> BusinessKinds() { return kBusinessKinds; }
std::span<const std::string_view> Streets() { return kStreets; }
std::span<const std::string_view> StreetKinds() { return kStreetKinds; }
std::span<const std::string_view> EquipmentMakes() { return kEquipmentMakes; }
// Each of these accessors returns a view, not a copy, so the cost does not depend on the list's
// length.
std::span<const std::string_view> EquipmentKinds() { return kEquipmentKinds; }

}  // namespace kelvo::sample
