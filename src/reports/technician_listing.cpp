// The technician listing: name, type, social security number and
// telephone of a range of technicians, with address, certifier and
// comments on request.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"
#include "reports/transaction_dates.h"

namespace kelvo {
namespace {

// The report's options and the technician table's columns.
namespace opt = fields::REPORT9;
namespace col = fields::CERTIFY;

// Selection form REPORT9.
// Technician table.

std::string SsnText(std::string_view stored) {
  // Pads the stored number to nine characters first, so no substr call starts past the end.
  // "123456789" becomes "123-45-6789".
  std::string s = PadRight(stored, 9);
  return s.substr(0, 3) + "-" + s.substr(3, 2) + "-" + s.substr(5, 4);
}

// Writes one technician's block. The main line is always written; the address, certifier and
// comment lines are written only when their form options are Yes.
void WriteTechnician(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  run.Line(r.Field(col::NAME) + "  " + r.Field(col::CERTTYPE) + "    " + SsnText(r.Field(col::SSN)) + "  " +
           PhoneText(r.Field(col::PHONE)));
  if (form.Yes(opt::ADDRESS)) {
    run.Line(r.Field(col::ADDRESS1));
    // A blank second address line is skipped rather than printed empty.
    if (!IsBlank(r.Field(col::ADDRESS2))) run.Line(r.Field(col::ADDRESS2));
    // City, state and ZIP share one line. ListingZip always inserts the hyphen, even when the ZIP
    // has only five characters.
    run.Line(CityPart(r.Field(col::CITY), r.Field(col::STATE)) + " " + ListingZip(r.Field(col::ZIP)), 1);
  }
  if (form.Yes(opt::CERTBY)) run.Line("CERTIFIED BY: " + r.Field(col::CERTBY), 1);
  if (form.Yes(opt::COMMENTS)) {
    run.Line("    COMMENTS: " + r.Field(col::COMMENT1));
    run.Line("            : " + r.Field(col::COMMENT2));
    run.Line("            : " + r.Field(col::COMMENT3), 1);
  }
}

}  // namespace

// Builds the definition: the REPORT9 form, with its first and last fields both looked up in the
// technician table and the three options defaulting to N. The CSV columns cover every field the
// printed lines use.
ReportDefinition TechnicianListing() {
  ReportDefinition d;
  d.form = opt::kFormName;
  d.width = 80;
  d.title = "Technician Listing";
  d.labels = {{opt::FIRST, 9, 7, 27}, {opt::LAST, 11, 10, 27}};
  d.lookups = {{opt::FIRST, kTechnicians}, {opt::LAST, kTechnicians}};
  d.defaults = {{opt::ADDRESS, "N"}, {opt::CERTBY, "N"}, {opt::COMMENTS, "N"}};
  d.destination_field = opt::OUTPUT;
  d.headings = " TECHNICIAN                              TYPE     SSN            PHONE";
  d.csv_columns = {{"name", col::NAME},           {"type", col::CERTTYPE},      {"ssn", col::SSN},
                   {"phone", col::PHONE},         {"address_1", col::ADDRESS1}, {"address_2", col::ADDRESS2},
                   {"city", col::CITY},           {"state", col::STATE},        {"zip", col::ZIP},
                   {"certified_by", col::CERTBY}, {"comment_1", col::COMMENT1}, {"comment_2", col::COMMENT2},
                   {"comment_3", col::COMMENT3}};
  // Refuses the report when the technician table has no record; an empty string lets it run.
  d.check = [](ReportForm&) { return EmptyTableRefusal(kTechnicians, "No technicians on file"); };
  d.body = [](ReportForm& form, ReportRun& run) {
    // Both ends of the range are compared upper-cased, so letter case in the typed names does not
    // change which technicians are listed.
    ForEachInRange(form, kTechnicians, opt::FIRST, opt::LAST, RangeEnd::kUpperCase, run, [&](const TableCursor& r) {
      WriteTechnician(form, r, run);
      // Besides the printed block, the same cursor goes to run.Row, and the item is counted.
      run.Row(r);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace kelvo
