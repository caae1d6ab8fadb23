/*
 * After a job usage save, offers the job's expended amount to the customer's appliances of the
 * same refrigerant type by opening the service event editor filled from the job, then reports how
 * much that invoice's events of the type add up to. AppliancesOf and AssignedTo seek on index 2 of
 * their tables, read forward while the key still matches, and put the index back to 1. Failures
 * reading the job or the appliances end the offer silently with the error cell cleared, and the
 * job table's position is restored so the job screen continues on its own record.
 */
#include "inventory/usage_assignment.h"

#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/quantity.h"
#include "fields/form_fields.h"
#include "formdata/date_text.h"
#include "reference/service_events.h"
#include "screen/video.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

namespace job = fields::USAGE;
namespace appl = fields::APPLIANC;
namespace serv = fields::APSERV;

// Trimmed and upper-cased so comparisons ignore case and trailing padding.
std::string Upper(int table, std::string_view record, int field) {
  return UpperCase(TrimRight(RecordField(table, record, field)));
}

// The customer's appliances of the refrigerant type, in number order.
std::vector<std::string> AppliancesOf(const std::string& customer, const std::string& type) {
  std::vector<std::string> found;
  SetIndex(kAppliances, 2);
  // The probe holds only the customer; the loop reads forward until the customer changes.
  SeekRecord(kAppliances, RecordWithField(kAppliances, appl::CUSTOMER, customer));
  while (!IsError()) {
    std::string record = ReadCurrent(kAppliances);
    if (IsError() || Upper(kAppliances, record, appl::CUSTOMER) != UpperCase(customer)) break;
    // Appliances with status "R" are left out.
    if (Upper(kAppliances, record, appl::REFTYPE) == UpperCase(type) && Upper(kAppliances, record, appl::STATUS) != "R")
      found.push_back(TrimRight(RecordField(kAppliances, record, appl::APPLID)));
    NextRecord(kAppliances);
  }
  // Reading past the last record ends the walk normally, so kIndexEnd is cleared.
  if (ErrorCode() == err::kIndexEnd) SetError(0);
  SetIndex(kAppliances, 1);
  return found;
}

// The pounds added by the service events of a job (invoice and type).
Quantity AssignedTo(const std::string& invoice, const std::string& type) {
  Quantity sum;
  SetIndex(kServiceEvents, 2);
  std::string key = RecordWithField(kServiceEvents, serv::INVOICE, invoice);
  // The probe holds invoice and type together, so only that job's events of that type are summed.
  SetRecordField(kServiceEvents, key, serv::REFTYPE, type);
  SeekRecord(kServiceEvents, key);
  while (!IsError()) {
    std::string record = ReadCurrent(kServiceEvents);
    if (IsError() || Upper(kServiceEvents, record, serv::INVOICE) != UpperCase(invoice) ||
        Upper(kServiceEvents, record, serv::REFTYPE) != UpperCase(type))
      break;
    // An amount that can't be read counts as zero.
    sum += Quantity::FromText(RecordField(kServiceEvents, record, serv::LBADDED)).value_or(Quantity{});
    NextRecord(kServiceEvents);
  }
  if (ErrorCode() == err::kIndexEnd) SetError(0);
  SetIndex(kServiceEvents, 1);
  return sum;
}

}  // namespace

void OfferAssignment(MaintenanceVisit& visit) {
  const std::string job_record = visit.Memory().record;
  const std::string customer = TrimRight(RecordField(kJobUsage, job_record, job::CUSTOMER));
  const std::string type = TrimRight(RecordField(kJobUsage, job_record, job::TYPE));
  const Quantity expended = Quantity::FromText(RecordField(kJobUsage, job_record, job::EXPENDED)).value_or(Quantity{});
  // Nothing to offer when customer or type is blank or the amount is zero; any read error is
  // cleared too.
  if (IsError() || customer.empty() || type.empty() || expended.IsZero()) {
    SetError(0);
    return;
  }
  // The job table's position is saved so it can be set back after the service event editor runs.
  const double job_position = RecordNumber(kJobUsage);
  std::vector<std::string> appliances = AppliancesOf(customer, type);
  if (IsError() || appliances.empty()) {
    SetError(0);
    return;
  }
  // The same two-decimal text goes into the question and into the event as the pounds added.
  const std::string amount = expended.Plain(2);
  if (!AskYesNo("Assign the " + amount + " lb expended to the customer's appliances?")) return;
  EventStart start;
  start.applid = appliances.front();
  start.add_now = true;
  start.invoice = TrimRight(RecordField(kJobUsage, job_record, job::INVOICE));
  start.reftype = type;
  start.date_text = DateFromRecord(RecordField(kJobUsage, job_record, job::DATE));
  start.tech = TrimRight(RecordField(kJobUsage, job_record, job::TECH));
  start.lb_added = amount;
  // The whole 25x80 screen is saved around the editor and put back after the sum is read.
  RegionBuffer screen = SaveRegion(1, 1, 25, 80);
  EditServiceEvents(start);
  const Quantity assigned = AssignedTo(start.invoice, type);
  RestoreRegion(1, 1, 25, 80, screen);
  BrightBackgrounds();
  // The job screen goes on with its own record.
  SetRecordNumber(kJobUsage, job_position);
  SetError(0);
  // E.g. 10.00 lb expended and 7.50 lb assigned show a difference of 2.50 lb; more assigned than
  // expended gives a negative difference.
  const Quantity difference = expended - assigned;
  if (difference.IsZero())
    PressAnyKey("All " + amount + " lb expended are assigned to appliances");
  else
    PressAnyKey("Assigned " + assigned.Plain(2) + " lb of " + amount + " lb expended; difference " +
                difference.Plain(2) + " lb");
}

}  // namespace kelvo
