// The audit trail proves the level: over random histories of several
// refrigerants, saved under the closing rules of the transaction screens
// (a transaction is never dated on or before the newest inventory of its
// type), the closing balance of each audit trail equals the level that the
// saves left in the refrigerant table.
#include <cmath>
#include <filesystem>
#include <map>
#include <random>

#include "reports/report_fixture.h"
#include "reports/stock_reports.h"

namespace kelvo::test {
namespace {

std::string Cents(long cents, int width = 10) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%ld.%02ld", cents < 0 ? "-" : "", std::labs(cents) / 100, std::labs(cents) % 100);
  return Num(text, width);
}

std::string Date(int day) {  // days from 01-01-1993, within one year of 360 days
  char text[16];
  std::snprintf(text, sizeof text, "%04d%02d%02d", 1993 + day / 360, day % 360 / 30 + 1, day % 30 + 1);
  return text;
}

struct History {
  long level = 0;  // cents, as the saves leave it
  int floor = 0;   // date of the newest inventory
  int invoice = 0;
};

class AuditModelTest : public ReportTest {};

TEST_F(AuditModelTest, ClosingBalanceEqualsTheStoredLevel) {
  const std::vector<std::string> types = {"R-12", "R-22", "R-502"};
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    std::map<std::string, History> model;
    std::vector<std::vector<std::string>> inventories, acquisitions, disposals, usage;
    auto amount = [&] { return static_cast<long>(rng() % 50000); };
    auto transaction = [&](const std::string& type, int date) {
      History& h = model[type];
      std::string invoice = "I" + std::to_string(++h.invoice);
      long a = amount();
      switch (rng() % 3) {
        case 0:
          acquisitions.push_back({invoice, Date(date), type, Cents(a), "V" + std::to_string(rng() % 5)});
          h.level += a;
          break;
        case 1:
          disposals.push_back({invoice, Date(date), type, Cents(a), "V"});
          h.level -= a;
          break;
        default: {
          long reclaimed = amount(), expended = amount();
          usage.push_back({invoice, Date(date), "Tech", "Cust", "", "", "", "", "", "", type, Cents(reclaimed, 8),
                           Cents(expended, 8), Cents(reclaimed - expended)});
          h.level += reclaimed - expended;
        }
      }
    };
    auto inventory = [&](const std::string& type, int date) {
      History& h = model[type];
      long counted = h.level + static_cast<long>(rng() % 2001) - 1000;
      inventories.push_back({Date(date), type, "Counter", Cents(h.level), Cents(counted), Cents(counted - h.level)});
      h.level = counted;
      h.floor = date;
    };
    for (const std::string& type : types) {
      // Movements before and on the first count's date are in its count.
      for (int i = 0; i < 4; ++i) transaction(type, 10 + static_cast<int>(rng() % 3) * 5);
      inventory(type, 20);
    }
    for (int step = 0; step < 120; ++step) {
      const std::string& type = types[rng() % types.size()];
      History& h = model[type];
      if (rng() % 10 == 0)
        inventory(type, h.floor + 1 + static_cast<int>(rng() % 20));
      else
        transaction(type, h.floor + 1 + static_cast<int>(rng() % 40));
    }
    AddRecords(kPhysicalInventories, inventories);
    AddRecords(kAcquisitions, acquisitions);
    AddRecords(kDisposals, disposals);
    AddRecords(kJobUsage, usage);
    std::vector<std::vector<std::string>> refrigerants;
    for (const std::string& type : types)
      refrigerants.push_back({type, "", "", "", "", "", "", "", "", Cents(model[type].level)});
    AddRecords(kRefrigerants, refrigerants);

    for (const std::string& type : types) {
      console_.Type(type).Key(key::kTab).Key(key::kTab).Key(key::kTab);
      TypeDestination("MODEL.TXT");
      console_.Key(key::kF10).Key(key::kEsc);
      Run(AuditTrailReport());
      std::string text = ReadFile("MODEL.TXT");
      // The balance column of the last detail line.
      std::size_t end = text.rfind("\r\n\r\n");
      ASSERT_NE(end, std::string::npos);
      std::size_t start = text.rfind("\r\n", end - 1) + 2;
      std::string last = text.substr(start, end - start);
      long shown = std::lround(ColumnNumber(last.substr(97, 12)) * 100);
      EXPECT_EQ(shown, model[type].level) << type;
      std::string stored = Column(kRefrigerants, 10)[static_cast<std::size_t>(&type - &types[0])];
      EXPECT_EQ(std::lround(ColumnNumber(stored) * 100), shown) << type << " against the refrigerant table";
    }
    // Fresh data files for the next history.
    std::filesystem::path dir = std::filesystem::current_path();
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
      std::string ext = entry.path().extension().string();
      if (ext == ".DBF" || ext == ".NDX") std::filesystem::remove(entry.path());
    }
    InitCatalogue();
  }
}

}  // namespace
}  // namespace kelvo::test
