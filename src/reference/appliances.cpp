/*
 * Defines the appliance maintenance screen as a MaintenanceModule that RunMaintenance drives. It
 * can search by appliance number or by customer, and it sets pick lists, defaults and an ordered
 * list of save checks. Those checks cover the required fields, the customer being on file, the
 * refrigerant being known with its properties (with an offer to enter them), the code letters and
 * the site's leak-rate method. The site check runs once more inside the save, against the stored
 * record. After a save a charge revision is added when the full charge changed; deletion is
 * refused while service events exist, and Alt-S opens the appliance's service events.
 */
#include "reference/appliances.h"

#include <string>

#include "core/error_cell.h"
#include "core/message_texts.h"
#include "core/text.h"
#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_lookup.h"
#include "datastore/record_ops.h"
#include "datastore/record_transfer.h"
#include "domain/appliance_records.h"
#include "domain/compliance/leak_rules.h"
#include "domain/transaction_rules.h"
#include "fields/form_fields.h"
#include "platform/key_codes.h"
#include "reference/refrigerant_properties_screen.h"
#include "reference/service_events.h"
#include "screen/sound_time.h"
#include "screen/video.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

namespace f = fields::APPLIANC;

constexpr std::string_view kIdRequired = "You must enter an appliance number";
constexpr std::string_view kCustomerRequired = "You must enter a customer name";
constexpr std::string_view kCustomerNotOnFile = "Customer specified is not on file";
constexpr std::string_view kTypeRequired = "You must enter a refrigerant type";
constexpr std::string_view kTypeUnknown = "Refrigerant has no GWP record: its coverage cannot be known";

// A renamed appliance takes its service events and charge revisions along.
const CopyCascade kApplianceCopies{
    kAppliances,
    CopyMatch::kIgnoreCase,
    false,
    {
        {kServiceEvents, 1, {{fields::APSERV::APPLID, f::APPLID}}, CopyMatch::kIgnoreCase},
        {kChargeRevisions, 1, {{fields::CHGREV::APPLID, f::APPLID}}, CopyMatch::kIgnoreCase},
    },
};

// The letters a code field takes (blank where the field may stay empty).
struct CodeField {
  int field;
  std::string_view letters;
  // When may_be_blank is set, an empty field passes; message is the refusal shown on that field.
  bool may_be_blank;
  std::string_view message;
};
constexpr CodeField kCodes[] = {
    {f::CATEGORY, "RICTOH", false, "Category must be R, I, C, T, O or H"},
    {f::SUBSECTOR, "STK", true, "Subsector must be S (supermarket), T (transport), K (ice maker) or blank"},
    {f::CHGMETHOD, "1234", true, "Charge method must be 1, 2, 3, 4 or blank"},
    {f::STATUS, "AMR", false, "Status must be A (active), M (mothballed) or R (retired)"},
    {f::LRMETHOD, "AR", false, "Leak rate method must be A (annualizing) or R (rolling average)"},
};

// The pick list of a search order opens on the same field the search starts from.
SearchOrder Order(int index, int field, std::vector<int> fields, PickListSpec pick, Label label) {
  SearchOrder order;
  order.index = index;
  order.first_field = field;
  order.fields = std::move(fields);
  order.pick_field = field;
  order.pick = pick;
  order.label = label;
  return order;
}

// The record the form would be stored as now.
std::string RecordOfForm(MaintenanceVisit& v) {
  // An add starts from a blank record, and any other mode starts from the record in memory; the
  // form's stored fields are then written over it. A data error or a failed conversion gives an
  // empty string.
  std::string record = v.Mode() == mode::kAdd ? BlankRecord(kAppliances) : v.Memory().record;
  if (IsError()) return {};
  Form& form = v.GetForm();
  if (FormToRecord(1, v.StoredFieldCount(), TableHandle(kAppliances), record, form.fields, form.texts) != 0) return {};
  return record;
}

Verdict CheckCustomer(MaintenanceVisit& v) {
  // The customer must match a name in the customers table exactly as typed.
  bool on_file = RecordOnFile(kCustomers, fields::CUSTOMER::NAME, v.FieldValue(f::CUSTOMER));
  if (IsError()) return Verdict::DataError();
  return on_file ? Verdict::Pass() : Verdict::Refuse(std::string(kCustomerNotOnFile), f::CUSTOMER);
}

