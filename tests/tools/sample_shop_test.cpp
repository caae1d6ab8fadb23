// The sample-shop generator: a small shop made by the real tool holds
// every rule of the program (tables agree with their indexes, unique keys,
// each refrigerant's level what its records imply, each count's book level
// what came before it, the copies of vendor, customer and technician
// details equal to their originals), read back by the program and by an
// independent dBASE reader; one seed gives the same files; bad sizes and a
// directory that holds files are refused; a disk that fills up stops the
// shop with what was written complete.
#include "sample/sample_shop.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/data_recovery.h"
#include "datastore/db/file_io.h"
#include "domain/quantity.h"
#include "domain/refrigerant_properties.h"
#include "fields/form_fields.h"
#include "formdata/support_files.h"
#include "support/dbase_reference.h"
#include "support/fault_plan.h"
#include "support/headless_fixture.h"
#include "support/independent_readers.h"

namespace kelvo {
namespace {

namespace F = kelvo::fields;
using Rows = std::vector<std::vector<std::string>>;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

// Runs the real tool; its exit status and what it said.
int RunTool(const std::string& args, std::string& output) {
  int status = -1;
  output = test::RunCommand(std::string(KELVO_SAMPLE_TOOL) + " --quiet " + args + " 2>&1", &status);
  return status;
}

Quantity Amount(const std::string& text) {
  std::optional<Quantity> q = Quantity::FromText(text);
  return q ? *q : Quantity::FromCents(999'999'999);
}

// Field n (1-based) of a row read by the independent reader.
const std::string& Col(const std::vector<std::string>& row, int field) {
  static const std::string kMissing = "<missing>";
  return static_cast<std::size_t>(field) <= row.size() ? row[static_cast<std::size_t>(field - 1)] : kMissing;
}

Rows Read(const std::filesystem::path& dir, const char* table) {
  std::string error;
  Rows rows = test::PythonDbfRecords((dir / table).string(), error);
  EXPECT_TRUE(error.empty()) << table << ": " << error;
  return rows;
}

// Every rule a shop must keep, checked on its files; each broken rule is
// one line of the result.
std::vector<std::string> ShopProblems(const std::filesystem::path& dir) {
  std::vector<std::string> problems;
  auto problem = [&](const std::string& text) {
    if (problems.size() < 20) problems.push_back(text);
  };

  // The program's own view: every table agrees with its indexes and no
  // unique key is shared.
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  InitCatalogue();
  for (int table : {kRefrigerants, kAcquisitions, kDisposals, kJobUsage, kCustomers, kVendors, kTechnicians,
                    kPhysicalInventories, kConfiguration, kRecoveryEquipment, kPrinters}) {
    bool agrees = false;
    if (int code = TableAgreesWithIndexes(table, agrees); code != 0 || !agrees)
      problem(TableFileName(table) + " disagrees with its indexes (code " + std::to_string(code) + ")");
    for (int index = 1; index <= IndexCount(table); ++index)
      if (IndexAt(table, index).unique) {
        std::string shared = SharedKeysText(table, index);
        if (!shared.empty()) problem(shared);
      }
  }
  CloseAllTables();
  SetError(0);
  std::filesystem::current_path(here);

  // The independent reader's view of the records.
  Rows refrigerants = Read(dir, "KVINVENT.DBF"), acquisitions = Read(dir, "KVAQUI.DBF"),
       disposals = Read(dir, "KVDISP.DBF"), jobs = Read(dir, "KVUSAGE.DBF"), counts = Read(dir, "KVPHYIN.DBF"),
       customers = Read(dir, "KVCUST.DBF"), vendors = Read(dir, "KVVEND.DBF"), technicians = Read(dir, "KVCERT.DBF");
  if (refrigerants.empty() || customers.empty() || vendors.empty() || technicians.empty())
    problem("a reference table is empty");

  // Levels: every movement, in date order; a count is checked against the
  // level its date shows (what is dated on or before it).
  struct Move {
    std::string date;
    int order;  // the transactions of a day come before its count
    std::string type;
    Quantity change;
    const std::vector<std::string>* count = nullptr;
  };
  std::vector<Move> moves;
  for (const auto& r : acquisitions) moves.push_back({Col(r, 2), 0, UpperCase(Col(r, 3)), Amount(Col(r, 4))});
  for (const auto& r : disposals) moves.push_back({Col(r, 2), 0, UpperCase(Col(r, 3)), -Amount(Col(r, 4))});
  for (const auto& r : jobs) {
    moves.push_back({Col(r, 2), 0, UpperCase(Col(r, 11)), Amount(Col(r, 14))});
    if (Amount(Col(r, 12)) - Amount(Col(r, 13)) != Amount(Col(r, 14))) problem("job " + Col(r, 1) + ": net quantity");
  }
  for (const auto& r : counts) moves.push_back({Col(r, 1), 1, UpperCase(Col(r, 2)), Amount(Col(r, 6)), &r});
  std::stable_sort(moves.begin(), moves.end(),
                   [](const Move& a, const Move& b) { return std::tie(a.date, a.order) < std::tie(b.date, b.order); });
  std::map<std::string, Quantity> level;
  for (const Move& m : moves) {
    if (m.count) {
      const auto& r = *m.count;
      if (Amount(Col(r, 4)) != level[m.type]) problem("count " + Col(r, 1) + " " + m.type + ": book level");
      if (Amount(Col(r, 5)) != Amount(Col(r, 4)) + Amount(Col(r, 6))) problem("count " + Col(r, 1) + ": difference");
      if (Col(r, 5).starts_with("-")) problem("count " + Col(r, 1) + ": a negative quantity counted");
    }
    level[m.type] += m.change;
  }
  for (const auto& r : refrigerants) {
    if (Amount(Col(r, F::KELVO::LEVEL)) != level[UpperCase(Col(r, 1))])
      problem(Col(r, 1) + ": level " + Col(r, F::KELVO::LEVEL) + " is not what its records imply");
    level.erase(UpperCase(Col(r, 1)));
  }
  for (const auto& [type, q] : level) problem("a transaction names " + type + ", which is not on file");

  // Copies: as the screens copy them from the records they name.
  std::map<std::string, const std::vector<std::string>*> vendor, customer;
  for (const auto& r : vendors) vendor[Col(r, 1)] = &r;
  for (const auto& r : customers) customer[Col(r, 1)] = &r;
  std::set<std::string> technician;
  for (const auto& r : technicians) technician.insert(Col(r, 1));
  for (const Rows* table : {&acquisitions, &disposals})
    for (const auto& r : *table) {
      auto v = vendor.find(Col(r, 5));
      if (v == vendor.end()) {
        problem("unknown vendor " + Col(r, 5));
        continue;
      }
      for (int f = 1; f <= 7; ++f)
        if (Col(r, 4 + f) != Col(*v->second, f)) problem("invoice " + Col(r, 1) + ": vendor copy " + std::to_string(f));
    }
  for (const auto& r : jobs) {
    auto c = customer.find(Col(r, 4));
    if (c == customer.end()) {
      problem("unknown customer " + Col(r, 4));
      continue;
    }
    for (int f = 1; f <= 7; ++f)
      if (Col(r, 3 + f) != Col(*c->second, f)) problem("job " + Col(r, 1) + ": customer copy " + std::to_string(f));
    if (!technician.count(Col(r, 3))) problem("job " + Col(r, 1) + ": unknown technician");
  }
  for (const auto& r : counts)
    if (!technician.count(Col(r, 3))) problem("count: unknown technician " + Col(r, 3));
  for (const auto& r : refrigerants) {
    auto v = vendor.find(Col(r, F::KELVO::VENDOR));
    if (v == vendor.end() || Col(r, F::KELVO::VENDPHON) != Col(*v->second, F::VENDOR::PHONE1))
      problem(Col(r, 1) + ": supplier or its telephone");
  }
  return problems;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// The bytes of every file, the last-update date of the tables (the day
// they were written, bytes 1 to 3 of a .DBF) set aside.
std::map<std::string, std::string> Contents(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    if (entry.path().extension() == ".DBF" && text.size() > 4) text.replace(1, 3, "   ");
    files[entry.path().filename().string()] = text;
  }
  return files;
}

class SampleShop : public test::HeadlessTest {};

TEST_F(SampleShop, SmallShopKeepsEveryRuleAndReadsBackIndependently) {
  std::filesystem::path shop = data_dir_ / "shop";
  std::string output;
  ASSERT_EQ(RunTool("--size small " + Quote(shop.string()), output), 0) << output;
  EXPECT_EQ(Joined(ShopProblems(shop)), "");

  // The size asked for: 300 transactions in the four tables, one year.
  std::size_t transactions = 0;
  for (const char* table : {"KVAQUI.DBF", "KVDISP.DBF", "KVUSAGE.DBF", "KVPHYIN.DBF"})
    transactions += Read(shop, table).size();
  EXPECT_EQ(transactions, 300u);
  EXPECT_EQ(Read(shop, "KVCUST.DBF").size(), 40u);
  Rows config = Read(shop, "KVCONFIG.DBF");
  ASSERT_EQ(config.size(), 1u);
  EXPECT_EQ(Col(config[0], F::CONFIG::PORT), "0");  // reports to the printer show on the screen
  Rows printers = Read(shop, "KVPRNTER.DBF");
  ASSERT_FALSE(printers.empty());
  EXPECT_EQ(Col(printers[0], F::PRINTER::NAME), Col(config[0], F::CONFIG::PRINTER));

  // An index walked by the independent reader: every job once, in
  // customer order.
  std::string error;
  auto entries = test::PerlIndexEntries((shop / "KVUSAGE2.NDX").string(), error);
  ASSERT_TRUE(error.empty()) << error;
  EXPECT_EQ(entries.size(), Read(shop, "KVUSAGE.DBF").size());
  EXPECT_TRUE(
      std::is_sorted(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; }));
  // The run ended cleanly: its marker is gone (the lock file stays for
  // the copies that work there later).
  EXPECT_FALSE(std::filesystem::exists(shop / kRunMarkerFileName));
}

// The leak-repair records of the sample: the shipped refrigerant
// properties, appliances named after the shop's own customers and
// refrigerants, service events from its jobs (some above their threshold,
// some not), a certificate per technician, and every index readable by the
// independent reader.
TEST_F(SampleShop, SmallShopHasAppliancesWithLeakRates) {
  std::filesystem::path shop = data_dir_ / "shop";
  std::string output;
  ASSERT_EQ(RunTool("--size small " + Quote(shop.string()), output), 0) << output;
  EXPECT_EQ(Read(shop, "KVGWP.DBF").size(), ShippedRefrigerantProperties().size());
  EXPECT_EQ(Read(shop, "KVCERTX.DBF").size(), Read(shop, "KVCERT.DBF").size());
  Rows appliances = Read(shop, "KVAPPL.DBF"), events = Read(shop, "KVAPSERV.DBF"), jobs = Read(shop, "KVUSAGE.DBF");
  ASSERT_GE(appliances.size(), 3u);
  EXPECT_EQ(Read(shop, "KVCHGREV.DBF").size(), appliances.size());
  std::set<std::string> customers;
  for (const auto& r : Read(shop, "KVCUST.DBF")) customers.insert(Col(r, 1));
  for (const auto& a : appliances) EXPECT_TRUE(customers.count(Col(a, F::APPLIANC::CUSTOMER))) << Col(a, 1);
  std::set<std::pair<std::string, std::string>> job_keys;
  for (const auto& j : jobs) job_keys.insert({Col(j, F::USAGE::INVOICE), Col(j, F::USAGE::TYPE)});
  int above = 0, within = 0, rated = 0;
  for (const auto& e : events) {
    if (Col(e, F::APSERV::KIND) == "A") {
      EXPECT_TRUE(job_keys.count({Col(e, F::APSERV::INVOICE), Col(e, F::APSERV::REFTYPE)})) << Col(e, 1);
      if (!Col(e, F::APSERV::RATEUSED).empty()) ++rated;
    }
    (Col(e, F::APSERV::EXCEEDS) == "True" ? above : within)++;
  }
  EXPECT_GT(rated, 0);
  EXPECT_GT(above, 0);
  EXPECT_GT(within, 0);
  std::string error;
  for (const char* index : {"KVAPPL1.NDX", "KVAPPL2.NDX", "KVAPSRV1.NDX", "KVAPSRV2.NDX", "KVAPSRV3.NDX"}) {
    auto entries = test::PerlIndexEntries((shop / index).string(), error);
    EXPECT_TRUE(error.empty()) << index << ": " << error;
    EXPECT_EQ(entries.size(), std::string(index).starts_with("KVAPPL") ? appliances.size() : events.size()) << index;
  }
}

TEST_F(SampleShop, OneSeedMakesTheSameShop) {
  std::string output;
  const std::string size = "--years 2 --transactions 800 --customers 50 ";
  ASSERT_EQ(RunTool(size + Quote((data_dir_ / "a").string()), output), 0) << output;
  ASSERT_EQ(RunTool(size + Quote((data_dir_ / "b").string()), output), 0) << output;
  ASSERT_EQ(RunTool(size + "--seed 7 " + Quote((data_dir_ / "c").string()), output), 0) << output;
  auto a = Contents(data_dir_ / "a");
  EXPECT_EQ(a.size(), 51u);  // the tables, their indexes, the lock file and the save log
  EXPECT_TRUE(a == Contents(data_dir_ / "b"));
  auto c = Contents(data_dir_ / "c");
  EXPECT_NE(a["KVUSAGE.DBF"], c["KVUSAGE.DBF"]);
  EXPECT_EQ(Joined(ShopProblems(data_dir_ / "c")), "");
}

TEST_F(SampleShop, RefusesBadSizesAndADirectoryThatHoldsFiles) {
  std::filesystem::path used = data_dir_ / "used";
  std::filesystem::create_directories(used);
  std::ofstream(used / "notes.txt") << "mine\n";
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {Quote(used.string()), 1, "already holds files"},
      {"--transactions 0 NEW", 2, "The transactions must be 1 to 5000000"},
      {"--transactions 99999999999999 NEW", 2, "The transactions must be"},
      {"--years 0 NEW", 2, "The years must be 1 to 40"},
      {"--years 41 NEW", 2, "The years must be"},
      {"--customers 0 NEW", 2, "The customers must be"},
      {"--customers -5 NEW", 2, "--customers takes a whole number"},
      {"--size huge NEW", 2, "the size is one of small, shop or decade"},
      {"", 2, "no directory given"},
  };
  for (const Case& c : cases) {
    std::string args = c.args;
    if (auto at = args.find("NEW"); at != std::string::npos) args.replace(at, 3, Quote((data_dir_ / "new").string()));
    std::string output;
    EXPECT_EQ(RunTool(args, output), c.status) << c.args << ": " << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.args << ": " << output;
  }
  // Nothing was made or touched.
  EXPECT_FALSE(std::filesystem::exists(data_dir_ / "new"));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(used)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"notes.txt"});
}

