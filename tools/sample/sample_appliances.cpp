/*
 * Writes the sample shop's leak-repair records once its jobs exist: the shipped refrigerant
 * properties, one certificate per technician, then appliances for chosen customers with a charge
 * revision and service events each. Writer::Run walks the job usage table twice, first counting
 * refrigerant-expending jobs per customer and type, then keeping the latest jobs of the chosen
 * pairs. Each appliance's events are appended in date order, and each event's figures are computed
 * from the events written before it. Every record operation reports through the shared error cell;
 * each step checks it and stops at the first failure, which WriteAppliances turns into a code.
 */
#include "sample/sample_appliances.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/appliance_records.h"
#include "domain/refrigerant_properties.h"
#include "fields/form_fields.h"
#include "sample/sample_random.h"

namespace kelvo::sample {
namespace {

namespace F = kelvo::fields;

// One job usage record that expended refrigerant; `day` is the day number read from the record's
// date.
struct Job {
  int day = 0;
  std::string invoice, type, tech;
  Quantity expended;
};

// A record field with its trailing blanks removed.
std::string Trimmed(int table, std::string_view record, int field) {
  return TrimRight(RecordField(table, record, field));
}

// Every record of a table in the order of its index 1.
std::vector<std::string> Records(int table) {
  // The walk runs until the error cell is set; the index-end error is the normal end and is
  // cleared, while any other error stays set for the caller.
  std::vector<std::string> records;
  SetIndex(table, 1);
  GoTop(table);
  while (!IsError()) {
    records.push_back(ReadCurrent(table));
    NextRecord(table);
  }
  if (ErrorCode() == err::kIndexEnd) SetError(0);
  return records;
}

class Writer {
 public:
  // The seed is XORed with a fixed constant, so one seed always gives the same certificate
  // numbers, charges and dates over the same data.
  explicit Writer(std::uint64_t seed) : random_(seed ^ 0x6C65616B72617465ull) {}

  bool Run() {
    for (const RefrigerantPropertiesRow& row : ShippedRefrigerantProperties())
      if (!Append(kRefrigerantProperties, RefrigerantPropertiesRecord(row))) return false;
    // Technician i gets certificate number i, which picks its type and date.
    std::vector<std::string> technicians = Records(kTechnicians);
    for (std::size_t i = 0; i < technicians.size(); ++i)
      if (!Certificate(technicians[i], static_cast<int>(i))) return false;
    // The customers with the most jobs of a refrigerant the rules know get
    // an appliance of it (one for each ten of them, 3 to 24), an
    // ozone-depleting one among them where there is one; its additions are
    // its latest jobs.
    std::map<Key, int> counts;
    std::map<Key, std::string> types;
    // First walk: `counts` holds the jobs per customer and type, and `types` keeps the first
    // spelling seen for each key.
    if (!WalkJobs([&](const Key& key, const Job& job) {
          ++counts[key];
          types.emplace(key, job.type);
        }))
      return false;
    // Stored as (-count, key) so an ascending sort puts most jobs first, with ties in
    // customer-then-type order.
    std::vector<std::pair<int, Key>> candidates;  // most jobs first
    for (const auto& [key, count] : counts) {
      // Pairs with fewer than three such jobs never get an appliance.
      if (count < 3) continue;
      if (RefrigerantFactsOf(types[key]).known) candidates.emplace_back(-count, key);
      if (IsError()) return false;
    }
    std::sort(candidates.begin(), candidates.end());
    // Counts all customer-type pairs, not only candidates: 150 pairs give 15, 20 give 3, 400 give
    // 24.
    const std::size_t most = std::clamp<std::size_t>(counts.size() / 10, 3, 24);
    std::map<Key, std::deque<Job>> chosen;
    // The ozone-depleting candidate with the most jobs goes in first, and it counts toward `most`.
    for (const auto& candidate : candidates)
      if (RefrigerantFactsOf(types[candidate.second]).ods_class != ' ') {
        // operator[] inserts the key with an empty deque.
        chosen[candidate.second];
        break;
      }
    for (const auto& candidate : candidates)
      if (chosen.size() < most) chosen[candidate.second];
    // Second walk: since jobs arrive in date order, dropping the front keeps each chosen pair's
    // latest 12 jobs.
    if (!WalkJobs([&](const Key& key, const Job& job) {
          auto it = chosen.find(key);
          if (it == chosen.end()) return;
          it->second.push_back(job);
          if (it->second.size() > 12) it->second.pop_front();
        }))
      return false;
    int made = 0;
    // The map visits keys in name order, so appliance numbers follow customer names, not job
    // counts.
    for (const auto& [key, jobs] : chosen) {
      const std::string customer = Customer(key.first);
      if (IsError()) return false;
      // A name with no customer record is skipped without an error.
      if (customer.empty()) continue;
      // `made` only grows for written appliances, so the numbers run 1, 2, 3 with no gaps.
      if (!Appliance(customer, std::vector<Job>(jobs.begin(), jobs.end()), ++made)) return false;
    }
    return !IsError();
  }

