// Fixture for the program's screens over real data files: the built
// support files in a fresh data directory, the catalogue set up, and every
// remembered state of a previous test forgotten.
#pragma once

#include <string>
#include <vector>

#include "support/headless_fixture.h"

namespace kelvo::test {

class ScreenTest : public HeadlessTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Field `field` of every live record of `table` in the order of index
  // `index`, right-trimmed (opens and closes the tables itself).
  std::vector<std::string> Column(int table, int field, int index = 1);
  // Appends a record given as field texts (field 1 first) and closes the
  // tables again.
  void AddRecord(int table, const std::vector<std::string>& fields);
};

}  // namespace kelvo::test
