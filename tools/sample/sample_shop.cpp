/*
 * Builds a whole sample shop from a size and a seed: vendors, refrigerant types, technicians,
 * customers, recovery equipment, settings, and years of acquisitions, jobs, disposals and physical
 * counts. GenerateShop refuses a bad size, then Generator::Run opens the data files and calls the
 * writers in a fixed order, because later writers copy fields out of records the earlier ones
 * kept, and PlanCounts needs the number of refrigerant types. Every write goes through Append or
 * Store, which do nothing once code_ holds an error, so the first failure ends the run. Store also
 * keeps types_ in step with the stored levels, and restocking, jobs and counts plan from that
 * copy. Every random choice comes from one Random seeded with the given seed.
 */
#include "sample/sample_shop.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>
#include <vector>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/quantity.h"
#include "domain/reference_copies.h"
#include "domain/transaction_rules.h"
#include "fields/form_fields.h"
#include "sample/sample_appliances.h"
#include "sample/sample_names.h"
#include "sample/sample_random.h"

namespace kelvo::sample {

// Only the three preset names set size and return true; any other name leaves size as it was and
// returns false.
bool PresetSize(std::string_view name, ShopSize& size) {
  if (name == "small")
    size = {1, 300, 40};
  else if (name == "shop")
    size = {3, 20'000, 600};
  else if (name == "decade")
    size = {10, 1'000'000, 5'000};
  else
    return false;
  return true;
}

std::string SizeRefusal(const ShopSize& size) {
  // The limits are checked in this order and the first one broken gives the message; an empty
  // string means the size is accepted, which is what GenerateShop tests for.
  if (size.years < 1 || size.years > kMaxYears) return "The years must be 1 to " + std::to_string(kMaxYears) + ".";
  if (size.transactions < 1 || size.transactions > kMaxTransactions)
    return "The transactions must be 1 to " + std::to_string(kMaxTransactions) + ".";
  if (size.customers < 1 || size.customers > kMaxCustomers)
    return "The customers must be 1 to " + std::to_string(kMaxCustomers) + ".";
  return {};
}

// An empty result means the directory may be used; a path that does not exist passes, so the shop
// can be made in a new directory.
std::string DirectoryRefusal(const std::filesystem::path& directory) {
  std::error_code ec;
  auto status = std::filesystem::status(directory, ec);
  if (!std::filesystem::exists(status)) return {};
  if (!std::filesystem::is_directory(status)) return directory.string() + " is not a directory.";
  // Any entry at all refuses the directory; an iterator that starts at its end means the directory
  // is empty.
  std::filesystem::directory_iterator entries(directory, ec);
  if (ec) return directory.string() + " cannot be read: " + ec.message() + ".";
  if (entries != std::filesystem::directory_iterator())
    return directory.string() +
           " already holds files; a sample shop is made only in a new or empty directory, so that it never mixes "
           "with other data.";
  return {};
}

namespace {

namespace F = kelvo::fields;

// Each character is a separate draw of 0 to 9, so leading zeros are kept; a count of zero gives an
// empty string.
std::string Digits(Random& random, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + random.Below(10)));
  return text;
}

// Record dates are YYYYMMDD; the calendar's day numbers count from 1980.
std::string RecordDate(int day) {
  // For example, a shown "03-07-1985" becomes "1985" + "03" + "07", that is "19850307".
  std::string shown = DayToText(day);  // MM-DD-YYYY
  return shown.substr(6, 4) + shown.substr(0, 2) + shown.substr(3, 2);
}
// The reverse of RecordDate: "19850307" is rebuilt as "03-07-1985" before the calendar converts
// it, so the argument must hold at least eight characters.
int DayOf(std::string_view record_date) {
  std::string shown = std::string(record_date.substr(4, 2)) + "-" + std::string(record_date.substr(6, 2)) + "-" +
                      std::string(record_date.substr(0, 4));
  return TextToDay(shown);
}
// The month comes from the first two characters of the shown MM-DD-YYYY text, so it is 1 to 12.
int MonthOf(int day) { return std::stoi(DayToText(day).substr(0, 2)); }
// Day 1, January 1, 1980, was a Tuesday.
bool WorkingDay(int day) {
  // Adding one puts day 1 on 2, a Tuesday when Sunday is 0; day 5 gives 6 (Saturday) and day 6
  // gives 0 (Sunday). The second modulo keeps days before day 1 in the range 0 to 6.
  int weekday = ((day + 1) % 7 + 7) % 7;  // 0 Sunday
  return weekday != 0 && weekday != 6;
}

// No separators: the area code, three digits from 200 to 989, then four random digits.
std::string PhoneNumber(Random& random, std::string_view area_code) {
  return std::string(area_code) + std::to_string(random.Between(200, 989)) + Digits(random, 4);
}

// Only the record is kept, so that later records can copy its fields through CopyFields or
// RecordField.
struct Party {
  std::string record;  // the stored record, as appended
};

// The generator's own copy of a type's state; level changes only after Store has written a
// transaction and moved the file's level, and Count checks the two still agree.
struct Refrigerant {
  const RefrigerantFacts* facts = nullptr;
  std::int64_t level = 0;   // hundredths of a pound, as the file holds it
  std::int64_t target = 0;  // what restocking fills up to
  int supplier = 0;         // index into the vendors
};

// copies is captured once, from the customer record as appended, and every job for this customer
// sets those fields; types holds indexes into types_.
struct Customer {
  std::vector<std::pair<int, std::string>> copies;  // job-usage field -> value
  std::vector<int> types;                           // refrigerants of its equipment
};

// How often the physical counts come.
enum class CountPeriod { kNone, kYear, kQuarter, kMonth };

class Generator {
 public:
  // The seed is kept apart from random_ because WriteAppliances takes it as well.
  Generator(const ShopSize& size, std::uint64_t seed, const Progress& progress)
      : size_(size), seed_(seed), random_(seed), progress_(progress) {}

  Outcome Run();

 private:
  // A record a screen would refuse: a fault of this generator.
  bool Fault() {
    // Only the first code is kept: a fault after an earlier error leaves that error and own_fault_
    // as they were. Returning false lets callers write "return Fault();".
    if (code_ == 0) {
      code_ = err::kGeneral;
      own_fault_ = true;
    }
    return false;
  }
  // Notes the error cell's code, if any; false once anything failed.
  bool Check() {
    // Latches the first error the error cell reports; later errors do not replace it, and once
    // code_ is nonzero every Append and Store refuses to write.
    if (code_ == 0 && IsError()) code_ = ErrorCode();
    return code_ == 0;
  }
  // A stored number of the column's width: hundredths with two decimals,
  // or whole numbers.
  std::string Number(int table, int field, std::int64_t cents, int decimals = kLevelDecimals);
  void Set(int table, std::string& record, int field, std::string_view value) {
    SetRecordField(table, record, field, value);
  }
  bool Append(int table, const std::string& record);
  void CopyFields(const CopyCascade& cascade, int target_table, const std::string& original, std::string& record);

  void PlanDays();
  void PlanCounts();
  bool WriteVendors();
  bool WriteRefrigerants();
  bool WriteTechnicians();
  bool WriteCustomers();
  bool WriteEquipment();
  bool WriteSettings();
  bool RunDays();
  bool OpeningStock(int day);
  bool Restock(int day, long& quota);
  bool Job(int day, long& quota);
  bool Disposal(int day, long& quota);
  bool Count(int day, int type);
  // Stores one transaction and moves its level, as a screen's save does.
  // `type` and `change` (hundredths) keep the generator's own view of the
  // levels, which plans restocking.
  bool Store(const TransactionKind& kind, const std::string& record, Refrigerant& type, std::int64_t change);
  std::string UniqueName(std::set<std::string>& taken, std::string name);
  std::string Address(std::string& city, std::string& state, std::string& zip, std::string& area);
  std::string Invoice(int vendor);

  // The requested years, transactions and customers, checked by SizeRefusal before a Generator is
  // made.
  ShopSize size_;
  std::uint64_t seed_;
  Random random_;
  Progress progress_;
  // Zero while everything succeeds; Run turns it into the outcome's code and message.
  int code_ = 0;
  bool own_fault_ = false;
  // Transactions written by Store; total_ is what the progress callback measures it against.
  long stored_ = 0;
  long total_ = 0;

  int first_day_ = 0, last_day_ = 0;
  std::vector<int> days_;        // working days in order
  std::vector<bool> count_day_;  // a count at the end of that working day
  CountPeriod period_ = CountPeriod::kNone;
  long daily_total_ = 0;  // transactions spread over the days
  long opening_ = 0;      // opening stock records on the first day

  std::vector<Party> vendors_;
  // The next invoice number of each vendor, in the same order as vendors_ and Vendors().
  std::vector<long> vendor_invoice_;
  std::vector<Refrigerant> types_;
  std::vector<std::string> technicians_;  // records
  std::vector<Customer> customers_;
  // Incremented before use, so the first job invoice is 1000001.
  long job_invoice_ = 1'000'000;
  // Upper-cased customer names; technicians use a set of their own, so a technician may share a
  // customer's name.
  std::set<std::string> taken_names_;
};

// Reads the column's width from the table, then writes the hundredths with the given decimals in
// that width; the name, type and column decimals read alongside are not used.
std::string Generator::Number(int table, int field, std::int64_t cents, int decimals) {
  std::string name, type;
  int width = 0, column_decimals = 0;
  DbFieldInfo(TableHandle(table), field, name, type, width, column_decimals);
  return Quantity::FromCents(cents).Text(decimals, static_cast<std::size_t>(width));
}

bool Generator::Append(int table, const std::string& record) {
  // Checking first means nothing is appended once an error is on record; the second check catches
  // an error from this append.
  if (!Check()) return false;
  AppendRecord(table, record);
  return Check();
}

void Generator::CopyFields(const CopyCascade& cascade, int target_table, const std::string& original,
                           std::string& record) {
  // Only the targets for target_table are used; each copied field is read from original in the
  // source table's layout, and fields not in the cascade keep what record already held.
  for (const CopyTarget& target : cascade.targets) {
    if (target.table != target_table) continue;
    for (const FieldCopy& copy : target.fields)
      Set(target_table, record, copy.field, RecordField(cascade.source_table, original, copy.source_field));
  }
}

std::string Generator::UniqueName(std::set<std::string>& taken, std::string name) {
  // Names are cut to 30 characters. Upper-case comparison makes "Ann Lee" and "ANN LEE" the same
  // name; a taken name gets " 2", " 3" and so on, with the name shortened so the result still fits
  // 30. A taken 30-character name becomes its first 28 characters plus " 2".
  name = name.substr(0, 30);
  std::string candidate = name;
  for (int n = 2; !taken.insert(UpperCase(candidate)).second; ++n) {
    std::string suffix = " " + std::to_string(n);
    candidate = name.substr(0, 30 - suffix.size()) + suffix;
  }
  return candidate;
}

std::string Generator::Address(std::string& city, std::string& state, std::string& zip, std::string& area) {
  // The town's parts come back through the reference arguments; the zip is the five-digit prefix
  // plus four random digits, and the area code is left for the caller's phone number.
  const Town& town = random_.Pick(Towns());
  city = town.city;
  state = town.state;
  zip = std::string(town.zip_prefix) + Digits(random_, 4);
  area = town.area_code;
  // House numbers run from 25 to 1024: a multiple of 25 from 25 to 1000 plus 0 to 24.
  return std::to_string(random_.Between(1, 40) * 25 + random_.Below(25)) + " " + std::string(random_.Pick(Streets())) +
         " " + std::string(random_.Pick(StreetKinds()));
}

std::string Generator::Invoice(int vendor) {
  // The counter is post-incremented, so each call gives a new number. The vendor index serves
  // Vendors() and vendor_invoice_ alike, which WriteVendors fills in the same order.
  return std::string(Vendors()[static_cast<std::size_t>(vendor)].invoice_prefix) +
         std::to_string(vendor_invoice_[static_cast<std::size_t>(vendor)]++);
}

// ---- The calendar --------------------------------------------------------------

void Generator::PlanDays() {
  // kLastDay is a record date, YYYYMMDD. With three years and a last year Y, the first day is
  // January 1 of Y-2, so only the final year can be partial.
  last_day_ = DayOf(kLastDay);
  int last_year = std::stoi(std::string(kLastDay).substr(0, 4));
  first_day_ = TextToDay("01-01-" + std::to_string(last_year - size_.years + 1));
  for (int day = first_day_; day <= last_day_; ++day)
    if (WorkingDay(day)) days_.push_back(day);
}

void Generator::PlanCounts() {
  // Counts on the last working day of a period, never on the shop's last
  // day, so that the newest records stay open to change. The period is the
  // shortest whose counts stay a small part of the transactions.
  auto count_days = [&](CountPeriod period) {
    // Day i is marked when the next working day falls in another month, so it is the last working
    // day of its month. The loop stops one short, so the final working day is never marked;
    // quarters end in months 3, 6, 9 and 12.
    std::vector<bool> marks(days_.size(), false);
    for (std::size_t i = 0; i + 1 < days_.size(); ++i) {
      int month = MonthOf(days_[i]);
      if (MonthOf(days_[i + 1]) == month) continue;
      bool ends = period == CountPeriod::kMonth || (period == CountPeriod::kQuarter && month % 3 == 0) ||
                  (period == CountPeriod::kYear && month == 12);
      marks[i] = ends;
    }
    return marks;
  };
  // Each count day writes one count for every type, so the count total is types times marked days.
  long types = static_cast<long>(types_.size());
  struct Choice {
    CountPeriod period;
    long share;  // counts may take at most 1/share of the transactions
  };
  period_ = CountPeriod::kNone;
  count_day_.assign(days_.size(), false);
  // Tried from the most frequent period down. With 14 types and 35 month ends, monthly counts make
  // 490 records, and 490 × 40 = 19600 is within 20,000 transactions, so months are chosen.
  for (Choice choice :
       {Choice{CountPeriod::kMonth, 40}, Choice{CountPeriod::kQuarter, 8}, Choice{CountPeriod::kYear, 4}}) {
    std::vector<bool> marks = count_days(choice.period);
    long counts = types * static_cast<long>(std::count(marks.begin(), marks.end(), true));
    // A period with no marked days is passed over; if none fits, period_ stays kNone and no counts
    // are made.
    if (counts > 0 && counts * choice.share <= size_.transactions) {
      period_ = choice.period;
      count_day_ = marks;
      break;
    }
  }
  long counts = types * static_cast<long>(std::count(count_day_.begin(), count_day_.end(), true));
  // One opening record per type, but only if at least two transactions per type remain after the
  // counts; otherwise stock arrives only through restocking. With 300 transactions, 8 types and 32
  // counts, 268 ≥ 16, so opening_ is 8 and daily_total_ 260.
  opening_ = size_.transactions - counts >= 2 * types ? types : 0;
  daily_total_ = size_.transactions - counts - opening_;
  // The progress total is the requested number; counts, opening stock and the daily share add up
  // to it.
  total_ = size_.transactions;
}

// ---- Reference files -----------------------------------------------------------

bool Generator::WriteVendors() {
  std::span<const VendorFacts> facts = Vendors();
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const VendorFacts& v = facts[i];
    // Falls back to the first town when no town has the vendor's city; when several match, the
    // last one wins.
    const Town* town = &Towns()[0];
    for (const Town& t : Towns())
      if (t.city == v.city) town = &t;
    std::string r = BlankRecord(kVendors);
    Set(kVendors, r, F::VENDOR::NAME, v.name);
    Set(kVendors, r, F::VENDOR::ADDRESS1, v.address);
    Set(kVendors, r, F::VENDOR::CITY, town->city);
    Set(kVendors, r, F::VENDOR::STATE, town->state);
    Set(kVendors, r, F::VENDOR::ZIP, std::string(town->zip_prefix) + Digits(random_, 4));
    Set(kVendors, r, F::VENDOR::PHONE1, PhoneNumber(random_, town->area_code));
    if (random_.Chance(50)) Set(kVendors, r, F::VENDOR::EXT1, std::to_string(random_.Between(100, 399)));
    Set(kVendors, r, F::VENDOR::PHONE2, "800" + std::to_string(random_.Between(200, 989)) + Digits(random_, 4));
    Set(kVendors, r, F::VENDOR::CONTACT1, v.contact);
    Set(kVendors, r, F::VENDOR::CONTACT2,
        std::string(random_.Pick(FirstNames())) + " " + std::string(random_.Pick(Surnames())) + " (accounts)");
    Set(kVendors, r, F::VENDOR::PRODUCT1, v.product);
    // Only suppliers get the payment and delivery line in the second product field.
    if (v.role == VendorRole::kSupplier) Set(kVendors, r, F::VENDOR::PRODUCT2, "Net 30 days; delivery twice a week");
    if (!Append(kVendors, r)) return false;
    vendors_.push_back({r});
    // Each vendor's invoices start at a random number from 100000 to 400000.
    vendor_invoice_.push_back(random_.Between(100'000, 400'000));
  }
  return true;
}

bool Generator::WriteRefrigerants() {
  // The types a shop of this size keeps: more for a busier shop.
  long digits = static_cast<long>(std::log10(static_cast<double>(std::max(10L, size_.transactions))));
  std::size_t count = static_cast<std::size_t>(std::clamp(3 * digits + 2, 4L, 20L));
  std::span<const RefrigerantFacts> facts = Refrigerants().first(std::min(count, Refrigerants().size()));
  // Types are handed to the suppliers in turn, in Vendors() order.
  std::vector<int> suppliers;
  for (std::size_t i = 0; i < Vendors().size(); ++i)
    if (Vendors()[i].role == VendorRole::kSupplier) suppliers.push_back(static_cast<int>(i));
  int popularity_sum = 0;
  for (const RefrigerantFacts& f : facts) popularity_sum += f.popularity;
  // What the shop uses in ten working days, shared out by popularity.
  double per_day =
      3.0 * static_cast<double>(size_.transactions) / static_cast<double>(std::max<std::size_t>(days_.size(), 1));
  for (std::size_t i = 0; i < facts.size(); ++i) {
    const RefrigerantFacts& f = facts[i];
    Refrigerant t;
    t.facts = &f;
    t.supplier = suppliers[i % suppliers.size()];
    double pounds = 10.0 * per_day * f.popularity / popularity_sum;
    // Whole cylinders, one more than the ten days' share needs and at least two. A quarter share
    // of 769 pounds is about 192 pounds; with 3000-hundredths cylinders that is 19230 / 3000 = 6,
    // plus 1, so 7 cylinders and a target of 21000.
    std::int64_t cylinders = std::max<std::int64_t>(2, static_cast<std::int64_t>(pounds * 100 / f.cylinder_cents) + 1);
    t.target = cylinders * f.cylinder_cents;

    std::string r = BlankRecord(kRefrigerants);
    Set(kRefrigerants, r, F::KELVO::TYPE, f.type);
    Set(kRefrigerants, r, F::KELVO::CHEMNAME, f.chemical);
    Set(kRefrigerants, r, F::KELVO::REFCLASS, f.refrigerant_class);
    Set(kRefrigerants, r, F::KELVO::REFGROUP, f.group);
    // Four types to a rack, with the bays alternating from one type to the next.
    Set(kRefrigerants, r, F::KELVO::STORAGE1,
        "Cylinder rack " + std::to_string(i / 4 + 1) + ", shop bay " + std::to_string(i % 2 + 1));
    Set(kRefrigerants, r, F::KELVO::STORAGE2, "Upright and chained, below 125 F");
    // Any group other than "A1" gets the flammable storage note.
    if (f.group != "A1") Set(kRefrigerants, r, F::KELVO::STORAGE3, "Flammable: away from open flame, vented area");
    // Needs vendors_ filled, so WriteVendors must run first.
    CopyFields(VendorCopies(), kRefrigerants, vendors_[static_cast<std::size_t>(t.supplier)].record, r);
    // Every type starts at zero; opening stock and restocking raise it through Store.
    Set(kRefrigerants, r, F::KELVO::LEVEL, Number(kRefrigerants, F::KELVO::LEVEL, 0));
    if (f.refrigerant_class.starts_with("CFC"))
      Set(kRefrigerants, r, F::KELVO::COMMENT1, "No longer produced: reclaimed stock only");
    if (!Append(kRefrigerants, r)) return false;
    types_.push_back(t);
  }
  return true;
}

bool Generator::WriteTechnicians() {
  // kCertTypes holds "UNIVERSAL" twice, so two of its five entries are drawn as universal.
  static constexpr std::string_view kCertifiers[] = {"ESCO Institute", "RSES", "HVAC Excellence",
                                                     "Ferris State University", "Mainstream Engineering"};
  static constexpr std::string_view kCertTypes[] = {"UNIVERSAL", "UNIVERSAL", "TYPE II", "TYPE I", "TYPE III"};
  // One technician per hundred customers plus two, held to 2 to 60; 600 customers give 8.
  int count = std::clamp(size_.customers / 100 + 2, 2, 60);
  std::set<std::string> taken;
  for (int i = 0; i < count; ++i) {
    std::string name =
        UniqueName(taken, std::string(random_.Pick(FirstNames())) + " " + std::string(random_.Pick(Surnames())));
    std::string r = BlankRecord(kTechnicians);
    Set(kTechnicians, r, F::CERTIFY::NAME, name);
    Set(kTechnicians, r, F::CERTIFY::CERTBY, random_.Pick(std::span<const std::string_view>(kCertifiers)));
    Set(kTechnicians, r, F::CERTIFY::CERTTYPE, random_.Pick(std::span<const std::string_view>(kCertTypes)));
    Set(kTechnicians, r, F::CERTIFY::SSN, "9" + Digits(random_, 8));
    std::string city, state, zip, area;
    Set(kTechnicians, r, F::CERTIFY::ADDRESS1, Address(city, state, zip, area));
    Set(kTechnicians, r, F::CERTIFY::CITY, city);
    Set(kTechnicians, r, F::CERTIFY::STATE, state);
    Set(kTechnicians, r, F::CERTIFY::ZIP, zip);
    Set(kTechnicians, r, F::CERTIFY::PHONE, PhoneNumber(random_, area));
    Set(kTechnicians, r, F::CERTIFY::COMMENT1, "Certificate no. " + Digits(random_, 7));
    Set(kTechnicians, r, F::CERTIFY::COMMENT2,
        "With the shop since " + std::to_string(std::stoi(RecordDate(first_day_).substr(0, 4)) - random_.Below(15)));
    if (!Append(kTechnicians, r)) return false;
    technicians_.push_back(r);
  }
  return true;
}

bool Generator::WriteCustomers() {
  static constexpr std::string_view kSecondLines[] = {"Suite 100",    "Rear entrance", "Unit B",
                                                      "Loading dock", "Building 2",    "Attn: facilities"};
  static constexpr std::string_view kNotes[] = {"Key at the front desk",    "Call before coming",
                                                "Service door at the back", "Open 7 to 3 weekdays",
                                                "Dog on premises",          "Bill to the head office"};
  // A single counter across all customers, so contract numbers rise in the order business
  // customers with contracts are written.
  int contract = 1;
  for (int i = 0; i < size_.customers; ++i) {
    bool business = random_.Chance(70);
    std::string name;
    if (business) {
      // The possessive is used only for a one-word lead, so multi-word place words stay plain.
      std::string_view lead = random_.Chance(50) ? random_.Pick(Surnames()) : random_.Pick(PlaceWords());
      name = std::string(lead) + (random_.Chance(30) && lead.find(' ') == std::string_view::npos ? "'s " : " ") +
             std::string(random_.Pick(BusinessKinds()));
    } else {
      name = std::string(random_.Pick(Surnames())) + ", " + std::string(random_.Pick(FirstNames()));
    }
    name = UniqueName(taken_names_, name);
    std::string r = BlankRecord(kCustomers);
    std::string city, state, zip, area;
    Set(kCustomers, r, F::CUSTOMER::NAME, name);
    Set(kCustomers, r, F::CUSTOMER::ADDRESS1, Address(city, state, zip, area));
    if (business && random_.Chance(20))
      Set(kCustomers, r, F::CUSTOMER::ADDRESS2, random_.Pick(std::span<const std::string_view>(kSecondLines)));
    Set(kCustomers, r, F::CUSTOMER::CITY, city);
    Set(kCustomers, r, F::CUSTOMER::STATE, state);
    Set(kCustomers, r, F::CUSTOMER::ZIP, zip);
    Set(kCustomers, r, F::CUSTOMER::PHONE, PhoneNumber(random_, area));
    if (business)
      Set(kCustomers, r, F::CUSTOMER::CONTACT,
          std::string(random_.Pick(FirstNames())) + " " + std::string(random_.Pick(Surnames())));
    if (random_.Chance(25))
      Set(kCustomers, r, F::CUSTOMER::NOTES, random_.Pick(std::span<const std::string_view>(kNotes)));
    if (business && random_.Chance(40)) {
      char text[16];
      // Gives "SC-" plus the first day's four-digit year, a dash and the counter modulo 10000 in
      // four digits: twelve characters, which fit the 16-byte buffer with its terminator.
      std::snprintf(text, sizeof text, "SC-%s-%04d", RecordDate(first_day_).substr(0, 4).c_str(), contract++ % 10000);
      Set(kCustomers, r, F::CUSTOMER::CONTRACT, text);
    }
    // One to three pieces of equipment, each on one refrigerant.
    Customer c;
    // Private customers always have one split system; businesses one to three pieces.
    int pieces = business ? static_cast<int>(random_.Between(1, 3)) : 1;
    int popularity_sum = 0;
    for (const Refrigerant& t : types_) popularity_sum += t.facts->popularity;
    for (int p = 0; p < pieces; ++p) {
      // A draw weighted by popularity: subtract each type's popularity until the draw is below the
      // current one. With popularities 5, 3 and 2, a draw of 6 becomes 1 after the first type,
      // which is below 3, so type 1 is picked.
      long pick = random_.Below(popularity_sum);
      int type = 0;
      while (pick >= types_[static_cast<std::size_t>(type)].facts->popularity) {
        pick -= types_[static_cast<std::size_t>(type)].facts->popularity;
        ++type;
      }
      c.types.push_back(type);
      std::string line = (business && random_.Chance(40) ? std::to_string(random_.Between(2, 6)) + " x " : "") +
                         std::string(random_.Pick(EquipmentMakes())) + " " +
                         std::string(business ? random_.Pick(EquipmentKinds()) : "split system") + " (" +
                         std::string(types_[static_cast<std::size_t>(type)].facts->type) + ")";
      // Relies on the equipment fields having consecutive field numbers starting at EQUIP1, one
      // per piece.
      Set(kCustomers, r, F::CUSTOMER::EQUIP1 + p, line);
    }
    if (!Append(kCustomers, r)) return false;
    // The copies are read from the record as appended, so every job carries exactly what the
    // customer file holds; only targets on the job-usage table are kept.
    for (const CopyTarget& target : CustomerCopies().targets) {
      if (target.table != kJobUsage) continue;
      for (const FieldCopy& copy : target.fields)
        c.copies.emplace_back(copy.field, RecordField(kCustomers, r, copy.source_field));
    }
    customers_.push_back(std::move(c));
  }
  // Picks up any error left after the last customer was written.
  return Check();
}

bool Generator::WriteEquipment() {
  static constexpr std::string_view kKinds[] = {"Refrigerant recovery unit", "Recovery and recycling unit",
                                                "Recovery unit, oil-less", "Recovery unit, high pressure"};
  // Equipment vendors are split by whether their product begins with "Certifies"; makers are used
  // in turn and the first certifier certifies every unit.
  std::vector<int> makers, certifiers;
  for (std::size_t i = 0; i < Vendors().size(); ++i) {
    if (Vendors()[i].role != VendorRole::kEquipment) continue;
    (Vendors()[i].product.starts_with("Certifies") ? certifiers : makers).push_back(static_cast<int>(i));
  }
  // One unit for every two technicians, plus one; 8 technicians give 5 units.
  int count = static_cast<int>(technicians_.size()) / 2 + 1;
  for (int i = 0; i < count; ++i) {
    const Party& maker = vendors_[static_cast<std::size_t>(makers[static_cast<std::size_t>(i) % makers.size()])];
    const Party& certifier = vendors_[static_cast<std::size_t>(certifiers[0])];
    std::string r = BlankRecord(kRecoveryEquipment);
    char id[32];
    std::snprintf(id, sizeof id, "Recovery unit %02d", i + 1);
    Set(kRecoveryEquipment, r, F::EQUIP::EQUIPID, id);
    Set(kRecoveryEquipment, r, F::EQUIP::DESCRIPT, random_.Pick(std::span<const std::string_view>(kKinds)));
    Set(kRecoveryEquipment, r, F::EQUIP::MODEL,
        (i % 2 == 0 ? "RX-" : "PR") + std::to_string(random_.Between(2, 9) * 100 + 10 * random_.Below(5)));
    // Bought 30 to 2500 days before the shop's first day, so every unit is on hand when the
    // transactions begin.
    int bought = first_day_ - static_cast<int>(random_.Between(30, 2500));
    Set(kRecoveryEquipment, r, F::EQUIP::PURCHDT, RecordDate(bought));
    // The serial is the maker's upper-cased invoice prefix, the two-digit purchase year and six
    // random digits.
    Set(kRecoveryEquipment, r, F::EQUIP::SERIAL,
        UpperCase(
            Vendors()[static_cast<std::size_t>(makers[static_cast<std::size_t>(i) % makers.size()])].invoice_prefix) +
            RecordDate(bought).substr(2, 2) + Digits(random_, 6));
    // The maker's name, address and telephone from its vendor record.
    Set(kRecoveryEquipment, r, F::EQUIP::MANUFACT, RecordField(kVendors, maker.record, F::VENDOR::NAME));
    Set(kRecoveryEquipment, r, F::EQUIP::ADDRESS1, RecordField(kVendors, maker.record, F::VENDOR::ADDRESS1));
    Set(kRecoveryEquipment, r, F::EQUIP::CITY, RecordField(kVendors, maker.record, F::VENDOR::CITY));
    Set(kRecoveryEquipment, r, F::EQUIP::STATE, RecordField(kVendors, maker.record, F::VENDOR::STATE));
    Set(kRecoveryEquipment, r, F::EQUIP::ZIP, RecordField(kVendors, maker.record, F::VENDOR::ZIP));
    Set(kRecoveryEquipment, r, F::EQUIP::PHONE, RecordField(kVendors, maker.record, F::VENDOR::PHONE1));
    // Certified within a year of purchase, but never later than 30 days before the shop's last
    // day.
    Set(kRecoveryEquipment, r, F::EQUIP::CERTDATE,
        RecordDate(std::min(last_day_ - 30, bought + static_cast<int>(random_.Between(0, 365)))));
    Set(kRecoveryEquipment, r, F::EQUIP::LEVEL, random_.Chance(70) ? "II" : "I");
    Set(kRecoveryEquipment, r, F::EQUIP::CERTBY, RecordField(kVendors, certifier.record, F::VENDOR::NAME));
    if (!Append(kRecoveryEquipment, r)) return false;
  }
  return true;
}

bool Generator::WriteSettings() {
  // If either table cannot be opened, no settings are written and the result is whatever Check
  // finds in the error cell.
  if (OpenTable(kConfiguration) != 0 || OpenTable(kPrinters) != 0) return Check();
  std::string c = BlankRecord(kConfiguration);
  Set(kConfiguration, c, F::CONFIG::COMPANY, "Kelvo Sample Refrigeration Co.");
  Set(kConfiguration, c, F::CONFIG::ADDRESS1, "410 Frost Avenue");
  Set(kConfiguration, c, F::CONFIG::CITY, "Columbus");
  Set(kConfiguration, c, F::CONFIG::STATE, "OH");
  Set(kConfiguration, c, F::CONFIG::ZIP, "432151207");
  Set(kConfiguration, c, F::CONFIG::PRINTER, "Epson FX-80");
  // Port 0: reports sent to the printer are shown on the screen, so that
  // trying the sample never prints anything by surprise.
  Set(kConfiguration, c, F::CONFIG::PORT, "0");
  Set(kConfiguration, c, F::CONFIG::WIDTH, "80");
  Set(kConfiguration, c, F::CONFIG::PAGELEN, "66");
  Set(kConfiguration, c, F::CONFIG::DOSPATH, "C:\\DOS");
  if (!Append(kConfiguration, c)) return false;

  struct Printer {
    const char* name;
    std::vector<int> normal, condensed;
  };
  // Each list fills the first of eight code fields for its mode, and the rest stay zero.
  const Printer printers[] = {{"Epson FX-80", {27, 64, 18}, {15}},
                              {"HP LaserJet (PCL)", {27, 69}, {27, 40, 115, 49, 54, 46, 54, 72}}};
  for (const Printer& p : printers) {
    std::string r = BlankRecord(kPrinters);
    Set(kPrinters, r, F::PRINTER::NAME, p.name);
    for (int i = 0; i < 8; ++i) {
      // Gives the i-th code of a list, or 0 past its end.
      auto code = [&](const std::vector<int>& codes) {
        return static_cast<std::size_t>(i) < codes.size() ? codes[static_cast<std::size_t>(i)] : 0;
      };
      // Codes are whole numbers, so they are multiplied by 100 into hundredths and written with no
      // decimals: 27 becomes 2700 hundredths, shown as 27.
      Set(kPrinters, r, F::PRINTER::NORM1 + i, Number(kPrinters, F::PRINTER::NORM1 + i, code(p.normal) * 100, 0));
      Set(kPrinters, r, F::PRINTER::COND1 + i, Number(kPrinters, F::PRINTER::COND1 + i, code(p.condensed) * 100, 0));
    }
    if (!Append(kPrinters, r)) return false;
  }
  return true;
}

// ---- Transactions ---------------------------------------------------------------

bool Generator::Store(const TransactionKind& kind, const std::string& record, Refrigerant& type_planned,
                      std::int64_t change) {
  if (!Check()) return false;
  // The moves and the checks below run before anything is written, so a refused transaction leaves
  // the files untouched.
  std::optional<std::vector<LevelMove>> moves = LevelMoves(kind, {}, record);
  if (!Check()) return false;
  std::string type = TrimRight(RecordField(kind.table, record, kind.type_field));
  std::string date = RecordField(kind.table, record, kind.date_field);
  // What a screen would refuse is a fault of this generator, not of the data.
  if (!moves || !CheckLevelMoves(*moves).empty() || PriorToInventory(type, date)) return Fault();
  if (!Check()) return false;
  // The record is written before its level moves are applied, and it is deleted again if the moves
  // cannot follow.
  AppendRecord(kind.table, record);
  if (!Check()) return false;
  if (!ApplyLevelMoves(*moves)) {
    // The level could not follow: the transaction goes again, so that
    // what stays on file agrees with the levels.
    int code = ErrorCode();
    DeleteRecord(kind.table, record);
    SetError(code);
    return Check();
  }
  // The planned level moves only after the record and the level are both on file, so types_ keeps
  // matching what Count reads back.
  type_planned.level += change;
  ++stored_;
  // Reports every 4096 transactions and once more at the final one.
  if (progress_ && (stored_ % 4096 == 0 || stored_ == total_)) progress_(stored_, total_);
  return Check();
}

bool Generator::OpeningStock(int day) {
  // One invoice per supplier for the types it supplies, filled to target.
  for (std::size_t v = 0; v < vendors_.size(); ++v) {
    // The invoice number is taken only when the supplier has a type, so suppliers of nothing use
    // up no number.
    std::string invoice;
    for (Refrigerant& t : types_) {
      if (t.supplier != static_cast<int>(v)) continue;
      if (invoice.empty()) invoice = Invoice(static_cast<int>(v));
      std::string r = BlankRecord(kAcquisitions);
      Set(kAcquisitions, r, F::AQUISIT::INVOICE, invoice);
      Set(kAcquisitions, r, F::AQUISIT::DATE, RecordDate(day));
      Set(kAcquisitions, r, F::AQUISIT::TYPE, t.facts->type);
      Set(kAcquisitions, r, F::AQUISIT::AMOUNT, Number(kAcquisitions, F::AQUISIT::AMOUNT, t.target));
      CopyFields(VendorCopies(), kAcquisitions, vendors_[v].record, r);
      Set(kAcquisitions, r, F::AQUISIT::COMMENT1, "Opening stock");
      // The level starts at zero, so adding the target leaves each type exactly at its target.
      if (!Store(kAcquisitionKind, r, t, t.target)) return false;
    }
  }
  return true;
}

bool Generator::Restock(int day, long& quota) {
  // The type furthest below its target, when it is low, and on the same
  // invoice the other types of that supplier that run low.
  Refrigerant* lowest = nullptr;
  // Compares level/target ratios by cross-multiplying, with no division: 30 of 100 against 50 of
  // 200 gives 30 × 200 = 6000 against 50 × 100 = 5000, so the second type is the lower.
  for (Refrigerant& t : types_)
    if (!lowest || t.level * lowest->target < lowest->level * t.target) lowest = &t;
  // Restocking happens only when the lowest type is under 35% of its target; otherwise no record
  // is stored and the quota is untouched.
  if (!lowest || lowest->level * 100 >= lowest->target * 35) return true;
  int vendor = lowest->supplier;
  std::string invoice = Invoice(vendor);
  std::vector<Refrigerant*> lines = {lowest};
  for (Refrigerant& t : types_)
    if (&t != lowest && t.supplier == vendor && t.level * 100 < t.target * 60 && lines.size() < 3) lines.push_back(&t);
  for (Refrigerant* t : lines) {
    // Checked per line, so a restock never stores more than the day's remaining quota.
    if (quota <= 0) break;
    std::int64_t cylinder = t->facts->cylinder_cents;
    // The shortfall is rounded up to whole cylinders, at least one. Target 21000, level 5000 and
    // cylinder 3000 give (16000 + 2999) / 3000 = 6 cylinders, so 18000 is added and the level ends
    // at 23000, above target.
    std::int64_t cylinders = std::max<std::int64_t>(1, (t->target - t->level + cylinder - 1) / cylinder);
    std::string r = BlankRecord(kAcquisitions);
    Set(kAcquisitions, r, F::AQUISIT::INVOICE, invoice);
    Set(kAcquisitions, r, F::AQUISIT::DATE, RecordDate(day));
    Set(kAcquisitions, r, F::AQUISIT::TYPE, t->facts->type);
    Set(kAcquisitions, r, F::AQUISIT::AMOUNT, Number(kAcquisitions, F::AQUISIT::AMOUNT, cylinders * cylinder));
    CopyFields(VendorCopies(), kAcquisitions, vendors_[static_cast<std::size_t>(vendor)].record, r);
    Set(kAcquisitions, r, F::AQUISIT::COMMENT1,
        std::to_string(cylinders) + (cylinders == 1 ? " cylinder" : " cylinders"));
    if (!Store(kAcquisitionKind, r, *t, cylinders * cylinder)) return false;
    --quota;
  }
  return true;
}

bool Generator::Job(int day, long& quota) {
  // Skewed favours the customers written first, so a few customers get most of the jobs.
  const Customer& customer = customers_[static_cast<std::size_t>(random_.Skewed(static_cast<long>(customers_.size())))];
  const std::string& technician =
      technicians_[static_cast<std::size_t>(random_.Below(static_cast<long>(technicians_.size())))];
  // One invoice number serves every line of this job.
  std::string invoice = std::to_string(++job_invoice_);
  std::vector<int> types = {
      customer.types[static_cast<std::size_t>(random_.Below(static_cast<long>(customer.types.size())))]};
  // In 15% of jobs at a multi-piece customer, the first other type is added as a second line.
  if (customer.types.size() > 1 && random_.Chance(15))
    for (int t : customer.types)
      if (t != types[0]) {
        types.push_back(t);
        break;
      }
  for (int type : types) {
    if (quota <= 0) break;
    Refrigerant& t = types_[static_cast<std::size_t>(type)];
    std::int64_t expended = random_.Between(2, 32) * 25;  // 0.50 to 8.00 pounds
    // The charge is capped at the level rounded down to a quarter pound, so a job never takes the
    // level below zero; with no stock the charge is 0.
    if (expended > t.level) expended = t.level / 25 * 25;
    // Reclaimed refrigerant comes back in 30% of lines, from 1.00 to 15.00 pounds.
    std::int64_t reclaimed = random_.Chance(30) ? random_.Between(4, 60) * 25 : 0;
    std::string r = BlankRecord(kJobUsage);
    Set(kJobUsage, r, F::USAGE::INVOICE, invoice);
    Set(kJobUsage, r, F::USAGE::DATE, RecordDate(day));
    CopyFields(TechnicianCopies(), kJobUsage, technician, r);
    // Set after the technician's fields, so a field in both cascades keeps the customer's value.
    for (const auto& [field, value] : customer.copies) Set(kJobUsage, r, field, value);
    Set(kJobUsage, r, F::USAGE::TYPE, t.facts->type);
    Set(kJobUsage, r, F::USAGE::RECLAIM, Number(kJobUsage, F::USAGE::RECLAIM, reclaimed));
    Set(kJobUsage, r, F::USAGE::EXPENDED, Number(kJobUsage, F::USAGE::EXPENDED, expended));
    // The net is reclaimed minus expended; Store adds the same amount to the planned level.
    Set(kJobUsage, r, F::USAGE::NETQTY, Number(kJobUsage, F::USAGE::NETQTY, reclaimed - expended));
    if (!Store(kJobUsageKind, r, t, reclaimed - expended)) return false;
    --quota;
  }
  return true;
}

bool Generator::Disposal(int day, long& quota) {
  std::vector<int> reclaimers;
  for (std::size_t i = 0; i < Vendors().size(); ++i)
    if (Vendors()[i].role == VendorRole::kReclaimer) reclaimers.push_back(static_cast<int>(i));
  Refrigerant& t = types_[static_cast<std::size_t>(random_.Below(static_cast<long>(types_.size())))];
  // Recovered refrigerant sent for reclaim: a part of what is on hand.
  std::int64_t amount = std::min<std::int64_t>(random_.Between(8, 80) * 50, t.level / 4 / 25 * 25);
  // Below one pound on hand nothing is stored and the quota stays the same, so RunDays simply
  // draws again.
  if (amount <= 0) return true;
  int vendor = reclaimers[static_cast<std::size_t>(random_.Below(static_cast<long>(reclaimers.size())))];
  std::string r = BlankRecord(kDisposals);
  Set(kDisposals, r, F::DISPOSAL::INVOICE, Invoice(vendor));
  Set(kDisposals, r, F::DISPOSAL::DATE, RecordDate(day));
  Set(kDisposals, r, F::DISPOSAL::TYPE, t.facts->type);
  Set(kDisposals, r, F::DISPOSAL::AMOUNT, Number(kDisposals, F::DISPOSAL::AMOUNT, amount));
  CopyFields(VendorCopies(), kDisposals, vendors_[static_cast<std::size_t>(vendor)].record, r);
  Set(kDisposals, r, F::DISPOSAL::COMMENT1, "Recovered refrigerant sent for reclaim");
  if (!Store(kDisposalKind, r, t, -amount)) return false;
  --quota;
  return true;
}

bool Generator::Count(int day, int type) {
  Refrigerant& t = types_[static_cast<std::size_t>(type)];
  // The book level is the refrigerant's level now: nothing dated after the
  // count is on file yet.
  std::optional<Quantity> book = RefrigerantLevel(t.facts->type);
  if (!Check()) return false;
  // A book level that differs from the planned level means the generator lost track of the levels:
  // its own fault.
  if (!book || *book != Quantity::FromCents(t.level)) return Fault();
  std::int64_t difference = 0;
  // A quarter of counts find 0.25 to 2.00 pounds missing, one in twenty find 0.25 to 1.00 pounds
  // extra, and the rest agree.
  int roll = static_cast<int>(random_.Below(100));
  if (roll < 25)
    difference = -random_.Between(1, 8) * 25;  // small leaks and weighing
  else if (roll < 30)
    difference = random_.Between(1, 4) * 25;
  // Keeps the actual amount counted from going below zero.
  if (t.level + difference < 0) difference = -t.level;
  std::string r = BlankRecord(kPhysicalInventories);
  Set(kPhysicalInventories, r, F::PHYSINVE::DATE, RecordDate(day));
  Set(kPhysicalInventories, r, F::PHYSINVE::TYPE, t.facts->type);
  CopyFields(TechnicianCopies(), kPhysicalInventories,
             technicians_[static_cast<std::size_t>(day) % technicians_.size()], r);
  // Formatting zero gives the column's width, so the book quantity is written at the width the
  // other amount columns get from Number.
  std::string width_probe = Number(kPhysicalInventories, F::PHYSINVE::INVAMT, 0);
  Set(kPhysicalInventories, r, F::PHYSINVE::INVAMT, book->Text(kLevelDecimals, width_probe.size()));
  Set(kPhysicalInventories, r, F::PHYSINVE::ACTUAL,
      Number(kPhysicalInventories, F::PHYSINVE::ACTUAL, t.level + difference));
  Set(kPhysicalInventories, r, F::PHYSINVE::DIFF, Number(kPhysicalInventories, F::PHYSINVE::DIFF, difference));
  // Counts do not use the day's quota; PlanCounts took them out of the total beforehand.
  return Store(kInventoryKind, r, t, difference);
}

bool Generator::RunDays() {
  const long day_count = static_cast<long>(days_.size());
  long spread_before = 0;
  for (long i = 0; i < day_count; ++i) {
    int day = days_[static_cast<std::size_t>(i)];
    // Opening stock is stored on the first working day, before that day's other transactions.
    if (i == 0 && opening_ > 0 && !OpeningStock(day)) return false;
    // The day's share of the transactions, so that they come to the total.
    long spread_after = daily_total_ * (i + 1) / day_count;
    long quota = spread_after - spread_before;
    spread_before = spread_after;
    while (quota > 0) {
      long before = quota;
      if (!Restock(day, quota)) return false;
      // A restock that used quota loops back, so stock is looked at again before the next job or
      // disposal.
      if (quota != before) continue;
      // Six draws in a hundred are disposals, the rest jobs.
      if (random_.Chance(6) ? !Disposal(day, quota) : !Job(day, quota)) return false;
    }
    // Counts come after the day's transactions, so they see the day's final levels.
    if (count_day_[static_cast<std::size_t>(i)])
      for (std::size_t type = 0; type < types_.size(); ++type)
        if (!Count(day, static_cast<int>(type))) return false;
  }
  return true;
}

Outcome Generator::Run() {
  Outcome outcome;
  // The error cell is cleared at the start so that an earlier code does not stop this run.
  InitCatalogue();
  SetError(0);
  {
    // The bulk work ends with this block, after the tables are closed; its Finish code is kept
    // only when nothing failed before it.
    BulkWork bulk;
    if (OpenDataFiles() == 0) {
      // The number of refrigerants decides how many counts there are, and
      // so how many transactions are left for the days.
      types_.reserve(Refrigerants().size());
      PlanDays();
      if (WriteVendors() && WriteRefrigerants()) {
        PlanCounts();
        if (WriteTechnicians() && WriteCustomers() && WriteEquipment() && RunDays() &&
            WriteAppliances(seed_, code_))
          WriteSettings();
      }
    }
    // Latches any error left in the cell by a step that stopped early.
    Check();
    int close = CloseAllTables();
    // A close error is reported only when no earlier error is on record.
    if (code_ == 0) code_ = close;
    int sync = bulk.Finish();
    if (code_ == 0) code_ = sync;
  }
  outcome.complete = code_ == 0;
  outcome.code = code_;
  outcome.transactions = stored_;
  // Appended to every failure message; stored_ tells how far the transactions got.
  const std::string kept = " It stops after " + std::to_string(stored_) +
                           " transactions; what was written is complete: every record is in all its indexes and "
                           "every level agrees with its records.";
  if (own_fault_)
    outcome.message =
        "The sample shop would have broken a rule of the program; this is a fault of kelvo-sample." + kept;
  else if (code_ == dberr::kDiskFull)
    outcome.message = "The disk is full." + kept;
  else if (!outcome.complete)
    outcome.message = "Error " + std::to_string(code_) + " occurred while writing the sample shop." + kept;
  // Cleared so that no code stays in the error cell after the outcome is returned.
  SetError(0);
  return outcome;
}

}  // namespace

Outcome GenerateShop(const ShopSize& size, std::uint64_t seed, const Progress& progress) {
  // A refused size gives the refusal as the message with err::kGeneral, and nothing is opened or
  // written.
  if (std::string refusal = SizeRefusal(size); !refusal.empty()) {
    Outcome outcome;
    outcome.code = err::kGeneral;
    outcome.message = refusal;
    return outcome;
  }
  Generator generator(size, seed, progress);
  return generator.Run();
}

}  // namespace kelvo::sample