 private:
  using Key = std::pair<std::string, std::string>;  // customer and type, upper case

  // Every job usage record that expended refrigerant, in date order.
  template <class Visit>
  bool WalkJobs(Visit visit) {
    SetIndex(kJobUsage, 4);
    for (GoTop(kJobUsage); !IsError(); NextRecord(kJobUsage)) {
      std::string r = ReadCurrent(kJobUsage);
      if (IsError()) return false;
      // An expended amount that does not parse is taken as zero, so that job is skipped.
      Job job{DayOfRecordDate(RecordField(kJobUsage, r, F::USAGE::DATE)), Trimmed(kJobUsage, r, F::USAGE::INVOICE),
              Trimmed(kJobUsage, r, F::USAGE::TYPE), Trimmed(kJobUsage, r, F::USAGE::TECH),
              Quantity::FromText(RecordField(kJobUsage, r, F::USAGE::EXPENDED)).value_or(Quantity{})};
      // The key is upper-cased so spellings that differ only in case count together.
      if (!job.expended.IsZero())
        visit(Key{UpperCase(Trimmed(kJobUsage, r, F::USAGE::CUSTOMER)), UpperCase(job.type)}, job);
    }
    // Only the index-end error counts as a finished walk; any other error makes it false.
    if (ErrorCode() != err::kIndexEnd) return false;
    SetError(0);
    return true;
  }

  // The customer record of a name (upper case), or empty.
  std::string Customer(const std::string& name) {
    // The name is compared again after the read, so a seek that stops on another record also gives
    // empty; running past the last record clears the index-end error.
    SetIndex(kCustomers, 1);
    SeekRecord(kCustomers, RecordWithField(kCustomers, F::CUSTOMER::NAME, name));
    if (IsError()) {
      if (ErrorCode() == err::kIndexEnd) SetError(0);
      return {};
    }
    std::string record = ReadCurrent(kCustomers);
    // A failed read leaves the error set, and the caller checks it.
    if (IsError() || UpperCase(Trimmed(kCustomers, record, F::CUSTOMER::NAME)) != name) return {};
    return record;
  }

  bool Append(int table, const std::string& record) {
    AppendRecord(table, record);
    return !IsError();
  }
  // The value as text with `decimals` places, sized to the field's record width.
  std::string Number(int table, int field, const Quantity& value, int decimals = 2) {
    return value.Text(decimals, static_cast<std::size_t>(RecordFieldWidth(table, field)));
  }

  bool Certificate(const std::string& technician, int n) {
    // By technician number n % 5: technicians 0, 1 and 5 get 'U', technician 2 gets '2'.
    static constexpr char kTypes[] = {'U', 'U', '2', '1', '3'};
    std::string r = BlankRecord(kCertificates);
    SetRecordField(kCertificates, r, F::CERTX::TECH, Trimmed(kTechnicians, technician, F::CERTIFY::NAME));
    SetRecordField(kCertificates, r, F::CERTX::CERTNO, "608-" + std::to_string(100000 + random_.Below(900000)));
    SetRecordField(kCertificates, r, F::CERTX::CERTORG, Trimmed(kTechnicians, technician, F::CERTIFY::CERTBY));
    SetRecordField(kCertificates, r, F::CERTX::CERTTYPE, std::string(1, kTypes[n % 5]));
    // Dates step 97 days from the first: technician 3 is certified 291 days after it.
    SetRecordField(kCertificates, r, F::CERTX::CERTDATE, RecordDateOfDay(TextToDay("06-01-2010") + 97 * n));
    return Append(kCertificates, r);
  }

