// The acquisition and disposal reports: one design over the two tables of
// the same layout, with optional vendor details and comments.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "reports/transaction_dates.h"
#include "reports/transaction_reports.h"

namespace kelvo {
namespace {

// Selection forms REPORT5 and REPORT6.
constexpr int kFromDate = 1, kToDate = 2, kTypeField = 3, kVendorField = 4, kDetailsOption = 5, kCommentOption = 6,
              kDestination = 7;
// Acquisition and disposal tables.
constexpr int kInvoice = 1, kDate = 2, kType = 3, kAmount = 4, kVendor = 5, kAddress1 = 6, kAddress2 = 7, kCity = 8,
              kState = 9, kZip = 10, kPhone = 11, kComment1 = 12, kComment2 = 13, kComment3 = 14;

struct Movement {
  int table;
  const char* form;
  const char* title;
  int label_first_col;
  const char* empty_message;
};

// The selection of the form, read once per run.
struct MovementFilter {
  std::string type, vendor;  // empty: every one
  bool details, comments;

  explicit MovementFilter(const ReportForm& form)
      : details(form.Yes(kDetailsOption)), comments(form.Yes(kCommentOption)) {
    if (!form.Blank(kTypeField)) type = form.Text(kTypeField);
    if (!form.Blank(kVendorField)) vendor = UpperCase(form.Text(kVendorField));
  }
  bool Passes(const TableCursor& r) const {
    if (!type.empty() && r.Field(kType) != type) return false;
    if (!vendor.empty() && UpperCase(r.Field(kVendor)) != vendor) return false;
    return true;
  }
};

void WriteMovement(const MovementFilter& f, const TableCursor& r, ReportRun& run) {
  run.Line(Column(RecordDateText(r.Field(kDate)), 10) + " " + Column(r.Field(kInvoice), 12) + " " +
           Column(r.Field(kVendor), 24) + " " + Column(r.Field(kType), 20) + " " + Column(r.Field(kAmount), 10));
  const std::string indent(24, ' ');
  if (f.details) {
    run.Line(indent + r.Field(kAddress1));
    if (!IsBlank(r.Field(kAddress2))) run.Line(indent + r.Field(kAddress2));
    run.Line(indent + TrimRight(r.Field(kCity)) + ", " + r.Field(kState) + " " + r.Field(kZip));
    run.Line(indent + PhoneText(r.Field(kPhone)));
    run.Line("");
  }
  if (f.comments) {
    const std::string margin(11, ' ');
    run.Line(" COMMENTS: " + r.Field(kComment1));
    run.Line(margin + r.Field(kComment2));
    run.Line(margin + r.Field(kComment3));
    run.Line("");
  }
}

ReportDefinition MovementReport(const Movement& m) {
  ReportDefinition d;
  d.form = m.form;
  d.width = 80;
  d.title = m.title;
  d.labels = {{kTypeField, 13, m.label_first_col, 27}, {kVendorField, 15, 13, 27}};
  d.lookups = {{kTypeField, kRefrigerants}, {kVendorField, kVendors}};
  d.defaults = {{kDetailsOption, "N"}, {kCommentOption, "N"}};
  d.destination_field = kDestination;
  d.index_orders = {{m.table, 4}};
  d.headings = "   DATE   " + std::string(" ") + " INVOICE #  " + " " + Column(" VENDOR", 24) + " " +
               Column(" REFRIGERANT", 20) + " " + "   AMOUNT ";
  std::string empty = m.empty_message;
  int table = m.table;
  d.check = [table, empty](ReportForm&) { return EmptyTableRefusal(table, empty); };
  d.body = [table](ReportForm& form, ReportRun& run) {
    const MovementFilter filter(form);
    ForEachInDateRange(form, table, kDate, kFromDate, kToDate, run, [&](const TableCursor& r) {
      if (!filter.Passes(r)) return;
      WriteMovement(filter, r, run);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace

ReportDefinition AcquisitionReport() {
  return MovementReport({kAcquisitions, "REPORT5", "Acquisition Report", 8, "No acquisition records on file"});
}

ReportDefinition DisposalReport() {
  return MovementReport({kDisposals, "REPORT6", "Disposal Report", 9, "No disposal records on file"});
}

}  // namespace kelvo