TEST_F(SampleShop, AFullDiskStopsTheShopWithWhatWasWrittenComplete) {
  SetSupportDirectory(test::SupportBuildDir().string());
  sample::ShopSize size{1, 300, 30};
  // Counts the writes of a whole shop, then fills the disk at points
  // spread over it.
  std::filesystem::create_directories(data_dir_ / "whole");
  std::filesystem::current_path(data_dir_ / "whole");
  int growing = 0;
  sample::Outcome whole;
  {
    test::FaultPlan counter(test::Fault::FullDisk(0));
    whole = sample::GenerateShop(size, 1);
    growing = counter.counted;
  }
  ASSERT_TRUE(whole.complete) << whole.message;
  ASSERT_GT(growing, 100);
  for (int part : {2, 5, 8}) {
    int at = growing * part / 10;
    std::filesystem::path dir = data_dir_ / ("full" + std::to_string(part));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    sample::Outcome outcome;
    {
      test::FaultPlan full(test::Fault::FullDisk(at));
      outcome = sample::GenerateShop(size, 1);
    }
    std::filesystem::current_path(data_dir_);
    EXPECT_FALSE(outcome.complete) << "full from write " << at;
    EXPECT_EQ(outcome.message.rfind(
                  "The disk is full. It stops after " + std::to_string(outcome.transactions) + " transactions", 0),
              0u)
        << outcome.message;
    EXPECT_LT(outcome.transactions, whole.transactions);
    if (part >= 5) {
      EXPECT_GT(outcome.transactions, 0);
    }
    if (outcome.transactions > 0) {
      EXPECT_EQ(Joined(ShopProblems(dir)), "") << "full from write " << at;
    }
  }
}

}  // namespace
}  // namespace kelvo
