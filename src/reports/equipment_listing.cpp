// The recovery equipment listing, 132 columns: identification, maker,
// model, serial number, dates and level of a range of equipment, with
// address and certifier on request. A record's main lines never start
// within five lines of the page end.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"

namespace kelvo {
namespace {

// The report's options and the equipment table's columns.
namespace opt = fields::REPORT13;
namespace col = fields::EQUIP;

// Selection form REPORT13.
// Recovery equipment table.

void WriteEquipment(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  // Start a new page when fewer than five lines remain, so a record's main line is never printed
  // within five lines of the limit. For example, counter 54 with limit 58 gives 59 > 58 and breaks
  // the page, while counter 53 gives 58 and stays.
  if (run.LineCounter() + 5 > run.PageLimit()) run.NewPage();
  // Identification and maker are each cut to at most 30 characters and set in 30-wide columns.
  // This keeps the later fields under their headings. Model and serial are joined as stored.
  run.Line(Column(r.Field(col::EQUIPID).substr(0, 30), 30) + " " + Column(r.Field(col::MANUFACT).substr(0, 30), 30) +
           " " + r.Field(col::MODEL) + " " + r.Field(col::SERIAL) + " " + RecordDateText(r.Field(col::PURCHDT)) + "  " +
           RecordDateText(r.Field(col::CERTDATE)) + " " + r.Field(col::LEVEL));
  // 31 blanks put the address lines under the maker column: 30 for the identification plus the
  // single separating space.
  const std::string margin(31, ' ');
  if (form.Yes(opt::ADDRESS)) {
    run.Line(margin + r.Field(col::ADDRESS1));
    // A blank second address line is left out, so an address takes two or three lines.
    if (!IsBlank(r.Field(col::ADDRESS2))) run.Line(margin + r.Field(col::ADDRESS2));
    run.Line(margin + CityPart(r.Field(col::CITY), r.Field(col::STATE)) + " " + ListingZip(r.Field(col::ZIP)), 1);
  }
  if (form.Yes(opt::CERTBY)) {
    // The certifier block takes two lines, a blank one and the certifier. It starts a fresh page
    // when it would not fit.
    if (run.LineCounter() + 3 > run.PageLimit()) run.NewPage();
    run.Line("");
    run.Line("   CERTIFIED BY: " + r.Field(col::CERTBY), 1);
  }
}

}  // namespace

ReportDefinition EquipmentListing() {
  ReportDefinition d;
  d.form = opt::kFormName;
  d.width = 132;
  d.title = "Recovery Equipment Listing";
  d.labels = {{opt::FIRST, 9, 5, 27}, {opt::LAST, 11, 8, 27}};
  d.lookups = {{opt::FIRST, kRecoveryEquipment}, {opt::LAST, kRecoveryEquipment}};
  d.defaults = {{opt::ADDRESS, "N"}, {opt::CERTBY, "N"}};
  d.destination_field = opt::OUTPUT;
  d.page_limit_reduction = 7;
  d.headings =
      "EQUIP ID                       MANUFACTURER                   MODEL NUMBER         SERIAL NUMBER        "
      "PURCHASED   CERTIFIED  LEVEL";
  d.csv_columns = {{"id", col::EQUIPID},
                   {"manufacturer", col::MANUFACT},
                   {"model", col::MODEL},
                   {"serial", col::SERIAL},
                   {"purchased", col::PURCHDT, CsvKind::kDate},
                   {"certified", col::CERTDATE, CsvKind::kDate},
                   {"level", col::LEVEL},
                   {"address_1", col::ADDRESS1},
                   {"address_2", col::ADDRESS2},
                   {"city", col::CITY},
                   {"state", col::STATE},
                   {"zip", col::ZIP},
                   {"certified_by", col::CERTBY}};
  d.body = [](ReportForm& form, ReportRun& run) {
    // Each record from the FIRST to the LAST identification is printed, then given a data row and
    // counted, in that order.
    ForEachInRange(form, kRecoveryEquipment, opt::FIRST, opt::LAST, RangeEnd::kExact, run, [&](const TableCursor& r) {
      WriteEquipment(form, r, run);
      run.Row(r);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace kelvo
