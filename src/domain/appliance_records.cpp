/*
 * Reads appliance and service-event records into the compliance module's fact structures, and
 * writes its leak figures back into event records. Each lookup seeks an index on a key, walks
 * forward and stops at the first record whose key field no longer matches. A PlaceKept held during
 * the walk restores the table's index, record number and current keys afterwards.
 * RefigureEventsFrom recomputes the stored events from a given day onward against the rest of the
 * appliance's history, and rewrites only the records whose text changed. An end of index reached
 * by a walk is cleared to success.
 */
#include "domain/appliance_records.h"

#include <map>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/refrigerant_properties.h"
#include "fields/form_fields.h"
#include "formdata/date_text.h"

namespace kelvo {
namespace {

namespace appl = fields::APPLIANC;
namespace serv = fields::APSERV;
namespace rev = fields::CHGREV;

// Keeps a table's current index and record over a walk through it: a
// screen's next update writes its current record.
class PlaceKept {
 public:
  explicit PlaceKept(int table) : table_(table), index_(CurrentIndex(table)), record_number_(RecordNumber(table)) {}
  // The error code is saved first because SetIndex, SetRecordNumber and ReadCurrent may replace
  // it; the walk's own result must reach the caller.
  ~PlaceKept() {
    const int code = ErrorCode();
    SetIndex(table_, index_);
    SetRecordNumber(table_, record_number_);
    // Rereading is skipped when no record was current (number 0), since there are then no keys to
    // restore.
    if (record_number_ > 0) ReadCurrent(table_);  // every index's current key again
    SetError(code);
  }
  PlaceKept(const PlaceKept&) = delete;
  PlaceKept& operator=(const PlaceKept&) = delete;

 private:
  int table_;
  int index_;
  double record_number_;
};

// Comparisons made through this ignore case and trailing blanks.
std::string Text(int table, std::string_view record, int field) {
  return UpperCase(TrimRight(RecordField(table, record, field)));
}

Quantity Number(int table, std::string_view record, int field) {
  // A blank or unreadable field counts as zero.
  return Quantity::FromText(RecordField(table, record, field)).value_or(Quantity{});
}

char Letter(int table, std::string_view record, int field, char blank) {
  std::string text = Text(table, record, field);
  // `blank` is the default a field takes when it is empty.
  return text.empty() ? blank : text[0];
}

void PutNumber(int table, std::string& record, int field, const Quantity& value, int decimals) {
  // Written at the field's full width with the given number of decimals.
  SetRecordField(table, record, field, value.Text(decimals, static_cast<std::size_t>(RecordFieldWidth(table, field))));
}

// A rate (hundredths of a percent) as stored: with two decimals where they
// fit the field, with fewer where the rate is too large for them (a large
// addition a day after the last one annualizes to tens of thousands of
// percent), and never blank; only a rate beyond the field's whole digits
// is held at its largest value.
void PutRate(std::string& event, int field, std::int64_t hundredths) {
  const auto width = static_cast<std::size_t>(RecordFieldWidth(kServiceEvents, field));
  const Quantity rate = Quantity::FromCents(hundredths);
  // A text that comes back empty is taken as not fitting, so fewer decimals are tried next; a rate
  // that fits with none of 2, 1 or 0 decimals becomes all nines.
  for (int decimals = 2; decimals >= 0; --decimals) {
    std::string text = rate.Text(decimals, width);
    if (!text.empty()) {
      SetRecordField(kServiceEvents, event, field, text);
      return;
    }
  }
  SetRecordField(kServiceEvents, event, field, std::string(width, '9'));
}

bool SameSite(std::string_view a, std::string_view b) {
  // All four site fields must match, case and trailing blanks ignored.
  for (int field : {appl::CUSTOMER, appl::SITEADDR, appl::SITECITY, appl::SITEST})
    if (Text(kAppliances, a, field) != Text(kAppliances, b, field)) return false;
  return true;
}

// A service event as it is on file.
struct StoredEvent {
  double number = 0;
  std::string record;
};

// The events on file of an appliance in the order of their index (APPLID
// and date). The table's position is kept.
std::vector<StoredEvent> StoredEventsOf(std::string_view applid) {
  std::vector<StoredEvent> events;
  const std::string wanted = UpperCase(TrimRight(applid));
  // A blank APPLID gives no events without moving the table.
  if (wanted.empty()) return events;
  PlaceKept kept(kServiceEvents);
  SetIndex(kServiceEvents, 1);
  SeekRecord(kServiceEvents, RecordWithField(kServiceEvents, serv::APPLID, wanted));
  // Here 123 can only mean an empty index, since the seek otherwise lands on an entry.
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return events;
  }
  while (!IsError()) {
    std::string event = ReadCurrent(kServiceEvents);
    // The seek can land on another appliance's events (the next key above), so the APPLID is
    // checked on every record, including the first.
    if (IsError() || Text(kServiceEvents, event, serv::APPLID) != wanted) break;
    events.push_back({RecordNumber(kServiceEvents), std::move(event)});
    NextRecord(kServiceEvents);
  }
  if (ErrorCode() == err::kIndexEnd) SetError(0);
  return events;
}

// Writes new contents of an appliance's events by record number, walking
// its entries of the first index (the figures change no key).
void UpdateStoredEvents(std::string_view applid, std::map<double, std::string>& changed) {
  const std::string wanted = UpperCase(TrimRight(applid));
  PlaceKept kept(kServiceEvents);
  SetIndex(kServiceEvents, 1);
  SeekRecord(kServiceEvents, RecordWithField(kServiceEvents, serv::APPLID, wanted));
  // Entries are erased once written, so the walk ends as soon as every changed event is stored.
  while (!IsError() && !changed.empty()) {
    std::string event = ReadCurrent(kServiceEvents);
    if (IsError() || Text(kServiceEvents, event, serv::APPLID) != wanted) break;
    auto found = changed.find(RecordNumber(kServiceEvents));
    if (found != changed.end()) {
      // UpdateRecord writes the current record, which is why the walk positions on each event
      // before writing it.
      UpdateRecord(kServiceEvents, found->second);
      if (IsError()) return;
      changed.erase(found);
    }
    NextRecord(kServiceEvents);
  }
  if (ErrorCode() == err::kIndexEnd) SetError(0);
}

}  // namespace

