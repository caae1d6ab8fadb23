// The refrigerant inventory report: a range of refrigerant types with
// their current levels and, on request, storage, comments and vendor.
#include "core/error_cell.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "reports/refrigerant_completion.h"
#include "reports/stock_reports.h"

namespace kelvo {
namespace {

// Selection form REPORT1.
constexpr int kFirstType = 1, kLastType = 2, kStorageOption = 3, kCommentOption = 4, kVendorOption = 5,
              kDestination = 6;
// Refrigerant table.
constexpr int kType = 1, kChemicalName = 2, kStorage1 = 5, kStorage2 = 6, kStorage3 = 7, kVendor = 8, kVendorPhone = 9,
              kLevel = 10, kComment1 = 11, kComment2 = 12;
constexpr int kTypeColumn = 30;

void WriteRefrigerant(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  const std::string blanks(12, ' ');
  run.Line(Column(r.Field(kType), kTypeColumn) + "  " + Column(r.Field(kChemicalName), 30) + "  " +
           Column(r.Field(kLevel), 15));
  if (form.Yes(kStorageOption)) {
    run.Line("   STORAGE: " + r.Field(kStorage1));
    run.Line(blanks + r.Field(kStorage2));
    run.Line(blanks + r.Field(kStorage3));
    run.Line(blanks);
  }
  if (form.Yes(kCommentOption)) {
    run.Line("  COMMENTS: " + r.Field(kComment1));
    run.Line(blanks + r.Field(kComment2));
    run.Line(blanks);
  }
  if (form.Yes(kVendorOption)) {
    run.Line("    VENDOR: " + r.Field(kVendor) + "  PHONE: " + PhoneText(r.Field(kVendorPhone)));
    run.Line("");
  }
}

void WriteInventory(ReportForm& form, ReportRun& run) {
  TableCursor refrigerants(kRefrigerants, 1);
  if (form.Blank(kFirstType))
    refrigerants.Top();
  else
    refrigerants.SeekWith({{kType, form.Text(kFirstType)}});
  const bool open_ended = form.Blank(kLastType);
  const std::string last = form.Text(kLastType);
  while (refrigerants.Valid() && run.Active()) {
    if (!open_ended && Column(refrigerants.Field(kType), kTypeColumn) > last) break;
    WriteRefrigerant(form, refrigerants, run);
    run.CountItem();
    refrigerants.Next();
    run.Poll();
  }
}

}  // namespace

ReportDefinition InventoryReport() {
  ReportDefinition d;
  d.form = "REPORT1";
  d.width = 80;
  d.title = "Refrigerant Inventory Report";
  d.labels = {{kFirstType, 9, 3, 29}, {kLastType, 11, 5, 29}};
  d.lookups = {{kFirstType, kRefrigerants}, {kLastType, kRefrigerants}};
  d.defaults = {{kStorageOption, "N"}, {kCommentOption, "N"}, {kVendorOption, "N"}};
  d.destination_field = kDestination;
  d.headings = Column("REFRIGERANT", 30) + "  " + Column("CHEMICAL NAME", 30) + "  " + "  CURRENT LEVEL";
  d.prepare = [](ReportForm&) {
    NearestRefrigerantType("");
    return !IsError();
  };
  d.body = WriteInventory;
  return d;
}

}  // namespace kelvo
