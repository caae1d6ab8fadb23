/*
 * Holds the table of reports the command line can run and looks names up in it. The table is built
 * once, on the first call to `ReportNames`. Each entry pairs a function that gives the report's
 * definition with options that name fields of that report's selection form. Small helpers build
 * the options several reports share, so that each use has the same name, kind and placeholder.
 * `FindReport` searches the table for an exact name.
 */
#include "cli/report_names.h"

#include <algorithm>

#include "fields/form_fields.h"
#include "reports/reference_reports.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"

namespace kelvo::cli {
namespace {

constexpr OptionKind kText = OptionKind::kText, kDate = OptionKind::kDate, kSwitch = OptionKind::kSwitch;

// Options several reports share.
ReportOption From(int field) { return {"--from", field, kDate, "DATE", "first date to list (blank: the earliest)"}; }
ReportOption To(int field) { return {"--to", field, kDate, "DATE", "last date to list (blank: the latest)"}; }
// `what` becomes the placeholder in the usage text, so First(r1::FIRSTTYP, "TYPE") is listed as
// "--first TYPE".
ReportOption First(int field, std::string_view what) { return {"--first", field, kText, what, "first of the range"}; }
ReportOption Last(int field, std::string_view what) { return {"--last", field, kText, what, "last of the range"}; }
// The count is taken as text; the 1-to-99 range in its help is not checked here, and the value
// goes through the form's `Put` like any other text.
ReportOption Count(int field) { return {"--count", field, kText, "N", "labels for each record, 1 to 99 (default 1)"}; }

// The entries' order is the order in which the usage text lists the reports.
std::vector<ReportName> MakeNames() {
  namespace r1 = fields::REPORT1;
  namespace r2 = fields::REPORT2;
  namespace r4 = fields::REPORT4;
  namespace r5 = fields::REPORT5;
  namespace r6 = fields::REPORT6;
  namespace r7 = fields::REPORT7;
  namespace r8 = fields::REPORT8;
  namespace r9 = fields::REPORT9;
  namespace r10 = fields::REPORT10;
  namespace r11 = fields::REPORT11;
  namespace r12 = fields::REPORT12;
  namespace r13 = fields::REPORT13;
  // A name used in several entries must keep the same kind in each, because the report command's
  // merged option list keeps only the first occurrence. For example, audit-trail's own "--from" is
  // still a date that takes a value, and "--vendor-details", "--comments" and "--address" are
  // switches wherever they appear.
  return {
      {"inventory",
       InventoryReport,
       "refrigerant types with their current levels",
       {First(r1::FIRSTTYP, "TYPE"),
        Last(r1::LASTTYP, "TYPE"),
        {"--storage", r1::STORAGE, kSwitch, "", "print the storage lines"},
        {"--comments", r1::COMMENTS, kSwitch, "", "print the comment lines"},
        {"--vendor-details", r1::VENDOR, kSwitch, "", "print the vendor line"}}},
      {"audit-trail",
       AuditTrailReport,
       "one refrigerant's level from a physical inventory on, with a running balance",
       {{"--type", r2::TYPE, kText, "TYPE", "the refrigerant type (required; completed to the nearest on file)"},
        {"--from", r2::FROMDATE, kDate, "DATE", "start at the first inventory on or after this date"},
        To(r2::TODATE)}},
      {"job-usage",
       JobUsageReport,
       "job usage records in date order",
       {From(r4::FROMDATE),
        To(r4::TODATE),
        First(r4::FIRSTTYP, "TYPE"),
        Last(r4::LASTTYP, "TYPE"),
        {"--customer", r4::CUSTOMER, kText, "NAME", "only this customer"},
        {"--technician", r4::TECH, kText, "NAME", "only this technician"}}},
      {"acquisitions",
       AcquisitionReport,
       "acquisitions in date order",
       {From(r5::FROMDATE),
        To(r5::TODATE),
        {"--type", r5::TYPE, kText, "TYPE", "only this refrigerant type"},
        {"--vendor", r5::VENDOR, kText, "NAME", "only this vendor"},
        {"--vendor-details", r5::DETAILS, kSwitch, "", "print the vendor's address and telephone"},
        {"--comments", r5::COMMENTS, kSwitch, "", "print the comments"}}},
      {"disposals",
       DisposalReport,
       "disposals in date order",
       {From(r6::FROMDATE),
        To(r6::TODATE),
        {"--type", r6::TYPE, kText, "TYPE", "only this refrigerant type"},
        {"--vendor", r6::VENDOR, kText, "NAME", "only this vendor"},
        {"--vendor-details", r6::DETAILS, kSwitch, "", "print the vendor's address and telephone"},
        {"--comments", r6::COMMENTS, kSwitch, "", "print the comments"}}},
      {"vendors",
       VendorListing,
       "vendor listing",
       {First(r7::FIRST, "NAME"),
        Last(r7::LAST, "NAME"),
        {"--contacts", r7::CONTACTS, kSwitch, "", "print the contacts"},
        {"--products", r7::PRODUCTS, kSwitch, "", "print the products"}}},
      {"customers",
       CustomerListing,
       "customer listing",
       {First(r8::FIRST, "NAME"),
        Last(r8::LAST, "NAME"),
        {"--contact", r8::CONTACT, kSwitch, "", "print the contact"},
        {"--equipment", r8::EQUIP, kSwitch, "", "print the equipment lines"}}},
      {"technicians",
       TechnicianListing,
       "technician listing",
       {First(r9::FIRST, "NAME"),
        Last(r9::LAST, "NAME"),
        {"--address", r9::ADDRESS, kSwitch, "", "print the address"},
        {"--certified-by", r9::CERTBY, kSwitch, "", "print who certified the technician"},
        {"--comments", r9::COMMENTS, kSwitch, "", "print the comments"}}},
      {"equipment",
       EquipmentListing,
       "recovery equipment listing (132 columns)",
       {First(r13::FIRST, "ID"),
        Last(r13::LAST, "ID"),
        {"--address", r13::ADDRESS, kSwitch, "", "print the address"},
        {"--certified-by", r13::CERTBY, kSwitch, "", "print who certified the equipment"}}},
      {"inventory-labels",
       InventoryLabels,
       "container labels for a range of refrigerant types",
       {First(r10::FIRST, "TYPE"), Last(r10::LAST, "TYPE"), Count(r10::COUNT)}},
      {"vendor-labels",
       VendorShippingLabels,
       "vendor shipping labels",
       {First(r11::FIRST, "NAME"), Last(r11::LAST, "NAME"), Count(r11::COUNT)}},
      {"customer-labels",
       CustomerMailingLabels,
       "customer mailing labels",
       {First(r12::FIRST, "NAME"), Last(r12::LAST, "NAME"), Count(r12::COUNT)}},
  };
}

}  // namespace

const std::vector<ReportName>& ReportNames() {
  // A function-local static, initialised once even with several threads; the references and
  // pointers handed out stay valid because the vector is never changed.
  static const std::vector<ReportName> names = MakeNames();
  return names;
}

const ReportName* FindReport(std::string_view name) {
  const auto& names = ReportNames();
  // The match is exact and case-sensitive, with a linear search over the dozen entries.
  auto it = std::find_if(names.begin(), names.end(), [&](const ReportName& r) { return r.name == name; });
  return it == names.end() ? nullptr : &*it;
}

}  // namespace kelvo::cli
