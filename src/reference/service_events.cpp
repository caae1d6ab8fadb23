/*
 * Builds and runs the service event screen, which is keyed by appliance and then date. A save must
 * pass the required fields and CheckEvent. After the record is written, after_save computes its
 * leak figures from the appliance's events on file, writes them back, and then recomputes the
 * later events of each appliance the change touched. A delete recomputes from the deleted event's
 * date. The last save's figures are held in g_last so that after_stored can report an exceedance
 * once the save is complete.
 */
#include "reference/service_events.h"

#include <algorithm>

#include "core/calendar.h"
#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_lookup.h"
#include "datastore/record_ops.h"
#include "domain/appliance_records.h"
#include "fields/form_fields.h"
#include "screen/input.h"
#include "screen/sound_time.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

namespace f = fields::APSERV;

constexpr std::string_view kApplianceRequired = "You must enter an appliance number";
constexpr std::string_view kDateRequired = "You must enter a date";

// Refuses an event whose appliance is not on file, whose refrigerant type has no known facts,
// whose kind letter is not allowed, or whose technician is given but not on file. Any lookup error
// becomes a data error instead of a refusal.
Verdict CheckEvent(MaintenanceVisit& v) {
  const std::string appliance = FindAppliance(v.FieldValue(f::APPLID));
  if (IsError()) return Verdict::DataError();
  if (appliance.empty()) return Verdict::Refuse("Appliance specified is not on file", f::APPLID);
  const std::string type = TrimRight(RecordField(kAppliances, appliance, fields::APPLIANC::REFTYPE));
  if (!RefrigerantFactsOf(type).known) {
    // An unknown type may come from a failed lookup, so the error cell is checked before the
    // refusal is given.
    if (IsError()) return Verdict::DataError();
    return Verdict::Refuse("The appliance's refrigerant has no GWP record: add it first", f::APPLID);
  }
  std::string kind = UpperCase(v.FieldValue(f::KIND));
  // Only the first letter counts: a blank kind is refused and "Ax" passes as A.
  if (kind.empty() || std::string_view("AIFSVRD").find(kind[0]) == std::string_view::npos)
    return Verdict::Refuse("Kind must be A, I, F, S, V, R or D", f::KIND);
  // A blank technician is allowed; only a named one has to be on file.
  if (!v.FieldBlank(f::TECH)) {
    bool on_file = RecordOnFile(kTechnicians, fields::CERTIFY::NAME, v.FieldValue(f::TECH));
    if (IsError()) return Verdict::DataError();
    if (!on_file) return Verdict::Refuse("Technician specified is not on file", f::TECH);
  }
  return Verdict::Pass();
}

// Told after the save: a binding rate above the threshold.
struct LastFigures {
  compliance::LeakFigures figures;
  char category = 'O';
};
// Shared by after_save and after_stored. It is reset at each save, so a store that fails or finds
// no appliance leaves exceeds false.
LastFigures g_last;

// The later events of the appliances an added, changed or deleted event
// belongs to (before and after the change) are worked out again from the
// earlier of its dates, in the same save.
bool RefigureAfterChange(const std::string& before, const std::string& after, double stored_record) {
  // An empty record (the before of an add, the after of a delete) gives an empty appliance id,
  // which skips that side.
  auto applid = [](const std::string& record) {
    return record.empty() ? std::string() : UpperCase(TrimRight(RecordField(kServiceEvents, record, f::APPLID)));
  };
  auto day = [](const std::string& record) { return DayOfRecordDate(RecordField(kServiceEvents, record, f::SVCDATE)); };
  const std::string old_applid = applid(before), new_applid = applid(after);
  if (!new_applid.empty()) {
    int from = day(after);
    // When the event stays on the same appliance, refiguring starts from the earlier of the two
    // dates. Moving an event from day 120 to day 100 starts at 100, and moving it from 100 to 120
    // also starts at 100, so the events between the two dates are redone.
    if (old_applid == new_applid) from = std::min(from, day(before));
    if (!RefigureEventsFrom(new_applid, from, stored_record)) return false;
  }
  // An event moved to another appliance changes the old appliance's history too, so that appliance
  // is refigured from the old date.
  if (!old_applid.empty() && old_applid != new_applid) return RefigureEventsFrom(old_applid, day(before));
  return true;
}

