// The label reports: nine-line inventory labels for refrigerant
// containers, vendor shipping labels and customer mailing labels, each
// written as many times per record as the form asks. Labels have no page
// header, headings, paging or closing line.
#include <algorithm>

#include "core/text.h"
#include "data_screens/report/report_settings.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "formdata/number_text.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"
#include "reports/transaction_dates.h"

namespace kelvo {
namespace {

// The three label reports share their options; refrigerant labels read
// the refrigerant table, customer and vendor labels the name and address
// columns the two tables share.
namespace opt = fields::REPORT10;
static_assert(opt::OUTPUT == fields::REPORT11::OUTPUT && opt::OUTPUT == fields::REPORT12::OUTPUT);
namespace refrigerant = fields::KELVO;
namespace party = fields::CUSTOMER;
static_assert(party::ZIP == fields::VENDOR::ZIP && party::NAME == fields::VENDOR::NAME);

// Selection forms REPORT10 to REPORT12.
constexpr int kMaxLabels = 99;
// Refrigerant table.
// Vendor and customer tables share the address fields.

constexpr std::string_view kNewLine = "\r\n";

// Labels per record: blank means one; the form keeps the count within
// 1 to 99, and so does this, whatever the field holds.
int LabelCount(const ReportForm& form) {
  if (form.Blank(opt::COUNT)) return 1;
  return std::clamp(static_cast<int>(LeadingNumber(form.Trimmed(opt::COUNT))), 1, kMaxLabels);
}

std::string LabelText(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(kNewLine);
  return text;
}

std::string InventoryLabel(const TableCursor& r) {
  return LabelText({"", "OWNER: " + CurrentReportSettings().company, "", "TYPE: " + r.Field(refrigerant::TYPE), "",
                    "CHEM NAME: " + r.Field(refrigerant::CHEMNAME), "",
                    "CLASS: " + r.Field(refrigerant::REFCLASS) + "   GROUP: " + r.Field(refrigerant::REFGROUP), ""});
}

// An address label: `top` empty lines, the address, `bottom` empty lines,
// and one more when the second address line is blank, nine lines in all.
std::string AddressLabel(const TableCursor& r, int top, int bottom) {
  std::vector<std::string> lines(static_cast<std::size_t>(top));
  lines.push_back(r.Field(party::NAME));
  lines.push_back(r.Field(party::ADDRESS1));
  const bool two_lines = !IsBlank(r.Field(party::ADDRESS2));
  if (two_lines) lines.push_back(r.Field(party::ADDRESS2));
  lines.push_back(CityPart(r.Field(party::CITY), r.Field(party::STATE)));
  lines.push_back(std::string(20, ' ') + LabelZip(r.Field(party::ZIP)));
  lines.resize(lines.size() + static_cast<std::size_t>(bottom + (two_lines ? 0 : 1)));
  return LabelText(lines);
}

struct Labels {
  int table;
  std::string_view form;
  FieldLabel first_label, last_label;
  RangeEnd end;
  PrintString print_string;
  const char* empty_message;  // nullptr: an empty table prints nothing
  std::string (*label)(const TableCursor&);
  std::vector<CsvColumn> csv_columns;
};

ReportDefinition LabelReport(const Labels& l) {
  ReportDefinition d;
  d.form = l.form;
  d.width = 80;
  d.paged = false;
  d.print_string = l.print_string;
  d.labels = {l.first_label, l.last_label};
  d.lookups = {{opt::FIRST, l.table}, {opt::LAST, l.table}};
  d.defaults = {{opt::COUNT, "1"}};
  d.destination_field = opt::OUTPUT;
  d.csv_columns = l.csv_columns;
  int table = l.table;
  if (l.empty_message) {
    std::string empty = l.empty_message;
    d.check = [table, empty](ReportForm&) { return EmptyTableRefusal(table, empty); };
  }
  auto label = l.label;
  RangeEnd end = l.end;
  d.body = [table, label, end](ReportForm& form, ReportRun& run) {
    const int count = LabelCount(form);
    ForEachInRange(form, table, opt::FIRST, opt::LAST, end, run, [&](const TableCursor& r) {
      const std::string text = label(r);
      for (int i = 0; i < count && run.Active(); ++i) {
        run.Raw(text);
        run.Row(r);  // one row per label
      }
      run.CountItem();
    });
  };
  return d;
}

std::string ShippingLabel(const TableCursor& r) { return AddressLabel(r, 3, 1); }
std::string MailingLabel(const TableCursor& r) { return AddressLabel(r, 2, 2); }

}  // namespace

ReportDefinition InventoryLabels() {
  ReportDefinition d = LabelReport({kRefrigerants,
                                    fields::REPORT10::kFormName,
                                    {opt::FIRST, 10, 5, 28},
                                    {opt::LAST, 12, 7, 28},
                                    RangeEnd::kExact,
                                    PrintString::kCondensed,
                                    nullptr,
                                    InventoryLabel,
                                    {{"type", refrigerant::TYPE},
                                     {"chemical_name", refrigerant::CHEMNAME},
                                     {"class", refrigerant::REFCLASS},
                                     {"group", refrigerant::REFGROUP}}});
  d.defaults = {{opt::COUNT, "1 "}};
  return d;
}

ReportDefinition VendorShippingLabels() {
  return LabelReport({kVendors,
                      fields::REPORT11::kFormName,
                      {opt::FIRST, 10, 14, 27},
                      {opt::LAST, 12, 16, 27},
                      RangeEnd::kUpperCase,
                      PrintString::kNormal,
                      "No vendors on file",
                      ShippingLabel,
                      {{"name", party::NAME},
                       {"address_1", party::ADDRESS1},
                       {"address_2", party::ADDRESS2},
                       {"city", party::CITY},
                       {"state", party::STATE},
                       {"zip", party::ZIP}}});
}

ReportDefinition CustomerMailingLabels() {
  return LabelReport({kCustomers,
                      fields::REPORT12::kFormName,
                      {opt::FIRST, 10, 12, 27},
                      {opt::LAST, 12, 14, 27},
                      RangeEnd::kUpperCase,
                      PrintString::kNormal,
                      "No customers on file",
                      MailingLabel,
                      {{"name", party::NAME},
                       {"address_1", party::ADDRESS1},
                       {"address_2", party::ADDRESS2},
                       {"city", party::CITY},
                       {"state", party::STATE},
                       {"zip", party::ZIP}}});
}

}  // namespace kelvo
