// The vendor and customer listings: name, address and telephones of a
// range of vendors or customers, with their contacts, products or
// equipment on request. Neither has column headings.
#include "core/text.h"
#include "data_screens/report/report_text.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "reports/reference_range.h"
#include "reports/reference_reports.h"
#include "reports/transaction_dates.h"

namespace kelvo {
namespace {

// The vendor and customer listings share their options' places and the
// name and address columns of their tables.
namespace opt = fields::REPORT7;
// Both listings read the output field by REPORT7's name, and this assert holds REPORT8's output
// field to the same place.
static_assert(opt::OUTPUT == fields::REPORT8::OUTPUT);
namespace vendor = fields::VENDOR;
namespace customer = fields::CUSTOMER;
// The customer listing reads the name and address through the vendor names, which relies on the
// two tables sharing these places.
static_assert(vendor::ZIP == customer::ZIP && vendor::NAME == customer::NAME);
// Each listing's two options: contacts and products, or contact and equipment.
constexpr int kOption1 = opt::CONTACTS, kOption2 = opt::PRODUCTS;
// REPORT7's contacts and products options sit where REPORT8 keeps contact and equipment, so one
// pair of names serves both writers.
static_assert(kOption1 == fields::REPORT8::CONTACT && kOption2 == fields::REPORT8::EQUIP);

// Selection forms REPORT7 and REPORT8.
// Vendor and customer tables share the address fields.

// The address block after the first line: line 1, line 2 when not blank,
// then city, state and ZIP followed by an empty line.
void WriteAddress(const TableCursor& r, int margin, std::string_view first_label, ReportRun& run) {
  // The margin must equal the width of first_label so continuation lines start under the first
  // address line. "     ADDRESS: " is 14 wide and " ADDRESS: " is 10.
  const std::string blanks(static_cast<std::size_t>(margin), ' ');
  run.Line(std::string(first_label) + r.Field(vendor::ADDRESS1));
  if (!IsBlank(r.Field(vendor::ADDRESS2))) run.Line(blanks + r.Field(vendor::ADDRESS2));
  run.Line(blanks + CityPart(r.Field(vendor::CITY), r.Field(vendor::STATE)) + " " + ListingZip(r.Field(vendor::ZIP)),
           1);
}

void WriteVendor(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  // " VENDOR NAME: " is 14 wide, the same as the vendor listing's margin and labels.
  run.Line(" VENDOR NAME: " + r.Field(vendor::NAME));
  WriteAddress(r, 14, "     ADDRESS: ", run);
  // No separator is added before "EXT: "; the text follows PhoneText's result directly.
  run.Line("    PHONE #1: " + PhoneText(r.Field(vendor::PHONE1)) + "EXT: " + r.Field(vendor::EXT1));
  run.Line("    PHONE #2: " + PhoneText(r.Field(vendor::PHONE2)) + "EXT: " + r.Field(vendor::EXT2), 1);
  if (form.Yes(kOption1)) {
    run.Line("    CONTACTS: " + r.Field(vendor::CONTACT1));
    // Twelve blanks and ": " make 14 characters, keeping the second contact under the first.
    run.Line("            : " + r.Field(vendor::CONTACT2), 1);
  }
  if (form.Yes(kOption2)) {
    run.Line("    PRODUCTS: " + r.Field(vendor::PRODUCT1));
    run.Line("            : " + r.Field(vendor::PRODUCT2), 1);
  }
}

void WriteCustomer(const ReportForm& form, const TableCursor& r, ReportRun& run) {
  // The customer name is cut to 36 characters before the contract number. "CUSTOMER: " is 10 wide,
  // matching the margin passed to WriteAddress.
  run.Line("CUSTOMER: " + r.Field(vendor::NAME).substr(0, 36) + "  CONTRACT #: " + r.Field(customer::CONTRACT));
  WriteAddress(r, 10, " ADDRESS: ", run);
  run.Line("   PHONE: " + PhoneText(r.Field(customer::PHONE)), 1);
  if (form.Yes(kOption1)) run.Line(" CONTACT: " + r.Field(customer::CONTACT), 1);
  if (form.Yes(kOption2)) {
    run.Line("   EQUIP: " + r.Field(customer::EQUIP1));
    // Eight blanks and ": " make 10 characters, the width of "   EQUIP: ".
    run.Line("        : " + r.Field(customer::EQUIP2));
    run.Line("        : " + r.Field(customer::EQUIP3), 1);
  }
}

struct Party {
  int table;
  std::string_view form;
  const char* title;
  FieldLabel first_label, last_label;
  const char* empty_message;
  // Called once per record in range to print that record's block.
  void (*write)(const ReportForm&, const TableCursor&, ReportRun&);
  std::vector<CsvColumn> csv_columns;
};

ReportDefinition PartyListing(const Party& p) {
  ReportDefinition d;
  d.form = p.form;
  d.width = 80;
  d.title = p.title;
  d.labels = {p.first_label, p.last_label};
  d.lookups = {{opt::FIRST, p.table}, {opt::LAST, p.table}};
  // Both options default to "N", so only the name, address and telephone lines print unless the
  // form asks for more.
  d.defaults = {{kOption1, "N"}, {kOption2, "N"}};
  d.destination_field = opt::OUTPUT;
  d.csv_columns = p.csv_columns;
  int table = p.table;
  // Converting to std::string requires a non-null message, which both callers supply.
  std::string empty = p.empty_message;
  auto write = p.write;
  // The listing is refused when its table is empty.
  d.check = [table, empty](ReportForm&) { return EmptyTableRefusal(table, empty); };
  d.body = [table, write](ReportForm& form, ReportRun& run) {
    // The range from FIRST to LAST is walked with RangeEnd::kUpperCase. Each record is written by
    // the listing's own writer, then given a data row and counted.
    ForEachInRange(form, table, opt::FIRST, opt::LAST, RangeEnd::kUpperCase, run, [&](const TableCursor& r) {
      write(form, r, run);
      run.Row(r);
      run.CountItem();
    });
  };
  return d;
}

}  // namespace

ReportDefinition VendorListing() {
  return PartyListing({kVendors,
                       fields::REPORT7::kFormName,
                       "Vendor Listing",
                       {opt::FIRST, 9, 11, 27},
                       {opt::LAST, 11, 13, 27},
                       "No vendors on file",
                       WriteVendor,
                       {{"name", vendor::NAME},
                        {"address_1", vendor::ADDRESS1},
                        {"address_2", vendor::ADDRESS2},
                        {"city", vendor::CITY},
                        {"state", vendor::STATE},
                        {"zip", vendor::ZIP},
                        {"phone_1", vendor::PHONE1},
                        {"ext_1", vendor::EXT1},
                        {"phone_2", vendor::PHONE2},
                        {"ext_2", vendor::EXT2},
                        {"contact_1", vendor::CONTACT1},
                        {"contact_2", vendor::CONTACT2},
                        {"product_1", vendor::PRODUCT1},
                        {"product_2", vendor::PRODUCT2}}});
}

ReportDefinition CustomerListing() {
  return PartyListing({kCustomers,
                       fields::REPORT8::kFormName,
                       "Customer Listing",
                       {opt::FIRST, 9, 9, 27},
                       {opt::LAST, 11, 11, 27},
                       "No customers on file",
                       WriteCustomer,
                       {{"name", customer::NAME},
                        {"contract", customer::CONTRACT},
                        {"address_1", customer::ADDRESS1},
                        {"address_2", customer::ADDRESS2},
                        {"city", customer::CITY},
                        {"state", customer::STATE},
                        {"zip", customer::ZIP},
                        {"phone", customer::PHONE},
                        {"contact", customer::CONTACT},
                        {"equipment_1", customer::EQUIP1},
                        {"equipment_2", customer::EQUIP2},
                        {"equipment_3", customer::EQUIP3}}});
}

}  // namespace kelvo
