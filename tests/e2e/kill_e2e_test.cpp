// The real program killed (SIGKILL) at random moments while a user saves
// refrigerants on the screen: each next start repairs what the kill left,
// and the independent dBASE readers find every save the screen had
// acknowledged (the form cleared for the next record), each type once, and
// indexes that hold exactly the table's live records.
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "core/text.h"
#include "e2e_fixture.h"
#include "support/independent_readers.h"

namespace kelvo::test {
namespace {

class KillEndToEnd : public EndToEndTest {
 protected:
  // The refrigerant type as the form shows it ("" for a cleared form).
  std::string TypeShown() {
    for (const std::string& line : session_->CaptureLines()) {
      auto at = line.find("Refrigerant Type:");
      if (at == std::string::npos) continue;
      std::string rest = line.substr(at + 17);
      auto bar = rest.find("\u2502");
      return Trim(rest.substr(0, bar));
    }
    return "<no form>";
  }

  static std::string Trim(std::string s) {
    auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return TrimRight(s.substr(first));
  }

  bool WaitForType(const std::string& type, int timeout_ms = kScreenWaitMs) {
    return session_->WaitFor([&](const std::string&) { return TypeShown() == type; }, timeout_ms);
  }

  // What the independent readers find now: the live records' types, and
  // that both indexes hold exactly them.
  std::vector<std::string> CheckedTypes(const std::string& context) {
    std::string error;
    auto records = PythonDbfRecords((data_dir_ / "KVINVENT.DBF").string(), error);
    EXPECT_EQ(error, "") << context;
    std::vector<std::string> types;
    for (const auto& r : records) types.push_back(r.at(0));
    std::vector<std::string> keys;
    for (const std::string& t : types) keys.push_back(UpperCase(t));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(std::adjacent_find(keys.begin(), keys.end()), keys.end()) << context << ": a type twice";
    auto by_type = PerlIndexEntries((data_dir_ / "KVINVEN1.NDX").string(), error);
    EXPECT_EQ(error, "") << context;
    std::vector<std::string> indexed;
    for (const auto& [key, record] : by_type) indexed.push_back(key);
    EXPECT_EQ(indexed, keys) << context << ": index 1 and the table disagree";
    auto by_vendor = PerlIndexEntries((data_dir_ / "KVINVEN2.NDX").string(), error);
    EXPECT_EQ(error, "") << context;
    EXPECT_EQ(by_vendor.size(), keys.size()) << context << ": index 2 and the table disagree";
    return types;
  }
};

TEST_F(KillEndToEnd, EveryAcknowledgedSaveSurvivesKills) {
  ASSERT_TRUE(HavePythonDbf()) << "python3-dbf is not installed";
  ASSERT_TRUE(HavePerlXBase()) << "libdbd-xbase-perl is not installed";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::set<std::string> acknowledged;
  int next = 100;
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  for (int kill = 1; kill <= 5; ++kill) {
    std::string context = "kill " + std::to_string(kill);
    // The refrigerant screen, in Add mode.
    session_->SendText("r");
    ASSERT_TRUE(session_->WaitFor([&](const std::string&) { return TypeShown() != "<no form>"; })) << context << "\n"
                                                                                                   << Screen();
    session_->SendKeys({"F1"});
    ASSERT_TRUE(WaitForType("")) << context << "\n" << Screen();
    // Saves the screen acknowledges: the form clears for the next one.
    for (int saves = 0; saves < 2; ++saves) {
      std::string type = "R-" + std::to_string(++next);
      session_->SendText(type);
      ASSERT_TRUE(WaitForType(type)) << context << "\n" << Screen();
      session_->SendKeys({"F10"});
      ASSERT_TRUE(WaitForType("")) << context << "\n" << Screen();
      acknowledged.insert(type);
    }
    // One more, killed at a random moment of its save (or just after).
    std::string type = "R-" + std::to_string(++next);
    session_->SendText(type);
    ASSERT_TRUE(WaitForType(type)) << context << "\n" << Screen();
    int pid = session_->Pid();
    ASSERT_GT(pid, 0);
    session_->SendKeys({"F10"});
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(session_->WaitForExit()) << context;
    {
      // Before any repair: every acknowledged save is in the table and in
      // the type index already (only the one in flight may be partial).
      std::string error;
      auto records = PythonDbfRecords((data_dir_ / "KVINVENT.DBF").string(), error);
      EXPECT_EQ(error, "") << context;
      auto by_type = PerlIndexEntries((data_dir_ / "KVINVEN1.NDX").string(), error);
      EXPECT_EQ(error, "") << context;
      for (const std::string& t : acknowledged) {
        EXPECT_TRUE(std::any_of(records.begin(), records.end(), [&](const auto& r) { return r.at(0) == t; }))
            << context << ": " << t << " not in the table after the kill";
        EXPECT_TRUE(std::any_of(by_type.begin(), by_type.end(), [&](const auto& e) { return e.first == t; }))
            << context << ": " << t << " not in the index after the kill";
      }
    }
    // The next start repairs what the kill left, then the files agree.
    session_.reset();
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    std::vector<std::string> types = CheckedTypes(context);
    for (const std::string& t : acknowledged)
      EXPECT_NE(std::find(types.begin(), types.end(), t), types.end()) << context << ": " << t << " lost";
    // The record in flight is there or not, but nothing else is.
    for (const std::string& t : types)
      EXPECT_TRUE(acknowledged.count(t) != 0 || t == type) << context << ": " << t << " appeared";
    if (std::find(types.begin(), types.end(), type) != types.end()) acknowledged.insert(type);
  }
  session_->SendKeys({"Escape"});
  ASSERT_TRUE(WaitFor("Really want to exit the program?")) << Screen();
  session_->SendText("y");
  ASSERT_TRUE(session_->WaitForExit()) << Screen();
  CheckedTypes("after a clean exit");
}

}  // namespace
}  // namespace kelvo::test