  // One appliance of the customer on the jobs' refrigerant, the jobs its
  // additions: a small charge makes high rates, a large one low rates.
  bool Appliance(const std::string& customer, const std::vector<Job>& jobs, int n) {
    // Category and description both follow n % 8, and numbering starts at 1, so the first
    // appliance is category 'C', "Rooftop unit".
    static constexpr char kCategories[] = {'R', 'C', 'R', 'I', 'O', 'C', 'R', 'T'};
    static constexpr const char* kKinds[] = {"Walk-in cooler", "Rooftop unit", "Display case rack", "Process chiller",
                                             "Ice machine",    "Split system", "Low-temp freezer",  "Reefer unit"};
    const char category = kCategories[n % 8];
    // From below the 15 lb line to large racks.
    static constexpr long kCharges[] = {1200, 1800, 3500, 5500, 9000, 14000, 26000, 42000};
    // An ozone-depleting refrigerant's appliances are large enough for
    // 40 CFR 82.157 (50 lb), so that the shop's years before 2026 show
    // covered appliances too.
    const bool ozone_depleting = RefrigerantFactsOf(jobs.front().type).ods_class != ' ';
    // Charges are cents: index 0 is 12.00 lb and index 7 is 420.00; ozone-depleting appliances
    // draw from indices 3 up, starting at 55.00.
    const Quantity full = Quantity::FromCents(kCharges[ozone_depleting ? 3 + random_.Below(3) : random_.Below(8)]);
    // Appliance 1 is "AP-1001".
    const std::string applid = "AP-" + std::to_string(1000 + n);
    // The oldest kept job is at the front, and installation is at least 400 days before it, so
    // every event follows the install.
    const int installed = jobs.front().day - 400 - static_cast<int>(random_.Below(900));
    std::string a = BlankRecord(kAppliances);
    auto set = [&](int field, std::string_view value) { SetRecordField(kAppliances, a, field, value); };
    set(F::APPLIANC::APPLID, applid);
    set(F::APPLIANC::CUSTOMER, Trimmed(kCustomers, customer, F::CUSTOMER::NAME));
    set(F::APPLIANC::SITEADDR, Trimmed(kCustomers, customer, F::CUSTOMER::ADDRESS1));
    set(F::APPLIANC::SITECITY, Trimmed(kCustomers, customer, F::CUSTOMER::CITY));
    set(F::APPLIANC::SITEST, Trimmed(kCustomers, customer, F::CUSTOMER::STATE));
    set(F::APPLIANC::DESCR, kKinds[n % 8]);
    set(F::APPLIANC::SERIAL, "SN" + std::to_string(4000000 + random_.Below(5000000)));
    set(F::APPLIANC::REFTYPE, jobs.front().type);
    set(F::APPLIANC::CATEGORY, std::string(1, category));
    // Only category 'T' (n % 8 == 7) gets a subsector.
    if (category == 'T') set(F::APPLIANC::SUBSECTOR, "T");
    set(F::APPLIANC::FULLCHG, Number(kAppliances, F::APPLIANC::FULLCHG, full));
    set(F::APPLIANC::CHGMETHOD, "1");
    set(F::APPLIANC::INSTALLED, RecordDateOfDay(installed));
    set(F::APPLIANC::STATUS, "A");
    set(F::APPLIANC::LRMETHOD, "A");
    // The appliance record goes in before its revision and events.
    if (!Append(kAppliances, a)) return false;
    // The revision raises the charge from zero to full on the installation day.
    if (!Append(kChargeRevisions,
                ChargeRevisionRecord(applid, installed, Quantity{}, full, "1", "Full charge at registration")))
      return false;
    // The charge at installation, then the jobs' additions.
    std::vector<compliance::ServiceEventFacts> history;
    // The history starts empty; the installation event 'I' has no job and adds the full charge.
    if (!Event(a, applid, installed, 'I', {}, full, history)) return false;
    for (const Job& job : jobs)
      if (!Event(a, applid, job.day, 'A', &job, job.expended, history)) return false;
    return true;
  }

  // The event's facts are read from the record before its figures are put in. The figures come
  // from the appliance, the earlier events and this one, and the event then joins `history` so
  // later events see it. Calls must therefore come in date order.
  bool Event(const std::string& appliance, const std::string& applid, int day, char kind, const Job* job,
             const Quantity& added, std::vector<compliance::ServiceEventFacts>& history) {
    const int t = kServiceEvents;
    std::string r = BlankRecord(t);
    SetRecordField(t, r, F::APSERV::APPLID, applid);
    SetRecordField(t, r, F::APSERV::SVCDATE, RecordDateOfDay(day));
    if (job != nullptr) {
      SetRecordField(t, r, F::APSERV::INVOICE, job->invoice);
      SetRecordField(t, r, F::APSERV::REFTYPE, job->type);
      SetRecordField(t, r, F::APSERV::TECH, job->tech);
      SetRecordField(t, r, F::APSERV::WORK, "Leak check, repaired and recharged");
    } else {
      SetRecordField(t, r, F::APSERV::WORK, "Charged at installation");
    }
    SetRecordField(t, r, F::APSERV::KIND, std::string(1, kind));
    SetRecordField(t, r, F::APSERV::LBADDED, Number(t, F::APSERV::LBADDED, added));
    SetRecordField(t, r, F::APSERV::SAMELEAK, "F");
    compliance::ServiceEventFacts facts = ServiceEventFactsOf(r);
    PutFigures(r, compliance::FiguresForEvent(ApplianceFactsOf(appliance), history, facts));
    history.push_back(facts);
    return Append(t, r);
  }

  // One stream serves certificates and appliances, so the order of the draws fixes the output for
  // a seed.
  Random random_;
};

}  // namespace

// A nonzero `code` is kept; otherwise it takes the error cell's code, or kGeneral when a step
// failed with no error set.
bool WriteAppliances(std::uint64_t seed, int& code) {
  Writer writer(seed);
  bool ok = writer.Run();
  if (!ok && code == 0) code = IsError() ? ErrorCode() : err::kGeneral;
  return ok;
}

}  // namespace kelvo::sample
