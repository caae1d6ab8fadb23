/*
 * Builds the transaction-screen description that the acquisition and disposal screens share, and
 * runs the acquisition screen with it. VendorInvoiceScreen fills a TransactionScreen with the
 * required fields, the vendor copy, the fields copied from an invoice, three search orders and two
 * pick lists. RunAcquisitions builds it once and hands it to RunTransactionScreen.
 */
#include "inventory/acquisitions.h"

#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// The acquisition and disposal forms share their fields.
namespace f = fields::AQUISIT;
// Disposals use these AQUISIT field numbers, so this check stops the build if the two forms' PHONE
// fields ever differ.
static_assert(f::PHONE == fields::DISPOSAL::PHONE);
// The vendor's name, address lines, city, state, postal code and telephone.
constexpr int kVendorCopies = f::PHONE - f::VENDOR + 1;

// Labels of the invoice, type and vendor fields.
constexpr Label kInvoiceLabel{4, 11, 21};
constexpr Label kTypeLabel{6, 4, 21};
constexpr Label kVendorLabel{10, 6, 21};

}  // namespace

TransactionScreen VendorInvoiceScreen(const TransactionKind& kind, std::string form_name, ModuleMemory& memory) {
  TransactionScreen s;
  s.kind = &kind;
  s.form_name = std::move(form_name);
  s.memory = &memory;
  s.duplicate_message = MessageText(msg::kAlreadyListed);
  s.invoice_field = f::INVOICE;
  s.required = {{f::DATE, "You must enter a date"},
                {f::TYPE, "You must enter a refrigerant type"},
                {f::AMOUNT, "You must enter an amount"}};
  // kVendorCopies consecutive fields, starting at VENDOR, are taken from the vendor record.
  s.related = RelatedCopy{kVendors, f::VENDOR, f::VENDOR, kVendorCopies};
  s.invoice_copies = {f::DATE, f::VENDOR, f::ADDRESS1, f::ADDRESS2, f::CITY, f::STATE, f::ZIP, f::PHONE};
  s.after_invoice_copy = f::TYPE;
  // All three orders search the same three fields; the invoice order picks from the kind's own
  // table, the others from the refrigerant and vendor tables.
  s.orders = {
      SearchOrder{1, f::INVOICE, {f::INVOICE, f::TYPE, f::VENDOR}, f::INVOICE, {kind.table, 1}, kInvoiceLabel},
      SearchOrder{2, f::TYPE, {f::INVOICE, f::TYPE, f::VENDOR}, f::TYPE, {kRefrigerants, 1}, kTypeLabel},
      SearchOrder{3, f::VENDOR, {f::INVOICE, f::TYPE, f::VENDOR}, f::VENDOR, {kVendors, 1}, kVendorLabel},
  };
  s.lists = {{f::TYPE, kRefrigerants, kTypeLabel}, {f::VENDOR, kVendors, kVendorLabel}};
  return s;
}

int RunAcquisitions() {
  // Built on the first call only; later calls reuse the same description and screen memory.
  static const TransactionScreen screen =
      VendorInvoiceScreen(kAcquisitionKind, "AQUISIT", ScreenMemory(ScreenId::kAcquisitions));
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
