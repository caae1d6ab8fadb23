// The job usage report: usage records in date order, filtered by a range
// of refrigerant types, a customer and a technician.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "data_screens/report/table_cursor.h"
#include "datastore/catalogue.h"
#include "reports/transaction_dates.h"
#include "reports/transaction_reports.h"

namespace kelvo {
namespace {

// Selection form REPORT4.
constexpr int kFromDate = 1, kToDate = 2, kFirstType = 3, kLastType = 4, kCustomerField = 5, kTechnicianField = 6,
              kDestination = 7;
// Job usage table.
constexpr int kInvoice = 1, kDate = 2, kTechnician = 3, kCustomer = 4, kType = 11, kReclaimed = 12, kExpended = 13,
              kNet = 14;

// The selection of the form, read once per run; an empty text is no limit.
struct UsageFilter {
  std::string first, last, customer, technician;

  explicit UsageFilter(const ReportForm& form) {
    if (!form.Blank(kFirstType)) first = form.Text(kFirstType);
    if (!form.Blank(kLastType)) last = form.Text(kLastType);
    if (!form.Blank(kCustomerField)) customer = UpperCase(form.Text(kCustomerField));
    if (!form.Blank(kTechnicianField)) technician = UpperCase(form.Text(kTechnicianField));
  }
  bool Passes(const TableCursor& r) const {
    if (!first.empty() || !last.empty()) {
      std::string type = r.Field(kType);
      if (!first.empty() && type < first) return false;
      if (!last.empty() && type > last) return false;
    }
    if (!customer.empty() && customer != UpperCase(r.Field(kCustomer))) return false;
    if (!technician.empty() && technician != UpperCase(r.Field(kTechnician))) return false;
    return true;
  }
};

std::string DetailLine(const TableCursor& r) {
  return Column(RecordDateText(r.Field(kDate)), 10) + "  " + Column(r.Field(kInvoice), 12) + "  " +
         Column(r.Field(kType), 24) + "  " + Column(r.Field(kCustomer), 24) + "  " + Column(r.Field(kTechnician), 20) +
         "  " + Column(r.Field(kReclaimed), 8) + "  " + Column(r.Field(kExpended), 8) + "  " +
         Column(r.Field(kNet), 12);
}

}  // namespace

ReportDefinition JobUsageReport() {
  ReportDefinition d;
  d.form = "REPORT4";
  d.width = 132;
  d.title = "Job Usage Report";
  d.labels = {
      {kFirstType, 13, 5, 26}, {kLastType, 15, 7, 26}, {kCustomerField, 17, 10, 26}, {kTechnicianField, 19, 8, 26}};
  d.lookups = {{kFirstType, kRefrigerants},
               {kLastType, kRefrigerants},
               {kCustomerField, kCustomers},
               {kTechnicianField, kTechnicians}};
  d.destination_field = kDestination;
  d.index_orders = {{kJobUsage, 4}};
  d.headings = "   DATE   " + std::string("  ") + " INVOICE #  " + "  " + Column(" REFRIGERANT", 24) + "  " +
               Column(" CUSTOMER", 24) + "  " + Column(" TECHNICIAN", 20) + "  " + " RECLAIM" + "  " + "EXPENDED" +
               "  " + "    BALANCE ";
  d.check = [](ReportForm&) { return EmptyTableRefusal(kJobUsage, "No usage records on file"); };
  d.body = [](ReportForm& form, ReportRun& run) {
    const UsageFilter filter(form);
    ForEachInDateRange(form, kJobUsage, kDate, kFromDate, kToDate, run, [&](const TableCursor& r) {
      if (!filter.Passes(r)) return;
      run.Line(DetailLine(r));
      run.CountItem();
    });
  };
  return d;
}

}  // namespace kelvo
