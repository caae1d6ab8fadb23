// The technician listing: name, type, social security number and
// telephone of a range of technicians, with address, certifier and
// comments on request.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"
#include "reports/transaction_dates.h"

namespace kelvo {
namespace {

// Selection form REPORT9.
constexpr int kFirst = 1, kLast = 2, kAddressOption = 3, kCertifiedOption = 4, kCommentOption = 5, kDestination = 6;
// Technician table.
constexpr int kName = 1, kCertifiedBy = 2, kType = 3, kSsn = 4, kAddress1 = 5, kAddress2 = 6, kCity = 7, kState = 8,
              kZip = 9, kPhone = 10, kComment1 = 11, kComment2 = 12, kComment3 = 13;

std::string SsnText(std::string_view stored) {
  std::string s = PadRight(stored, 9);
  return s.substr(0, 3) + "-" + s.substr(3, 2) + "-" + s.substr(5, 4);
}

void WriteTechnician(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  run.Line(r.Field(kName) + "  " + r.Field(kType) + "    " + SsnText(r.Field(kSsn)) + "  " +
           PhoneText(r.Field(kPhone)));
  if (form.Yes(kAddressOption)) {
    run.Line(r.Field(kAddress1));
    if (!IsBlank(r.Field(kAddress2))) run.Line(r.Field(kAddress2));
    run.Line(CityPart(r.Field(kCity), r.Field(kState)) + " " + ListingZip(r.Field(kZip)), 1);
  }
  if (form.Yes(kCertifiedOption)) run.Line("CERTIFIED BY: " + r.Field(kCertifiedBy), 1);
  if (form.Yes(kCommentOption)) {
    run.Line("    COMMENTS: " + r.Field(kComment1));
    run.Line("            : " + r.Field(kComment2));
    run.Line("            : " + r.Field(kComment3), 1);
  }
}

}  // namespace

ReportDefinition TechnicianListing() {
  ReportDefinition d;
  d.form = "REPORT9";
  d.width = 80;
  d.title = "Technician Listing";
  d.labels = {{kFirst, 9, 7, 27}, {kLast, 11, 10, 27}};
  d.lookups = {{kFirst, kTechnicians}, {kLast, kTechnicians}};
  d.defaults = {{kAddressOption, "N"}, {kCertifiedOption, "N"}, {kCommentOption, "N"}};
  d.destination_field = kDestination;
  d.headings = " TECHNICIAN                              TYPE     SSN            PHONE";
  d.check = [](ReportForm&) { return EmptyTableRefusal(kTechnicians, "No technicians on file"); };
  d.body = [](ReportForm& form, ReportRun& run) {
    ForEachInRange(form, kTechnicians, kFirst, kLast, RangeEnd::kUpperCase, run, [&](const TableCursor& r) {
      WriteTechnician(form, r, run);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace kelvo
