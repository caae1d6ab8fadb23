// The recovery equipment listing, 132 columns: identification, maker,
// model, serial number, dates and level of a range of equipment, with
// address and certifier on request. A record's main lines never start
// within five lines of the page end.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"

namespace kelvo {
namespace {

// Selection form REPORT13.
constexpr int kFirst = 1, kLast = 2, kAddressOption = 3, kCertifiedOption = 4, kDestination = 5;
// Recovery equipment table.
constexpr int kId = 1, kModel = 3, kPurchased = 4, kSerial = 5, kMaker = 6, kAddress1 = 7, kAddress2 = 8, kCity = 9,
              kState = 10, kZip = 11, kCertified = 13, kLevel = 14, kCertifiedBy = 15;

void WriteEquipment(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  if (run.LineCounter() + 5 > run.PageLimit()) run.NewPage();
  run.Line(Column(r.Field(kId).substr(0, 30), 30) + " " + Column(r.Field(kMaker).substr(0, 30), 30) + " " +
           r.Field(kModel) + " " + r.Field(kSerial) + " " + RecordDateText(r.Field(kPurchased)) + "  " +
           RecordDateText(r.Field(kCertified)) + " " + r.Field(kLevel));
  const std::string margin(31, ' ');
  if (form.Yes(kAddressOption)) {
    run.Line(margin + r.Field(kAddress1));
    if (!IsBlank(r.Field(kAddress2))) run.Line(margin + r.Field(kAddress2));
    run.Line(margin + CityPart(r.Field(kCity), r.Field(kState)) + " " + ListingZip(r.Field(kZip)), 1);
  }
  if (form.Yes(kCertifiedOption)) {
    if (run.LineCounter() + 3 > run.PageLimit()) run.NewPage();
    run.Line("");
    run.Line("   CERTIFIED BY: " + r.Field(kCertifiedBy), 1);
  }
}

}  // namespace

ReportDefinition EquipmentListing() {
  ReportDefinition d;
  d.form = "REPORT13";
  d.width = 132;
  d.title = "Recovery Equipment Listing";
  d.labels = {{kFirst, 9, 5, 27}, {kLast, 11, 8, 27}};
  d.lookups = {{kFirst, kRecoveryEquipment}, {kLast, kRecoveryEquipment}};
  d.defaults = {{kAddressOption, "N"}, {kCertifiedOption, "N"}};
  d.destination_field = kDestination;
  d.page_limit_reduction = 7;
  d.headings =
      "EQUIP ID                       MANUFACTURER                   MODEL NUMBER         SERIAL NUMBER        "
      "PURCHASED   CERTIFIED  LEVEL";
  d.body = [](ReportForm& form, ReportRun& run) {
    ForEachInRange(form, kRecoveryEquipment, kFirst, kLast, RangeEnd::kExact, run, [&](const TableCursor& r) {
      WriteEquipment(form, r, run);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace kelvo
