// Fixture for the transaction screens: refrigerants with opening levels,
// keys that type a date or a whole field, and the level of a type read
// back from the refrigerant table.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "data_screens/maintenance/session.h"
#include "inventory/acquisitions.h"
#include "inventory/disposals.h"
#include "inventory/job_usage.h"
#include "inventory/physical_inventory.h"
#include "inventory/refrigerants.h"
#include "screen/input.h"
#include "support/screen_fixture.h"

namespace kelvo::test {

class TransactionTest : public ScreenTest {
 protected:
  void SetUp() override;

  // Adds a refrigerant type with its opening level.
  void AddRefrigerant(const std::string& type, const std::string& level);
  // The stored level text of a type, trimmed ("" when it is not on file).
  std::string Level(const std::string& type);
  // Types a date MM-DD-YYYY into a date field (the cursor moves on to the
  // next field after the year).
  void TypeDate(std::string_view date);
  // Types a text over a whole field of the given width (the cursor moves
  // on to the next field).
  void TypeOver(std::string_view text, int width);
  // Keys Tab n times.
  void Tabs(int n);
  // True when the text is on the screen now.
  ::testing::AssertionResult Shows(std::string_view text) { return OnScreen(text); }
  std::string ModeLabel() { return console_.Text(1, 1, 8); }
};

inline void TransactionTest::SetUp() {
  ScreenTest::SetUp();
  BeginSession();
}

inline void TransactionTest::AddRefrigerant(const std::string& type, const std::string& level) {
  std::string padded = std::string(10 - std::min<std::size_t>(10, level.size()), ' ') + level;
  AddRecord(1, {type, "", "", "", "", "", "", "", "", padded});
}

inline std::string TransactionTest::Level(const std::string& type) {
  std::vector<std::string> types = Column(1, 1);
  std::vector<std::string> levels = Column(1, 10);
  for (std::size_t i = 0; i < types.size(); ++i)
    if (types[i] == type) {
      std::string l = levels[i];
      return l.substr(l.find_first_not_of(' ') == std::string::npos ? l.size() : l.find_first_not_of(' '));
    }
  return "";
}

inline void TransactionTest::TypeDate(std::string_view date) {
  std::string text(date);
  console_.Type(text.substr(0, 2) + text.substr(3, 2) + text.substr(6, 4));
}

inline void TransactionTest::TypeOver(std::string_view text, int width) {
  std::string padded(text);
  padded.resize(static_cast<std::size_t>(width), ' ');
  console_.Type(padded);
}

inline void TransactionTest::Tabs(int n) {
  for (int i = 0; i < n; ++i) console_.Key(key::kTab);
}

}  // namespace kelvo::test