int DayOfRecordDate(std::string_view date) {
  std::string trimmed = TrimRight(date);
  // Only eight-character dates are read; blank, short or invalid dates give day 0.
  if (trimmed.size() != 8) return 0;
  int day = TextToDay(DateFromRecord(trimmed));
  return day == kBadDay ? 0 : day;
}

std::string RecordDateOfDay(int day) { return DateToRecord(DayToText(day)); }

compliance::RefrigerantFacts RefrigerantFactsOf(std::string_view type) {
  compliance::RefrigerantFacts facts;
  RefrigerantPropertiesRow row;
  if (!FindRefrigerantProperties(type, row)) return facts;
  facts.known = true;
  // Only classes '1' and '2' are kept; any other value is stored as a blank.
  facts.ods_class = row.ods_class == '1' || row.ods_class == '2' ? row.ods_class : ' ';
  facts.hfc = row.hfc;
  facts.gwp_us = row.gwp_us;
  return facts;
}

compliance::ApplianceFacts ApplianceFactsOf(std::string_view appliance) {
  compliance::ApplianceFacts facts;
  // Blank fields take the defaults 'O' (category) and 'A' (leak-rate method).
  facts.category = Letter(kAppliances, appliance, appl::CATEGORY, 'O');
  facts.full_charge = Number(kAppliances, appliance, appl::FULLCHG);
  facts.leak_rate_method = Letter(kAppliances, appliance, appl::LRMETHOD, 'A');
  facts.refrigerant = RefrigerantFactsOf(TrimRight(RecordField(kAppliances, appliance, appl::REFTYPE)));
  return facts;
}

// Collects the leak-rate methods of the customer's other appliances at the same site that are not
// status 'R' and are covered by some rule on `day`, walking index 2 from the customer's first
// entry.
std::vector<char> OtherSiteMethods(std::string_view appliance, std::string_view applid, int day) {
  std::vector<char> methods;
  const std::string customer = TrimRight(RecordField(kAppliances, appliance, appl::CUSTOMER));
  const std::string own = UpperCase(TrimRight(applid));
  PlaceKept kept(kAppliances);
  SetIndex(kAppliances, 2);
  SeekRecord(kAppliances, RecordWithField(kAppliances, appl::CUSTOMER, customer));
  if (ErrorCode() == err::kIndexEnd) {
    SetError(0);
    return methods;
  }
  while (!IsError()) {
    std::string other = ReadCurrent(kAppliances);
    if (IsError() || Text(kAppliances, other, appl::CUSTOMER) != UpperCase(customer)) break;
    // The appliance itself is left out by its APPLID, whatever the site fields say.
    if (Text(kAppliances, other, appl::APPLID) != own && SameSite(appliance, other) &&
        Letter(kAppliances, other, appl::STATUS, 'A') != 'R') {
      compliance::ApplianceFacts facts = ApplianceFactsOf(other);
      if (compliance::RuleCovering(facts, day) != compliance::CoveringRule::kNone)
        methods.push_back(facts.leak_rate_method);
    }
    NextRecord(kAppliances);
  }
  if (ErrorCode() == err::kIndexEnd) SetError(0);
  return methods;
}

compliance::ServiceEventFacts ServiceEventFactsOf(std::string_view event) {
  compliance::ServiceEventFacts facts;
  facts.day = DayOfRecordDate(RecordField(kServiceEvents, event, serv::SVCDATE));
  facts.kind = Letter(kServiceEvents, event, serv::KIND, 'A');
  facts.lb_added = Number(kServiceEvents, event, serv::LBADDED);
  char same = Letter(kServiceEvents, event, serv::SAMELEAK, 'F');
  // Only T or Y count as the same leak; a blank field defaults to 'F'.
  facts.same_leak = same == 'T' || same == 'Y';
  return facts;
}

