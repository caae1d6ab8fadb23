#include "inventory/job_usage.h"

#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "inventory/transaction_screen.h"
#include "inventory/usage_assignment.h"
#include "shell/ui/messages.h"

namespace kelvo {
namespace {

namespace f = fields::USAGE;

// The customer's name, address lines, city, state, postal code and telephone.
constexpr int kCustomerCopies = f::PHONE - f::CUSTOMER + 1;

constexpr Label kInvoiceLabel{4, 10, 20};
constexpr Label kTechnicianLabel{6, 9, 20};
constexpr Label kCustomerLabel{8, 6, 20};
constexpr Label kTypeLabel{17, 3, 20};

TransactionScreen Describe() {
  TransactionScreen s;
  s.kind = &kJobUsageKind;
  s.form_name = "USAGE";
  s.memory = &ScreenMemory(ScreenId::kJobUsage);
  s.duplicate_message = MessageText(msg::kAlreadyListed);
  s.invoice_field = f::INVOICE;
  // No quantity is required: a job may record only a visit.
  s.required = {{f::DATE, "You must enter a date"}, {f::TYPE, "You must enter a refrigerant type"}};
  s.related = RelatedCopy{kCustomers, f::CUSTOMER, f::CUSTOMER, kCustomerCopies};
  s.invoice_copies = {f::DATE, f::TECH, f::CUSTOMER, f::ADDRESS1, f::ADDRESS2, f::CITY, f::STATE, f::ZIP, f::PHONE};
  s.after_invoice_copy = f::TYPE;
  const std::vector<int> search_fields = {f::INVOICE, f::TECH, f::CUSTOMER, f::TYPE};
  s.orders = {
      SearchOrder{1, f::INVOICE, search_fields, f::INVOICE, {kJobUsage, 1}, kInvoiceLabel},
      SearchOrder{2, f::CUSTOMER, search_fields, f::CUSTOMER, {kCustomers, 1}, kCustomerLabel},
      SearchOrder{3, f::TYPE, search_fields, f::TYPE, {kRefrigerants, 1}, kTypeLabel},
  };
  s.lists = {{f::TECH, kTechnicians, kTechnicianLabel},
             {f::CUSTOMER, kCustomers, kCustomerLabel},
             {f::TYPE, kRefrigerants, kTypeLabel}};
  // The amount expended may go to the customer's appliances of the type.
  s.after_stored = OfferAssignment;
  return s;
}

}  // namespace

int RunJobUsage() {
  static const TransactionScreen screen = Describe();
  return RunTransactionScreen(screen);
}

}  // namespace kelvo
