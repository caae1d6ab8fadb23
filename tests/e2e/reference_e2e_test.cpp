/*
 * Drives the real program in tmux through three entry screens that share one vendor: a vendor is
 * added, a refrigerant and an acquisition name it, then the vendor is renamed. The fixture's Open
 * and SaveAndLeave pace each screen by waiting for its text. After a clean exit, the independent
 * dBASE readers check the three tables and their vendor indexes for the new name and the copied
 * phone.
 */
#include <filesystem>

#include "e2e_fixture.h"

namespace kelvo::test {
namespace {

using ReferenceEndToEnd = EndToEndTest;

// A vendor added on its screen, named on a refrigerant and an acquisition
// on theirs, then renamed: the refrigerant and the acquisition carry the new
// name, as the independent dBASE readers see the tables and indexes.
TEST_F(ReferenceEndToEnd, RenamedVendorReachesRefrigerantAndAcquisition) {
  // Either reader missing fails the test rather than skipping it.
  ASSERT_TRUE(HavePythonDbf());
  ASSERT_TRUE(HavePerlXBase());
  ASSERT_NO_FATAL_FAILURE(StartProgram());

  ASSERT_NO_FATAL_FAILURE(Open("v", "Vendor Name:"));
  session_->SendText("Zenith Gas");
  // Six Tabs move from the name to the field that the reader later shows as column 6 of the vendor
  // record.
  for (int i = 0; i < 6; ++i) session_->SendKeys({"Tab"});
  session_->SendText("8005550000");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  ASSERT_NO_FATAL_FAILURE(Open("r", "Refrigerant Type:"));
  session_->SendText("R-22");
  for (int i = 0; i < 7; ++i) session_->SendKeys({"Tab"});
  session_->SendText("Zenith Gas");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  ASSERT_NO_FATAL_FAILURE(Open("a", "Refrigerant Acquisitions"));
  session_->SendText("A-100");
  session_->SendKeys({"Tab"});
  // Digits only, "04011993"; the field moves on by itself, so no Tab comes before the type.
  TypeDate("04-01-1993");
  session_->SendText("R-22");
  session_->SendKeys({"Tab"});
  session_->SendText("30");
  session_->SendKeys({"Tab"});
  session_->SendText("Zenith Gas");  // F10 in this field copies the vendor's details
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());

  ASSERT_NO_FATAL_FAILURE(Open("v", "Zenith Gas"));
  // The vendor screen opens on the saved record, so End and " Co" extend the existing name and F10
  // saves it in place.
  session_->SendKeys({"End"});
  session_->SendText(" Co");
  session_->SendKeys({"F10"});
  ASSERT_TRUE(WaitFor("Zenith Gas Co")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  // The files are read only after the program has exited.
  auto vendors = Records("KVVEND.DBF");
  ASSERT_EQ(vendors.size(), 1u);
  EXPECT_EQ(vendors[0][0], "Zenith Gas Co");
  EXPECT_EQ(vendors[0][6], "8005550000");
  auto refrigerants = Records("KVINVENT.DBF");
  ASSERT_EQ(refrigerants.size(), 1u);
  EXPECT_EQ(refrigerants[0][7], "Zenith Gas Co");
  EXPECT_EQ(refrigerants[0][8], "8005550000");
  auto acquisitions = Records("KVAQUI.DBF");
  ASSERT_EQ(acquisitions.size(), 1u);
  EXPECT_EQ(acquisitions[0][4], "Zenith Gas Co");
  EXPECT_EQ(acquisitions[0][10], "8005550000");

  auto by_vendor = Keys("KVAQUI3.NDX");
  ASSERT_EQ(by_vendor.size(), 1u);
  // Index keys are upper case; only the first 13 characters, the length of "ZENITH GAS CO", are
  // compared.
  EXPECT_EQ(by_vendor[0].first.substr(0, 13), "ZENITH GAS CO");
  auto refrigerants_by_vendor = Keys("KVINVEN2.NDX");
  ASSERT_EQ(refrigerants_by_vendor.size(), 1u);
  EXPECT_EQ(refrigerants_by_vendor[0].first.substr(0, 13), "ZENITH GAS CO");
  auto vendors_by_name = Keys("KVVEND1.NDX");
  ASSERT_EQ(vendors_by_name.size(), 1u);
  EXPECT_EQ(vendors_by_name[0].first, "ZENITH GAS CO");
}

}  // namespace
}  // namespace kelvo::test
