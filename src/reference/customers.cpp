#include "reference/customers.h"

#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "domain/reference_copies.h"
#include "fields/form_fields.h"
#include "screen/video.h"

namespace kelvo {
namespace {

namespace f = fields::CUSTOMER;

constexpr std::string_view kNameRequired = "You must enter a customer name";

constexpr int kByContract = 1;  // the search order number of the contract order

// An order by one field, with the label lit while it is current.
SearchOrder Order(int index, int field, std::vector<int> fields, Label label) {
  SearchOrder order;
  order.index = index;
  order.first_field = field;
  order.fields = std::move(fields);
  order.pick_field = field;
  order.pick = {kCustomers, field};
  order.label = label;
  return order;
}

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kCustomers;
  m.form_name = f::kFormName;
  m.help_page = 1;
  m.memory = &ScreenMemory(ScreenId::kCustomers);
  m.duplicate_message = "This customer is already on file";
  // By name (index 1), and by contract number and name (index 2): a search
  // in that order runs with either field typed.
  m.search_orders = {Order(1, f::NAME, {f::NAME}, {4, 11, 25}),
                     Order(2, f::CONTRACT, {f::CONTRACT, f::NAME}, {17, 29, 45})};
  // Without a name there is nothing to save; with a contract number in the
  // contract order, the save key searches by it instead.
  m.save_checks = {Check([](MaintenanceVisit& v) {
    if (!v.FieldBlank(f::NAME)) return Verdict::Pass();
    if (v.SearchOrderNumber() == kByContract && !v.FieldBlank(f::CONTRACT))
      return v.RunSearch() ? Verdict::Refused() : Verdict::DataError();
    return Verdict::Refuse(std::string(kNameRequired), f::NAME);
  })};
  m.blank_search = Refusal{std::string(kNameRequired), f::NAME};
  m.copies_elsewhere = &CustomerCopies();
  return m;
}

}  // namespace

int RunCustomers() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
