// The acquisition screen (table 2, form "AQUISIT") and its twin, the
// disposal screen (table 3, form "DISPOSAL"): one record per refrigerant
// type per vendor invoice, moving the refrigerant's level by the amount.
#pragma once

#include "data_screens/maintenance/maintenance.h"
#include "inventory/transaction_screen.h"

namespace kelvo {

// Main menu item 3. Returns 0 when the user leaves, -1 after a data error.
int RunAcquisitions();

// The screen of refrigerant moved under a vendor's invoice, on the table
// of `kind` with the form `form_name`: what acquisitions and disposals
// share.
TransactionScreen VendorInvoiceScreen(const TransactionKind& kind, std::string form_name, ModuleMemory& memory);

}  // namespace kelvo