Verdict CheckRefrigerant(MaintenanceVisit& v) {
  const std::string type = v.FieldValue(f::REFTYPE);
  std::optional<std::string> found = FindRefrigerant(type);
  if (IsError()) return Verdict::DataError();
  // Only an exact match counts, so a type that FindRefrigerant matches only as a different text is
  // refused here.
  if (!found || *found != type) return Verdict::Refuse(MessageText(msg::kTypeNotOnFile), f::REFTYPE);
  // The rules need the refrigerant's properties: never guessed, asked for.
  if (RefrigerantFactsOf(type).known) return Verdict::Pass();
  if (IsError()) return Verdict::DataError();
  if (AskYesNo("Not in the GWP table: enter its properties now?")) {
    // The whole 25 x 80 screen is saved around the properties editor and put back afterwards, and
    // the background setting is applied again.
    RegionBuffer screen = SaveRegion(1, 1, 25, 80);
    const int result = EditRefrigerantProperties(type);
    RestoreRegion(1, 1, 25, 80, screen);
    BrightBackgrounds();
    if (result != 0) return Verdict::DataError();
    if (RefrigerantFactsOf(type).known) return Verdict::Pass();
    if (IsError()) return Verdict::DataError();
  }
  // Declining, or leaving the properties still unknown, refuses the save on the refrigerant field.
  return Verdict::Refuse(std::string(kTypeUnknown), f::REFTYPE);
}

Verdict CheckCodes(MaintenanceVisit& v) {
  for (const CodeField& code : kCodes) {
    std::string text = UpperCase(v.FieldValue(code.field));
    // Only the first letter of the upper-cased text is checked: "rx" becomes "RX", and its 'R' is
    // one of the letters allowed for Category.
    if (text.empty() ? code.may_be_blank : code.letters.find(text[0]) != std::string_view::npos) continue;
    return Verdict::Refuse(std::string(code.message), code.field);
  }
  return Verdict::Pass();
}

// Every covered appliance of one customer and site uses one leak-rate
// method (checked again under the save's turn: another copy may have
// saved an appliance of the site meanwhile).
Verdict CheckSite(MaintenanceVisit& v, const std::string& record) {
  // One day is used both for the coverage rule and for the other appliances' methods, so that both
  // judge the same date.
  const int day = Today();
  compliance::ApplianceFacts facts = ApplianceFactsOf(record);
  if (IsError()) return Verdict::DataError();
  // Appliances that no rule covers on that day, and retired ones, are exempt from the site rule.
  if (compliance::RuleCovering(facts, day) == compliance::CoveringRule::kNone) return Verdict::Pass();
  if (TrimRight(RecordField(kAppliances, record, f::STATUS)) == "R") return Verdict::Pass();
  // The appliance's own number is taken from the stored record outside add mode, so that it is
  // left out of the others under the number it is filed as.
  const std::string own = v.Mode() == mode::kAdd ? RecordField(kAppliances, record, f::APPLID)
                                                 : RecordField(kAppliances, v.Memory().record, f::APPLID);
  std::vector<char> others = OtherSiteMethods(record, own, day);
  if (IsError()) return Verdict::DataError();
  // An empty message means the methods agree.
  std::string message = compliance::CheckSiteMethod(facts.leak_rate_method, others);
  return message.empty() ? Verdict::Pass() : Verdict::Refuse(message, f::LRMETHOD);
}

