#include "e2e_fixture.h"

namespace kelvo::test {
namespace {

class FirstRunEndToEnd : public EndToEndTest {};

TEST_F(FirstRunEndToEnd, ConfigurationComesFirstUntilItIsSaved) {
  // A new data directory: Esc on the configuration ends the program.
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_TRUE(WaitFor("Program Configuration")) << Screen();
  EXPECT_EQ(Screen().find("Kelvo Manager Main Menu"), std::string::npos);
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  EXPECT_EQ(session_->ExitStatus(), 0);
  EXPECT_NE(Screen().find("Thank you for using Kelvo Manager."), std::string::npos) << Screen();

  // Still no configuration: it comes again; F10 saves it and the menu follows.
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_TRUE(WaitFor("Program Configuration")) << Screen();
  session_->SendText("Cold Air Service");
  session_->SendKeys({"F10"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?"));
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();

  // From now on the main menu opens first; Program Settings shows the record.
  ASSERT_NO_FATAL_FAILURE(StartSession());
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
  session_->SendText("s");
  ASSERT_TRUE(WaitFor("Cold Air Service")) << Screen();
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();
}

}  // namespace
}  // namespace kelvo::test
