#include "inventory/acquisitions.h"

#include "datastore/catalogue.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// Fields of the acquisition and disposal forms.
constexpr int kInvoiceField = 1;
constexpr int kDateField = 2;
constexpr int kTypeField = 3;
constexpr int kAmountField = 4;
constexpr int kVendorField = 5;
constexpr int kVendorCopies = 7;  // name, address lines, city, state, postal code, telephone

// Labels of the invoice, type and vendor fields.
constexpr Label kInvoiceLabel{4, 11, 21};
constexpr Label kTypeLabel{6, 4, 21};
constexpr Label kVendorLabel{10, 6, 21};

ModuleMemory g_memory;

}  // namespace

TransactionScreen VendorInvoiceScreen(const TransactionKind& kind, std::string form_name, ModuleMemory& memory) {
  TransactionScreen s;
  s.kind = &kind;
  s.form_name = std::move(form_name);
  s.memory = &memory;
  s.duplicate_message = MessageText(msg::kAlreadyListed);
  s.invoice_field = kInvoiceField;
  s.required = {{kDateField, "You must enter a date"},
                {kTypeField, "You must enter a refrigerant type"},
                {kAmountField, "You must enter an amount"}};
  s.related = RelatedCopy{kVendors, kVendorField, kVendorField, kVendorCopies};
  s.invoice_copies = {kDateField, 5, 6, 7, 8, 9, 10, 11};
  s.after_invoice_copy = kTypeField;
  s.orders = {
      {SearchOrder{1, kInvoiceField, {kInvoiceField, kTypeField, kVendorField}, kInvoiceField, {kind.table, 1}},
       kInvoiceLabel},
      {SearchOrder{2, kTypeField, {kInvoiceField, kTypeField, kVendorField}, kTypeField, {kRefrigerants, 1}},
       kTypeLabel},
      {SearchOrder{3, kVendorField, {kInvoiceField, kTypeField, kVendorField}, kVendorField, {kVendors, 1}},
       kVendorLabel},
  };
  s.lists = {{kTypeField, kRefrigerants, kTypeLabel}, {kVendorField, kVendors, kVendorLabel}};
  return s;
}

void ForgetAcquisitionScreen() { g_memory = ModuleMemory{}; }

int RunAcquisitions() {
  static const TransactionScreen screen = VendorInvoiceScreen(kAcquisitionKind, "AQUISIT", g_memory);
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
