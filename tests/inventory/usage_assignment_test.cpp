// After a job usage save, the amount expended offered to the customer's
// appliances of that refrigerant: service events of the job (its invoice
// and type), any sum assigned, the difference shown.
#include "inventory/usage_assignment.h"

#include <string>
#include <vector>

#include "datastore/catalogue.h"
#include "fields/form_fields.h"
#include "transaction_fixture.h"

namespace kelvo {
namespace {

namespace serv = fields::APSERV;
using Strings = std::vector<std::string>;

class UsageAssignmentTest : public test::TransactionTest {
 protected:
  void SetUp() override {
    TransactionTest::SetUp();
    AddRefrigerant("R-22", "20.00");
    AddRefrigerant("R-410A", "20.00");
    AddRecord(kCustomers, {"Diner 66", "66 Main St", "", "Tulsa", "OK", "741030000", "9185550066"});
    AddRecord(kRefrigerantProperties, {"R-22", "2", "F", "  1810.0", "  1760.0", "  1810.0"});
    AddRecord(kAppliances,
              {"WIC-1", "Diner 66", "66 Main St", "Tulsa", "OK", "", "", "", "", "R-22", "R", "", "    60.00"});
    AddRecord(kAppliances,
              {"RTU-2", "Diner 66", "66 Main St", "Tulsa", "OK", "", "", "", "", "R-22", "C", "", "    30.00"});
    AddRecord(kAppliances, {"AHU-3", "Diner 66", "66 Main St", "Tulsa", "OK", "", "", "", "", "R-410A", "C"});
  }
  // A job of Diner 66 on `type` with 5 lb expended, saved with F10.
  void SaveJob(const std::string& invoice, const std::string& type) {
    console_.Type(invoice).Key(key::kTab);
    TypeDate("04-15-2026");
    console_.Key(key::kTab).Type("diner 66");
    Tabs(7);
    console_.Type(type).Key(key::kTab).Type("0").Key(key::kTab).Type("5").Key(key::kF10);
  }
};

TEST_F(UsageAssignmentTest, ExpendedAmountGoesToTheChosenAppliancesAndTheDifferenceIsShown) {
  SaveJob("J1", "R-22");
  console_.Then([&] { EXPECT_TRUE(Shows("Assign the 5.00 lb expended to the customer's appliances?")); })
      .Key(key::kEnter)
      // The events screen in Add mode, with the job's details.
      .Then([&] {
        EXPECT_EQ(ModeLabel(), "  Add   ");
        EXPECT_EQ(console_.Text(4, 16, 5), "RTU-2");  // the first in number order
        EXPECT_EQ(console_.Text(5, 16, 2), "J1");
        EXPECT_EQ(console_.Text(5, 38, 4), "R-22");
        EXPECT_EQ(console_.Text(4, 38, 10), "04-15-2026");
      });
  Tabs(6);
  console_.Type("3").Key(key::kF10);
  TypeOver("WIC-1", 10);
  Tabs(5);
  console_.Type("1")
      .Key(key::kF10)
      .Key(key::kEsc)
      .Then([&] { EXPECT_TRUE(Shows("Assigned 4.00 lb of 5.00 lb expended; difference 1.00 lb")); })
      .Key(' ')
      // A job with nothing to assign to (no appliance of R-12) asks nothing.
      .Key(key::kEsc);
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Level("R-22"), "15.00");
  EXPECT_EQ(Column(kServiceEvents, serv::APPLID), (Strings{"RTU-2", "WIC-1"}));
  EXPECT_EQ(Column(kServiceEvents, serv::INVOICE), (Strings{"J1", "J1"}));
  EXPECT_EQ(Column(kServiceEvents, serv::REFTYPE), (Strings{"R-22", "R-22"}));
  EXPECT_EQ(Column(kServiceEvents, serv::LBADDED), (Strings{"    3.00", "    1.00"}));
  EXPECT_EQ(Column(kServiceEvents, serv::SVCDATE), (Strings{"20260415", "20260415"}));
}

// The offer is declined, or there is nothing to offer: no event.
TEST_F(UsageAssignmentTest, DeclinedOrNoApplianceOfTheTypeMakesNoEvent) {
  SaveJob("J1", "R-22");
  console_.Then([&] { EXPECT_TRUE(Shows("Assign the 5.00 lb expended")); }).Key('n');
  console_.Key(key::kF1);
  SaveJob("J2", "R-12");  // no appliance of R-12: saved without a question
  console_.Then([&] { EXPECT_FALSE(Shows("Assign the")); }).Key(key::kEsc);
  AddRefrigerant("R-12", "20.00");
  EXPECT_EQ(RunJobUsage(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_TRUE(Column(kServiceEvents, serv::APPLID).empty());
}

}  // namespace
}  // namespace kelvo
