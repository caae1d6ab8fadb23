// The refrigerant inventory report: a range of refrigerant types with
// their current levels and, on request, storage, comments and vendor.
#include "core/error_cell.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "reports/refrigerant_completion.h"
#include "reports/stock_reports.h"

namespace kelvo {
namespace {

// The report's options and the refrigerant table's columns.
namespace opt = fields::REPORT1;
namespace col = fields::KELVO;

// Selection form REPORT1.
// Refrigerant table.
constexpr int kTypeColumn = 30;

void WriteRefrigerant(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  // Twelve blanks match the width of each block label ("   STORAGE: ", "  COMMENTS: ", "
  // VENDOR: "). Continuation lines therefore start under the label's text.
  const std::string blanks(12, ' ');
  // The three columns of 30, 30 and 15, with two-blank gaps, match the headings, where "  CURRENT
  // LEVEL" is 15 characters wide.
  run.Line(Column(r.Field(col::TYPE), kTypeColumn) + "  " + Column(r.Field(col::CHEMNAME), 30) + "  " +
           Column(r.Field(col::LEVEL), 15));
  if (form.Yes(opt::STORAGE)) {
    run.Line("   STORAGE: " + r.Field(col::STORAGE1));
    run.Line(blanks + r.Field(col::STORAGE2));
    run.Line(blanks + r.Field(col::STORAGE3));
    // The storage and comments blocks end with a line of twelve blanks, while the vendor block
    // ends with an empty line.
    run.Line(blanks);
  }
  if (form.Yes(opt::COMMENTS)) {
    run.Line("  COMMENTS: " + r.Field(col::COMMENT1));
    run.Line(blanks + r.Field(col::COMMENT2));
    run.Line(blanks);
  }
  if (form.Yes(opt::VENDOR)) {
    run.Line("    VENDOR: " + r.Field(col::VENDOR) + "  PHONE: " + PhoneText(r.Field(col::VENDPHON)));
    run.Line("");
  }
}

void WriteInventory(ReportForm& form, ReportRun& run) {
  TableCursor refrigerants(kRefrigerants, 1);
  // With no first type the walk starts at the table's top; otherwise the cursor is positioned by
  // the type entered.
  if (form.Blank(opt::FIRSTTYP))
    refrigerants.Top();
  else
    refrigerants.SeekWith({{col::TYPE, form.Text(opt::FIRSTTYP)}});
  // A blank last type leaves the range open, so the walk goes on until the table ends.
  const bool open_ended = form.Blank(opt::LASTTYP);
  const std::string last = form.Text(opt::LASTTYP);
  // The loop also ends as soon as the run stops being active, leaving the rest of the table
  // unread.
  while (refrigerants.Valid() && run.Active()) {
    // The record's type is padded to kTypeColumn before it is compared with the entered last type.
    // The walk stops at the first padded type that sorts after it.
    if (!open_ended && Column(refrigerants.Field(col::TYPE), kTypeColumn) > last) break;
    WriteRefrigerant(form, refrigerants, run);
    run.Row(refrigerants);
    run.CountItem();
    refrigerants.Next();
    run.Poll();
  }
}

}  // namespace

ReportDefinition InventoryReport() {
  ReportDefinition d;
  d.form = opt::kFormName;
  d.width = 80;
  d.title = "Refrigerant Inventory Report";
  d.labels = {{opt::FIRSTTYP, 9, 3, 29}, {opt::LASTTYP, 11, 5, 29}};
  d.lookups = {{opt::FIRSTTYP, kRefrigerants}, {opt::LASTTYP, kRefrigerants}};
  d.defaults = {{opt::STORAGE, "N"}, {opt::COMMENTS, "N"}, {opt::VENDOR, "N"}};
  d.destination_field = opt::OUTPUT;
  // Column widths here are the same ones WriteRefrigerant uses, so headings and data line up.
  d.headings = Column("REFRIGERANT", 30) + "  " + Column("CHEMICAL NAME", 30) + "  " + "  CURRENT LEVEL";
  d.prepare = [](ReportForm&) {
    NearestRefrigerantType("");
    return std::string();
  };
  d.csv_columns = {{"type", col::TYPE},
                   {"chemical_name", col::CHEMNAME},
                   {"current_level", col::LEVEL, CsvKind::kNumber},
                   {"storage_1", col::STORAGE1},
                   {"storage_2", col::STORAGE2},
                   {"storage_3", col::STORAGE3},
                   {"comment_1", col::COMMENT1},
                   {"comment_2", col::COMMENT2},
                   {"vendor", col::VENDOR},
                   {"vendor_phone", col::VENDPHON}};
  d.body = WriteInventory;
  return d;
}

}  // namespace kelvo