MaintenanceModule MakeModule(const EventStart& start) {
  MaintenanceModule m;
  m.table = kServiceEvents;
  m.form_name = f::kFormName;
  m.help_page = 23;
  m.memory = &ScreenMemory(ScreenId::kServiceEvents);
  m.within_caller = true;
  SearchOrder by_appliance;
  by_appliance.index = 1;
  by_appliance.first_field = f::APPLID;
  by_appliance.fields = {f::APPLID, f::SVCDATE};
  by_appliance.pick_field = f::APPLID;
  by_appliance.pick = {kAppliances, fields::APPLIANC::APPLID};
  m.search_orders = {by_appliance};
  m.blank_search = Refusal{std::string(kApplianceRequired), f::APPLID};
  m.pick_lists = {{.field = f::TECH, .table = kTechnicians, .table_field = fields::CERTIFY::NAME},
                  {.field = f::APPLID, .table = kAppliances, .table_field = fields::APPLIANC::APPLID}};
  // The technician hint is lit only in Add and Browse modes.
  m.label_hints = {{.field = f::TECH, .row = 6, .left = 4, .right = 14, .modes = modes::kAddBrowse}};
  m.defaults = {
      {f::APPLID, start.applid},   {f::KIND, "A"},        {f::SAMELEAK, "N"},          {f::INVOICE, start.invoice},
      {f::REFTYPE, start.reftype}, {f::TECH, start.tech}, {f::LBADDED, start.lb_added}};
  const std::string date = start.date_text;
  // The date is put in when defaults are applied: the start's date text, or today when none was
  // given.
  m.put_defaults = [date](MaintenanceVisit& v) {
    v.SetFieldText(f::SVCDATE, date.empty() ? DayToText(Today()) : date);
  };
  m.save_checks = {Required(f::APPLID, std::string(kApplianceRequired)),
                   Required(f::SVCDATE, std::string(kDateRequired)), Check(CheckEvent)};
  // The figures come from the events on file when the save has its turn.
  m.after_save = [](MaintenanceVisit& v) {
    // Cleared first, so a failed or skipped store cannot show the previous save's message.
    g_last = {};
    if (!StoreEventFigures(v.Memory().record, g_last.figures, g_last.category)) return false;
    // An added event has no earlier version. A changed one is compared with the record as it was
    // before the save.
    const std::string before = v.Mode() == mode::kAdd ? std::string() : v.RecordBeforeSave();
    return RefigureAfterChange(before, v.Memory().record, RecordNumber(kServiceEvents));
  };
  // A deleted event has no after side, so only its own appliance is refigured from its date.
  m.after_delete = [](MaintenanceVisit& v) { return RefigureAfterChange(v.Memory().record, "", 0); };
  m.after_stored = [](MaintenanceVisit&) {
    // The message waits until the save has been stored, and it appears only when the threshold was
    // exceeded.
    if (g_last.figures.exceeds) PressAnyKeyWrapped(compliance::ExceedanceMessage(g_last.figures, g_last.category));
  };
  const std::string applid = start.applid;
  if (!applid.empty())
    m.first_record = [applid](MaintenanceVisit&) { return RecordWithField(kServiceEvents, f::APPLID, applid); };
  return m;
}

}  // namespace

// Reads the current event, finds its appliance, computes its figures and category, writes the
// figures into the record and updates it. Each step checks the error cell and returns false on
// failure, leaving `stored` unchanged.
bool StoreEventFigures(std::string& stored, compliance::LeakFigures& figures, char& category) {
  std::string event = ReadCurrent(kServiceEvents);
  if (IsError()) return false;
  const std::string appliance = FindAppliance(RecordField(kServiceEvents, event, f::APPLID));
  if (IsError()) return false;
  if (appliance.empty()) return true;  // refused before the save; another copy deleted it since
  figures = FiguresOf(appliance, event, RecordNumber(kServiceEvents));
  category = ApplianceFactsOf(appliance).category;
  if (IsError()) return false;
  PutFigures(event, figures);
  if (IsError()) return false;
  UpdateRecord(kServiceEvents, event);
  if (IsError()) return false;
  stored = event;
  return true;
}

int EditServiceEvents(const EventStart& start) {
  MaintenanceModule module = MakeModule(start);
  // Opened for an appliance: its events, not the ones shown last time.
  if (!start.applid.empty()) ScreenMemory(ScreenId::kServiceEvents).visited = false;
  // Events of a job are added at once (F1).
  if (start.add_now) StuffKeys(std::string("\0;", 2));
  return RunMaintenance(module);
}

}  // namespace kelvo
