#include "inventory/disposals.h"

#include "data_screens/maintenance/session.h"
#include "inventory/acquisitions.h"

namespace kelvo {
namespace {}  // namespace

// The acquisition screen on the disposal table; the disposal kind takes
// the amount off the level.
int RunDisposals() {
  static const TransactionScreen screen =
      VendorInvoiceScreen(kDisposalKind, "DISPOSAL", ScreenMemory(ScreenId::kDisposals));
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
