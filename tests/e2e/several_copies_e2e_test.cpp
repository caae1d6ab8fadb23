#include <memory>
#include <string>

#include "e2e_fixture.h"

namespace kelvo::test {
namespace {

class SeveralCopiesEndToEnd : public EndToEndTest {
 protected:
  // A second copy of the program in its own terminal on the same data.
  void StartSecond() {
    TmuxSession::Options options;
    options.directory = data_dir_.string();
    second_ = std::make_unique<TmuxSession>(ShellQuote(KELVO_BINARY), options);
    ASSERT_TRUE(second_->Started());
    ASSERT_TRUE(second_->WaitForText("Kelvo Manager Main Menu")) << second_->Capture();
  }
  void TypeAcquisition(TmuxSession& copy, const std::string& invoice, const std::string& amount) {
    copy.SendText("a");
    ASSERT_TRUE(copy.WaitForText("Refrigerant Acquisitions")) << copy.Capture();
    copy.SendText(invoice);
    copy.SendKeys({"Tab"});
    copy.SendText("04011993R-22");
    copy.SendKeys({"Tab"});
    copy.SendText(amount);
  }
  void Leave(TmuxSession& copy) {
    copy.SendKeys({"Escape"});
    ASSERT_TRUE(copy.WaitForText("Really want to exit the program?")) << copy.Capture();
    copy.SendText("y");
    ASSERT_TRUE(copy.WaitForExit()) << copy.Capture();
  }
  std::unique_ptr<TmuxSession> second_;
};

// Two clerks on one shop's data, each in a terminal of their own: what one
// saves the other sees, saves typed side by side are both kept and both
// move the level, and a utility waits until the other copy has left.
TEST_F(SeveralCopiesEndToEnd, TwoClerksSaveSideBySide) {
  ASSERT_TRUE(HavePythonDbf());
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(StartSecond());
  TmuxSession& first = *session_;
  TmuxSession& second = *second_;

  // A refrigerant added in the first copy is on the second's screen.
  ASSERT_NO_FATAL_FAILURE(Open("r", "Refrigerant Type:"));
  first.SendText("R-22");
  ASSERT_NO_FATAL_FAILURE(SaveAndLeave());
  second.SendText("r");
  ASSERT_TRUE(second.WaitForText("R-22")) << second.Capture();
  second.SendKeys({"Escape"});
  ASSERT_TRUE(second.WaitForText("Kelvo Manager Main Menu")) << second.Capture();

  // Both type an acquisition of it, then save one after the other.
  ASSERT_NO_FATAL_FAILURE(TypeAcquisition(first, "A-1", "30"));
  ASSERT_NO_FATAL_FAILURE(TypeAcquisition(second, "A-2", "20"));
  first.SendKeys({"F10"});
  second.SendKeys({"F10"});
  // Each save is done when its form is cleared for the next record (the
  // mode was Add before the save too).
  auto cleared = [](const std::string& invoice) {
    return [invoice](const std::string& screen) {
      const std::size_t at = screen.find("Invoice No:");
      return at != std::string::npos &&
             screen.substr(at, screen.find('\n', at) - at).find(invoice) == std::string::npos;
    };
  };
  ASSERT_TRUE(first.WaitFor(cleared("A-1"))) << first.Capture();
  ASSERT_TRUE(second.WaitFor(cleared("A-2"))) << second.Capture();
  // The same invoice typed again in the second copy is refused there.
  second.SendText("A-1");
  second.SendKeys({"Tab"});
  second.SendText("04021993R-22");
  second.SendKeys({"Tab"});
  second.SendText("5");
  second.SendKeys({"F10"});
  ASSERT_TRUE(second.WaitForText("already")) << second.Capture();
  second.SendKeys({"Enter"});
  first.SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();

  // A utility needs the directory alone.
  first.SendText("f");
  ASSERT_TRUE(WaitFor("File Utility Menu")) << Screen();
  first.SendText("c");
  ASSERT_TRUE(WaitFor("Other users are working in this directory")) << Screen();
  first.SendKeys({"Enter"});
  ASSERT_TRUE(WaitFor("File Utility Menu")) << Screen();
  first.SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Kelvo Manager Main Menu")) << Screen();

  second.SendKeys({"Escape"});
  ASSERT_TRUE(second.WaitForText("Kelvo Manager Main Menu")) << second.Capture();
  ASSERT_NO_FATAL_FAILURE(Leave(second));
  ASSERT_NO_FATAL_FAILURE(Leave(first));

  auto acquisitions = Records("KVAQUI.DBF");
  ASSERT_EQ(acquisitions.size(), 2u);  // the refused duplicate is not among them
  EXPECT_EQ(acquisitions[0][0], "A-1");
  EXPECT_EQ(acquisitions[1][0], "A-2");
  auto refrigerants = Records("KVINVENT.DBF");
  ASSERT_EQ(refrigerants.size(), 1u);
  EXPECT_EQ(refrigerants[0][9], "50.0");
}

}  // namespace
}  // namespace kelvo::test
