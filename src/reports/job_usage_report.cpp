// The job usage report: usage records in date order, filtered by a range
// of refrigerant types, a customer and a technician.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "reports/transaction_dates.h"
#include "reports/transaction_reports.h"

namespace kelvo {
namespace {

// The report's options and the job usage table's columns.
namespace opt = fields::REPORT4;
namespace col = fields::USAGE;

// Selection form REPORT4.
// Job usage table.

// The selection of the form, read once per run; an empty text is no limit.
struct UsageFilter {
  std::string first, last, customer, technician;

  explicit UsageFilter(const ReportForm& form) {
    if (!form.Blank(opt::FIRSTTYP)) first = form.Text(opt::FIRSTTYP);
    if (!form.Blank(opt::LASTTYP)) last = form.Text(opt::LASTTYP);
    // Customer and technician are upper-cased here, and Passes upper-cases the record's fields
    // too, so both match regardless of case. Types are compared as stored.
    if (!form.Blank(opt::CUSTOMER)) customer = UpperCase(form.Text(opt::CUSTOMER));
    if (!form.Blank(opt::TECH)) technician = UpperCase(form.Text(opt::TECH));
  }
  bool Passes(const TableCursor& r) const {
    // Type bounds are inclusive and compared in plain text order. For example, with first "R12"
    // and last "R22", "R134A" passes: "R12" < "R134A" because '2' < '3', and "R134A" < "R22"
    // because '1' < '2'.
    if (!first.empty() || !last.empty()) {
      const std::string_view type = r.View(col::TYPE);
      if (!first.empty() && type < first) return false;
      if (!last.empty() && type > last) return false;
    }
    if (!customer.empty() && customer != UpperCase(r.Field(col::CUSTOMER))) return false;
    if (!technician.empty() && technician != UpperCase(r.Field(col::TECH))) return false;
    return true;
  }
};

// One ReportLine is reused for the whole run. The caller prints the returned text at once, before
// the next record clears the line.
std::string_view DetailLine(const TableCursor& r, ReportLine& line) {
  // The widths (12, 24, 24, 20, 8, 8, 12) with two-blank gaps follow the column headings.
  return line.Clear()
      .RecordDate(r.View(col::DATE))
      .Blanks(2)
      .Col(r.View(col::INVOICE), 12)
      .Blanks(2)
      .Col(r.View(col::TYPE), 24)
      .Blanks(2)
      .Col(r.View(col::CUSTOMER), 24)
      .Blanks(2)
      .Col(r.View(col::TECH), 20)
      .Blanks(2)
      .Col(r.View(col::RECLAIM), 8)
      .Blanks(2)
      .Col(r.View(col::EXPENDED), 8)
      .Blanks(2)
      .Col(r.View(col::NETQTY), 12)
      .Text();
}

}  // namespace

ReportDefinition JobUsageReport() {
  ReportDefinition d;
  d.form = opt::kFormName;
  d.width = 132;
  d.title = "Job Usage Report";
  d.labels = {
      {opt::FIRSTTYP, 13, 5, 26}, {opt::LASTTYP, 15, 7, 26}, {opt::CUSTOMER, 17, 10, 26}, {opt::TECH, 19, 8, 26}};
  d.lookups = {{opt::FIRSTTYP, kRefrigerants},
               {opt::LASTTYP, kRefrigerants},
               {opt::CUSTOMER, kCustomers},
               {opt::TECH, kTechnicians}};
  d.destination_field = opt::OUTPUT;
  d.index_orders = {{kJobUsage, 4}};
  d.headings = "   DATE   " + std::string("  ") + " INVOICE #  " + "  " + Column(" REFRIGERANT", 24) + "  " +
               Column(" CUSTOMER", 24) + "  " + Column(" TECHNICIAN", 20) + "  " + " RECLAIM" + "  " + "EXPENDED" +
               "  " + "    BALANCE ";
  d.csv_columns = {{"date", col::DATE, CsvKind::kDate},
                   {"invoice", col::INVOICE},
                   {"refrigerant", col::TYPE},
                   {"customer", col::CUSTOMER},
                   {"technician", col::TECH},
                   {"reclaimed", col::RECLAIM, CsvKind::kNumber},
                   {"expended", col::EXPENDED, CsvKind::kNumber},
                   {"net", col::NETQTY, CsvKind::kNumber}};
  // The run is refused when the usage table holds no records.
  d.check = [](ReportForm&) { return EmptyTableRefusal(kJobUsage, "No usage records on file"); };
  d.body = [](ReportForm& form, ReportRun& run) {
    // The form is read once per run, so the per-record test only compares strings.
    const UsageFilter filter(form);
    ReportLine line;
    ForEachInDateRange(form, kJobUsage, col::DATE, opt::FROMDATE, opt::TODATE, run, [&](const TableCursor& r) {
      // A rejected record gets no line, no data row and no count. The date range alone is not
      // enough to make a record print.
      if (!filter.Passes(r)) return;
      run.Line(DetailLine(r, line));
      run.Row(r);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace kelvo