// A new full charge, or the first one, is kept as a revision.
bool WriteChargeRevision(MaintenanceVisit& v) {
  // Memory().record holds the record just saved, and RecordBeforeSave() holds it as it was before.
  const std::string& now = v.Memory().record;
  const bool added = v.Mode() == mode::kAdd;
  // A charge that does not parse counts as an empty Quantity. In add mode the charge before is
  // empty, so registering with a charge writes a revision, while a blank charge writes none.
  Quantity before =
      added ? Quantity{}
            : Quantity::FromText(RecordField(kAppliances, v.RecordBeforeSave(), f::FULLCHG)).value_or(Quantity{});
  Quantity after = Quantity::FromText(RecordField(kAppliances, now, f::FULLCHG)).value_or(Quantity{});
  if (IsError()) return false;
  if (after == before) return true;
  const std::string applid = TrimRight(RecordField(kAppliances, now, f::APPLID));
  const std::string method = TrimRight(RecordField(kAppliances, now, f::CHGMETHOD));
  AppendRecord(kChargeRevisions,
               ChargeRevisionRecord(applid, Today(), before, after, method,
                                    added ? "Full charge at registration" : "Changed on the appliance screen"));
  // A data error raised by the append gives false.
  return !IsError();
}

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kAppliances;
  m.form_name = f::kFormName;
  m.help_page = 22;
  m.memory = &ScreenMemory(ScreenId::kAppliances);
  m.duplicate_message = "This appliance is already on file";
  m.failed_check = FailedCheckAnswer::kAnyField;
  // By appliance number, and by customer (Browse walks a customer's
  // appliances together).
  m.search_orders = {
      Order(1, f::APPLID, {f::APPLID}, {kAppliances, f::APPLID}, {3, 5, 14}),
      Order(2, f::CUSTOMER, {f::CUSTOMER, f::APPLID}, {kCustomers, fields::CUSTOMER::NAME}, {3, 28, 36})};
  // A blank search is refused with the same message as a save without a number.
  m.blank_search = Refusal{std::string(kIdRequired), f::APPLID};
  // New appliances start active (A) and annualizing (A).
  m.defaults = {{f::STATUS, "A"}, {f::LRMETHOD, "A"}};
  m.pick_lists = {{.field = f::CUSTOMER, .table = kCustomers, .table_field = fields::CUSTOMER::NAME},
                  {.field = f::REFTYPE, .table = kRefrigerants, .table_field = 1}};
  m.label_hints = {{.field = f::CUSTOMER, .row = 3, .left = 28, .right = 36, .modes = modes::kAddBrowse},
                   {.field = f::REFTYPE, .row = 9, .left = 3, .right = 14, .modes = modes::kAddBrowse}};
  m.order_label_in_add = false;
  m.save_checks = {
      Required(f::APPLID, std::string(kIdRequired)),
      Required(f::CUSTOMER, std::string(kCustomerRequired)),
      Check(CheckCustomer),
      Required(f::REFTYPE, std::string(kTypeRequired)),
      Check(CheckRefrigerant),
      Check(CheckCodes),
      Check([](MaintenanceVisit& v) {
        // The site rule is checked against the record the form would become, before anything is
        // stored.
        std::string record = RecordOfForm(v);
        if (IsError()) return Verdict::DataError();
        return CheckSite(v, record);
      }),
  };
  // Inside the save's turn it is checked again, against the record being stored.
  m.check_in_save = [](MaintenanceVisit& v) { return CheckSite(v, v.Memory().record); };
  m.field_left = [](MaintenanceVisit& v, int field, int) {
    // A partly typed refrigerant type is completed, as on the transaction screens.
    if (field != f::REFTYPE || v.FieldBlank(field) || v.Mode() == mode::kSearch) return;
    std::string typed = v.FieldValue(field);
    std::optional<std::string> found = FindRefrigerant(typed);
    if (IsError()) return;
    // A typed text is completed only when the match differs from it and begins with it, ignoring
    // case. For example, typing "r404" with "R404A" on file sets the field to R404A.
    if (found && *found != typed && UpperCase(found->substr(0, typed.size())) == UpperCase(typed))
      v.SetFieldText(field, *found);
  };
  m.copies_elsewhere = &kApplianceCopies;
  // Service events are kept three years: an appliance that has them is
  // retired (status R), not deleted.
  m.delete_check = [](MaintenanceVisit& v) -> std::string {
    // An appliance with service events cannot be deleted; the refusal asks for status R instead.
    std::string applid = RecordField(kAppliances, v.Memory().record, f::APPLID);
    if (IsError()) return {};
    if (!ServiceEventsOf(applid).empty()) return "This appliance has service events: retire it (status R) instead";
    return {};
  };
  m.after_save = WriteChargeRevision;
  // Alt-S: the service events of the appliance shown, on their own screen.
  m.key_override = [](MaintenanceVisit& v, int key, bool& ok) {
    // Any other key gives false, so the screen's own handling applies.
    if (key != key::AltLetter('s')) return false;
    RegionBuffer screen = SaveRegion(1, 1, 25, 80);
    EventStart start;
    // In search mode no appliance is shown, so the events screen starts with no appliance number.
    if (v.Mode() != mode::kSearch) start.applid = UpperCase(v.FieldValue(f::APPLID));
    // ok is true only when the events screen ends with 0.
    ok = EditServiceEvents(start) == 0;
    RestoreRegion(1, 1, 25, 80, screen);
    BrightBackgrounds();
    return true;
  };
  return m;
}

}  // namespace

// Gives other code the same cascade that the screen uses for renames.
const CopyCascade& ApplianceCopies() { return kApplianceCopies; }

int RunAppliances() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
