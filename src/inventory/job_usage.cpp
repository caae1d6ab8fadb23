#include "inventory/job_usage.h"

#include "datastore/catalogue.h"
#include "inventory/transaction_screen.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

// Fields of the usage form.
constexpr int kInvoiceField = 1;
constexpr int kDateField = 2;
constexpr int kTechnicianField = 3;
constexpr int kCustomerField = 4;
constexpr int kTypeField = 11;
constexpr int kCustomerCopies = 7;  // name, address lines, city, state, postal code, telephone

constexpr Label kInvoiceLabel{4, 10, 20};
constexpr Label kTechnicianLabel{6, 9, 20};
constexpr Label kCustomerLabel{8, 6, 20};
constexpr Label kTypeLabel{17, 3, 20};

ModuleMemory g_memory;

TransactionScreen Describe() {
  TransactionScreen s;
  s.kind = &kJobUsageKind;
  s.form_name = "USAGE";
  s.memory = &g_memory;
  s.duplicate_message = MessageText(msg::kAlreadyListed);
  s.invoice_field = kInvoiceField;
  // No quantity is required: a job may record only a visit.
  s.required = {{kDateField, "You must enter a date"}, {kTypeField, "You must enter a refrigerant type"}};
  s.related = RelatedCopy{kCustomers, kCustomerField, kCustomerField, kCustomerCopies};
  s.invoice_copies = {kDateField, 3, 4, 5, 6, 7, 8, 9, 10};
  s.after_invoice_copy = kTypeField;
  const std::vector<int> search_fields = {kInvoiceField, kTechnicianField, kCustomerField, kTypeField};
  s.orders = {
      {SearchOrder{1, kInvoiceField, search_fields, kInvoiceField, {kJobUsage, 1}}, kInvoiceLabel},
      {SearchOrder{2, kCustomerField, search_fields, kCustomerField, {kCustomers, 1}}, kCustomerLabel},
      {SearchOrder{3, kTypeField, search_fields, kTypeField, {kRefrigerants, 1}}, kTypeLabel},
  };
  s.lists = {{kTechnicianField, kTechnicians, kTechnicianLabel},
             {kCustomerField, kCustomers, kCustomerLabel},
             {kTypeField, kRefrigerants, kTypeLabel}};
  return s;
}

}  // namespace

void ForgetJobUsageScreen() { g_memory = ModuleMemory{}; }

int RunJobUsage() {
  static const TransactionScreen screen = Describe();
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
