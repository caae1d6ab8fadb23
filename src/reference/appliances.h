// The appliance register (KVAPPL, form "APPLIANC"): one record per
// independent refrigerant circuit of a customer, with the facts the
// leak-repair rules need (refrigerant, category, full charge, leak-rate
// method). A changed full charge is kept as a revision (KVCHGREV) in the
// same save; a renamed appliance takes its service events and revisions
// along.
#pragma once

#include "datastore/copy_cascade.h"

namespace kelvo {

// Main menu item 13. Returns 0 when the user leaves, -1 after a data error.
int RunAppliances();

// The service events and charge revisions that name an appliance.
const CopyCascade& ApplianceCopies();

}  // namespace kelvo
