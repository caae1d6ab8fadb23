// Fixture for the reference screens: the screen fixture with the mode label
// and the bytes of the tables that copy reference data, to show that an
// edit reached none of them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "datastore/catalogue.h"
#include "support/screen_fixture.h"

namespace kelvo::test {

class ReferenceScreenTest : public ScreenTest {
 protected:
  // Every entry table exists from the start, empty.
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_EQ(OpenDataFiles(), 0);
    CloseAllTables();
  }
  std::string ModeLabel() { return console_.Text(1, 1, 8); }

  // The names of the files that differ between two sets of files.
  static std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                          const std::map<std::string, std::string>& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after) {
      auto old = before.find(name);
      if (old == before.end() || old->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : before)
      if (!after.count(name)) names.push_back(name);
    return names;
  }

  // Every file of the refrigerant and transaction tables with its bytes.
  std::map<std::string, std::string> TransactionFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data_dir_)) {
      std::string name = entry.path().filename().string();
      for (const char* prefix : {"KVINVEN", "KVAQUI", "KVDISP", "KVUSAGE", "KVPHYIN"}) {
        if (name.rfind(prefix, 0) != 0) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
      }
    }
    return files;
  }
};

}  // namespace kelvo::test
