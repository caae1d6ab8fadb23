// The vendor and customer listings: name, address and telephones of a
// range of vendors or customers, with their contacts, products or
// equipment on request. Neither has column headings.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"
#include "reports/transaction_dates.h"

namespace kelvo {
namespace {

// Selection forms REPORT7 and REPORT8.
constexpr int kFirst = 1, kLast = 2, kOption1 = 3, kOption2 = 4, kDestination = 5;
// Vendor and customer tables share the address fields.
constexpr int kName = 1, kAddress1 = 2, kAddress2 = 3, kCity = 4, kState = 5, kZip = 6;
constexpr int kVendorPhone1 = 7, kVendorExt1 = 8, kVendorPhone2 = 9, kVendorExt2 = 10, kContact1 = 11, kContact2 = 12,
              kProduct1 = 13, kProduct2 = 14;
constexpr int kCustomerPhone = 7, kCustomerContact = 8, kContract = 10, kEquip1 = 11, kEquip2 = 12, kEquip3 = 13;

// The address block after the first line: line 1, line 2 when not blank,
// then city, state and ZIP followed by an empty line.
void WriteAddress(const TableCursor& r, int margin, std::string_view first_label, ReportRun& run) {
  const std::string blanks(static_cast<std::size_t>(margin), ' ');
  run.Line(std::string(first_label) + r.Field(kAddress1));
  if (!IsBlank(r.Field(kAddress2))) run.Line(blanks + r.Field(kAddress2));
  run.Line(blanks + CityPart(r.Field(kCity), r.Field(kState)) + " " + ListingZip(r.Field(kZip)), 1);
}

void WriteVendor(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  run.Line(" VENDOR NAME: " + r.Field(kName));
  WriteAddress(r, 14, "     ADDRESS: ", run);
  run.Line("    PHONE #1: " + PhoneText(r.Field(kVendorPhone1)) + "EXT: " + r.Field(kVendorExt1));
  run.Line("    PHONE #2: " + PhoneText(r.Field(kVendorPhone2)) + "EXT: " + r.Field(kVendorExt2), 1);
  if (form.Yes(kOption1)) {
    run.Line("    CONTACTS: " + r.Field(kContact1));
    run.Line("            : " + r.Field(kContact2), 1);
  }
  if (form.Yes(kOption2)) {
    run.Line("    PRODUCTS: " + r.Field(kProduct1));
    run.Line("            : " + r.Field(kProduct2), 1);
  }
}

void WriteCustomer(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  run.Line("CUSTOMER: " + r.Field(kName).substr(0, 36) + "  CONTRACT #: " + r.Field(kContract));
  WriteAddress(r, 10, " ADDRESS: ", run);
  run.Line("   PHONE: " + PhoneText(r.Field(kCustomerPhone)), 1);
  if (form.Yes(kOption1)) run.Line(" CONTACT: " + r.Field(kCustomerContact), 1);
  if (form.Yes(kOption2)) {
    run.Line("   EQUIP: " + r.Field(kEquip1));
    run.Line("        : " + r.Field(kEquip2));
    run.Line("        : " + r.Field(kEquip3), 1);
  }
}

struct Party {
  int table;
  const char* form;
  const char* title;
  FieldLabel first_label, last_label;
  const char* empty_message;
  void (*write)(const ReportForm&, const TableCursor&, ReportRun&);
};

ReportDefinition PartyListing(const Party& p) {
  ReportDefinition d;
  d.form = p.form;
  d.width = 80;
  d.title = p.title;
  d.labels = {p.first_label, p.last_label};
  d.lookups = {{kFirst, p.table}, {kLast, p.table}};
  d.defaults = {{kOption1, "N"}, {kOption2, "N"}};
  d.destination_field = kDestination;
  int table = p.table;
  std::string empty = p.empty_message;
  auto write = p.write;
  d.check = [table, empty](ReportForm&) { return EmptyTableRefusal(table, empty); };
  d.body = [table, write](ReportForm& form, ReportRun& run) {
    ForEachInRange(form, table, kFirst, kLast, RangeEnd::kUpperCase, run, [&](const TableCursor& r) {
      write(form, r, run);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace

ReportDefinition VendorListing() {
  return PartyListing({kVendors,
                       "REPORT7",
                       "Vendor Listing",
                       {kFirst, 9, 11, 27},
                       {kLast, 11, 13, 27},
                       "No vendors on file",
                       WriteVendor});
}

ReportDefinition CustomerListing() {
  return PartyListing({kCustomers,
                       "REPORT8",
                       "Customer Listing",
                       {kFirst, 9, 9, 27},
                       {kLast, 11, 11, 27},
                       "No customers on file",
                       WriteCustomer});
}

}  // namespace kelvo
