/*
 * Builds the report menu: twelve items, each bound through the Run template to one report
 * definition and laid out by RunSubmenu. The selection lives in g_selection across calls, so
 * reopening the menu starts on the report chosen last. ResetReportMenu sets it back to 1.
 */
#include "reports/report_menu.h"

#include <array>

#include "data_screens/report/report_engine.h"
#include "reports/reference_reports.h"
#include "reports/stock_reports.h"
#include "reports/transaction_reports.h"
#include "shell/ui/help_viewer.h"
#include "shell/ui/menu_screen.h"

namespace kelvo {
namespace {

// Each instantiation wraps one report factory as a menu action. The action builds the definition,
// runs it through RunReport and returns 0.
template <ReportDefinition (*kReport)()>
int Run() {
  RunReport(kReport());
  return 0;
}

// Item texts are exactly 23 characters.
constexpr std::array<MenuItem, 12> kReports = {{
    {"Refrigerant Inventories", 12, Run<InventoryReport>},
    {"Refrigerant Audit Trail", 0, Run<AuditTrailReport>},
    {"Job Usage Report       ", 0, Run<JobUsageReport>},
    {"Acquisitions Report    ", 0, Run<AcquisitionReport>},
    {"Disposal Report        ", 0, Run<DisposalReport>},
    {"Vendor Listing         ", 0, Run<VendorListing>},
    {"Customer Listing       ", 0, Run<CustomerListing>},
    {"Technician Listing     ", 0, Run<TechnicianListing>},
    {"Recovery Equip Listing ", 9, Run<EquipmentListing>},
    {"Inventory Labels       ", 10, Run<InventoryLabels>},
    {"Vendor Shipping Labels ", 7, Run<VendorShippingLabels>},
    {"Customer Mailing Labels", 9, Run<CustomerMailingLabels>},
}};

// Settings for RunSubmenu: the items in two columns from row 5, column 11, the instructions from
// row 18, and "Main Menu" as the Esc caption.
constexpr MenuScreen kReportMenu = {
    .title = "Reporting Options Menu",
    .title_col = 29,
    .instructions = {"Select a report by using the arrow keys to highlight your",
                     "choice and pressing ENTER, by pressing the letter in high",
                     "intensity of the report of your choice, or by clicking", "the mouse on a report."},
    .instructions_row = 18,
    .esc_caption = "Main Menu",
    .help_page = help_page::kReportMenu,
    .base_row = 5,
    .base_col = 11,
    .row_gap = 1,
    .columns = 2,
    .column_gap = 8,
    .items = kReports,
};

// The report chosen last, for the whole program run.
int g_selection = 1;

}  // namespace

void RunReportMenu() { RunSubmenu(kReportMenu, g_selection); }

void ResetReportMenu() { g_selection = 1; }

}  // namespace kelvo
