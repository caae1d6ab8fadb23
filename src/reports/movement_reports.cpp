// The acquisition and disposal reports: one design over the two tables of
// the same layout, with optional vendor details and comments.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "reports/transaction_dates.h"
#include "reports/transaction_reports.h"

namespace kelvo {
namespace {

// The two reports' options and the acquisition and disposal tables'
// columns (each pair shares one layout).
namespace opt = fields::REPORT5;
namespace col = fields::AQUISIT;
// Both reports use REPORT5's option names and the acquisition column names. These asserts stop the
// build if REPORT6's output field or the disposal table's last comment column sits elsewhere.
static_assert(opt::OUTPUT == fields::REPORT6::OUTPUT && col::COMMENT3 == fields::DISPOSAL::COMMENT3);

// Selection forms REPORT5 and REPORT6.
// Acquisition and disposal tables.

struct Movement {
  int table;
  std::string_view form;
  const char* title;
  // The screen column of the type field's label, which is the only label place that differs
  // between the two reports.
  int label_first_col;
  const char* empty_message;
};

// The selection of the form, read once per run.
struct MovementFilter {
  std::string type, vendor;  // empty: every one
  bool details, comments;

  // The yes/no options are read once here, and WriteMovement reads them from the filter rather
  // than the form.
  explicit MovementFilter(const ReportForm& form) : details(form.Yes(opt::DETAILS)), comments(form.Yes(opt::COMMENTS)) {
    if (!form.Blank(opt::TYPE)) type = form.Text(opt::TYPE);
    if (!form.Blank(opt::VENDOR)) vendor = UpperCase(form.Text(opt::VENDOR));
  }
  bool Passes(const TableCursor& r) const {
    // The type must match exactly as stored, while the vendor is compared after upper-casing both
    // sides.
    if (!type.empty() && r.View(col::TYPE) != type) return false;
    if (!vendor.empty() && UpperCase(r.Field(col::VENDOR)) != vendor) return false;
    return true;
  }
};

void WriteMovement(const MovementFilter& f, const TableCursor& r, ReportRun& run, ReportLine& line) {
  // The date, invoice (12), vendor (24), type (20) and amount (10) are joined by single blanks, as
  // in the headings.
  run.Line(line.Clear()
               .RecordDate(r.View(col::DATE))
               .Blanks(1)
               .Col(r.View(col::INVOICE), 12)
               .Blanks(1)
               .Col(r.View(col::VENDOR), 24)
               .Blanks(1)
               .Col(r.View(col::TYPE), 20)
               .Blanks(1)
               .Col(r.View(col::AMOUNT), 10)
               .Text());
  // 24 blanks is the width of the headings' date (10), blank, invoice (12) and blank. Address
  // lines therefore start under the vendor column.
  constexpr int kIndent = 24;
  if (f.details) {
    run.Line(line.Clear().Blanks(kIndent).Put(r.View(col::ADDRESS1)).Text());
    // A blank second address line is left out.
    if (!IsBlank(r.View(col::ADDRESS2))) run.Line(line.Clear().Blanks(kIndent).Put(r.View(col::ADDRESS2)).Text());
    run.Line(line.Clear()
                 .Blanks(kIndent)
                 .PutTrimmed(r.View(col::CITY))
                 .Put(", ")
                 .Put(r.View(col::STATE))
                 .Put(" ")
                 .Put(r.View(col::ZIP))
                 .Text());
    run.Line(line.Clear().Blanks(kIndent).Phone(r.View(col::PHONE)).Text());
    run.Line("");
  }
  if (f.comments) {
    // 11 is the width of " COMMENTS: ", so the second and third comment lines start under the
    // first comment's text.
    constexpr int kMargin = 11;
    run.Line(line.Clear().Put(" COMMENTS: ").Put(r.View(col::COMMENT1)).Text());
    run.Line(line.Clear().Blanks(kMargin).Put(r.View(col::COMMENT2)).Text());
    run.Line(line.Clear().Blanks(kMargin).Put(r.View(col::COMMENT3)).Text());
    run.Line("");
  }
}

ReportDefinition MovementReport(const Movement& m) {
  ReportDefinition d;
  d.form = m.form;
  d.width = 80;
  d.title = m.title;
  d.labels = {{opt::TYPE, 13, m.label_first_col, 27}, {opt::VENDOR, 15, 13, 27}};
  d.lookups = {{opt::TYPE, kRefrigerants}, {opt::VENDOR, kVendors}};
  d.defaults = {{opt::DETAILS, "N"}, {opt::COMMENTS, "N"}};
  d.destination_field = opt::OUTPUT;
  d.index_orders = {{m.table, 4}};
  // Column widths match those of WriteMovement's main line.
  d.headings = "   DATE   " + std::string(" ") + " INVOICE #  " + " " + Column(" VENDOR", 24) + " " +
               Column(" REFRIGERANT", 20) + " " + "   AMOUNT ";
  d.csv_columns = {{"date", col::DATE, CsvKind::kDate},
                   {"invoice", col::INVOICE},
                   {"vendor", col::VENDOR},
                   {"refrigerant", col::TYPE},
                   {"amount", col::AMOUNT, CsvKind::kNumber},
                   {"address_1", col::ADDRESS1},
                   {"address_2", col::ADDRESS2},
                   {"city", col::CITY},
                   {"state", col::STATE},
                   {"zip", col::ZIP},
                   {"phone", col::PHONE},
                   {"comment_1", col::COMMENT1},
                   {"comment_2", col::COMMENT2},
                   {"comment_3", col::COMMENT3}};
  // The message and table are copied into locals so the lambdas own them by value, because m is
  // gone once this returns. For example, AcquisitionReport passes a temporary.
  std::string empty = m.empty_message;
  int table = m.table;
  d.check = [table, empty](ReportForm&) { return EmptyTableRefusal(table, empty); };
  // Records within the form's date range are filtered, then printed, given a data row and counted;
  // rejected records produce nothing.
  d.body = [table](ReportForm& form, ReportRun& run) {
    const MovementFilter filter(form);
    ReportLine line;
    ForEachInDateRange(form, table, col::DATE, opt::FROMDATE, opt::TODATE, run, [&](const TableCursor& r) {
      if (!filter.Passes(r)) return;
      WriteMovement(filter, r, run, line);
      run.Row(r);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace

ReportDefinition AcquisitionReport() {
  return MovementReport(
      {kAcquisitions, fields::REPORT5::kFormName, "Acquisition Report", 8, "No acquisition records on file"});
}

ReportDefinition DisposalReport() {
  return MovementReport({kDisposals, fields::REPORT6::kFormName, "Disposal Report", 9, "No disposal records on file"});
}

}  // namespace kelvo