std::vector<compliance::ServiceEventFacts> ServiceEventsOf(std::string_view applid, double skip_record) {
  std::vector<compliance::ServiceEventFacts> events;
  for (const StoredEvent& event : StoredEventsOf(applid))
    if (event.number != skip_record) events.push_back(ServiceEventFactsOf(event.record));
  return events;
}

void PutFigures(std::string& event, const compliance::LeakFigures& figures) {
  const int t = kServiceEvents;
  PutNumber(t, event, serv::FULLCHG, figures.full_charge, 2);
  if (!figures.calculated) {
    // Without calculated figures the rate fields are blanked and EXCEEDS is "F"; the full charge
    // above is written either way.
    for (int field : {serv::DAYS, serv::RATEANN, serv::RATEROLL, serv::RATEUSED}) SetRecordField(t, event, field, "");
    SetRecordField(t, event, serv::EXCEEDS, "F");
    return;
  }
  // Days are written as a whole number: 45 days is FromCents(4500), that is 45.00, shown with 0
  // decimals as "45".
  PutNumber(t, event, serv::DAYS, Quantity::FromCents(std::int64_t{figures.days} * 100), 0);
  PutRate(event, serv::RATEANN, figures.annualizing);
  PutRate(event, serv::RATEROLL, figures.rolling);
  SetRecordField(t, event, serv::RATEUSED, std::string(1, figures.used));
  SetRecordField(t, event, serv::EXCEEDS, figures.exceeds ? "T" : "F");
}

compliance::LeakFigures FiguresOf(std::string_view appliance, std::string_view event, double skip_record) {
  // The appliance ID is taken from the event record, not from the appliance record.
  const std::string applid = TrimRight(RecordField(kServiceEvents, event, serv::APPLID));
  return compliance::FiguresForEvent(ApplianceFactsOf(appliance), ServiceEventsOf(applid, skip_record),
                                     ServiceEventFactsOf(event));
}

bool RefigureEventsFrom(std::string_view applid, int from_day, double stored_record) {
  const std::string appliance = FindAppliance(applid);
  // A failed lookup gives false, but an appliance not on file gives true with nothing refigured.
  if (IsError()) return false;
  if (appliance.empty()) return true;
  const compliance::ApplianceFacts facts = ApplianceFactsOf(appliance);
  const std::vector<StoredEvent> events = StoredEventsOf(applid);
  if (IsError()) return false;
  std::vector<compliance::ServiceEventFacts> all;
  for (const StoredEvent& event : events) all.push_back(ServiceEventFactsOf(event.record));
  std::map<double, std::string> changed;
  for (std::size_t at = 0; at < events.size(); ++at) {
    // The event at `stored_record` and events before `from_day` keep their stored figures.
    if (events[at].number == stored_record || all[at].day < from_day) continue;
    // Each event's history is all the other stored events, in index order.
    std::vector<compliance::ServiceEventFacts> history = all;
    history.erase(history.begin() + static_cast<std::ptrdiff_t>(at));
    // The full charge the event was stored with: a later revision of the
    // charge does not reach back into earlier records.
    compliance::ApplianceFacts then = facts;
    if (!TrimRight(RecordField(kServiceEvents, events[at].record, serv::FULLCHG)).empty())
      then.full_charge = Number(kServiceEvents, events[at].record, serv::FULLCHG);
    std::string record = events[at].record;
    PutFigures(record, compliance::FiguresForEvent(then, history, all[at]));
    // Only events whose text actually changed are written back.
    if (record != events[at].record) changed.emplace(events[at].number, std::move(record));
  }
  if (!changed.empty()) UpdateStoredEvents(applid, changed);
  return !IsError();
}

std::string FindAppliance(std::string_view applid) {
  const std::string wanted = UpperCase(TrimRight(applid));
  if (wanted.empty()) return {};
  PlaceKept kept(kAppliances);
  SetIndex(kAppliances, 1);
  SeekRecord(kAppliances, RecordWithField(kAppliances, appl::APPLID, wanted));
  // The seek lands on the nearest key at or above the one wanted, so the APPLID is compared
  // exactly after reading.
  if (IsError()) {
    if (ErrorCode() == err::kIndexEnd) SetError(0);
    return {};
  }
  std::string record = ReadCurrent(kAppliances);
  if (IsError() || Text(kAppliances, record, appl::APPLID) != wanted) return {};
  return record;
}

std::string ChargeRevisionRecord(std::string_view applid, int day, const Quantity& old_charge,
                                 const Quantity& new_charge, std::string_view method, std::string_view reason) {
  const int t = kChargeRevisions;
  // Only the text is built here; nothing is appended to the table.
  std::string record = BlankRecord(t);
  SetRecordField(t, record, rev::APPLID, applid);
  SetRecordField(t, record, rev::REVDATE, RecordDateOfDay(day));
  PutNumber(t, record, rev::OLDCHG, old_charge, 2);
  PutNumber(t, record, rev::NEWCHG, new_charge, 2);
  SetRecordField(t, record, rev::CHGMETHOD, method);
  SetRecordField(t, record, rev::REASON, reason);
  return record;
}

}  // namespace kelvo
