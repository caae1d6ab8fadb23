#include "inventory/disposals.h"

#include "inventory/acquisitions.h"

namespace kelvo {
namespace {

ModuleMemory g_memory;

}  // namespace

void ForgetDisposalScreen() { g_memory = ModuleMemory{}; }

// The acquisition screen on the disposal table; the disposal kind takes
// the amount off the level.
int RunDisposals() {
  static const TransactionScreen screen = VendorInvoiceScreen(kDisposalKind, "DISPOSAL", g_memory);
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
