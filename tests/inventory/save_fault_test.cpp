// A failing write during a user's save or delete, on the screens: a write
// that fails, a short write followed by a full disk, and a full disk, at
// each write of the save. Whatever the fault, the screen says so and stays
// usable, nothing of the save is stored (the record, the level it moves,
// the copies it renames), every index agrees with its table, and once the
// fault is gone the same save goes through.
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/data_recovery.h"
#include "datastore/db/dbase.h"
#include "inventory/transaction_fixture.h"
#include "settings/configuration.h"
#include "support/dbase_reference.h"
#include "support/fault_plan.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::Fault;

// What an independent reader finds in every data file: each table's
// records, each index's entries.
using FileContents = std::map<std::string, std::vector<std::string>>;

FileContents ReadAll() {
  FileContents out;
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    std::string ext = name.size() > 4 ? name.substr(name.size() - 4) : "";
    if (ext == ".DBF") {
      test::RefTable t = test::ReadReferenceTable(name);
      out[name] = t.records;
      out[name].push_back("error: " + t.error);
    } else if (ext == ".NDX") {
      test::RefIndex x = test::ReadReferenceIndex(name);
      for (const auto& [key, record] : x.entries) out[name].push_back(key + "#" + std::to_string(record));
      out[name].push_back("error: " + x.error);
    }
  }
  return out;
}

// The names of the files whose contents differ.
std::string Differing(const FileContents& a, const FileContents& b) {
  std::string names;
  for (const auto& [name, contents] : a) {
    auto other = b.find(name);
    if (other == b.end() || other->second != contents) names += name + " ";
  }
  for (const auto& [name, contents] : b)
    if (a.find(name) == a.end()) names += name + " ";
  return names;
}

struct Scenario {
  const char* what;
  std::function<void()> forget;   // the screen's memory of earlier visits
  std::function<void()> to_save;  // keys up to the one that saves
  int save_key = key::kF10;
  const char* done = "saved";
  const char* thing = "record";  // what the message says was not saved
  std::function<void()> leave;   // keys after a save that went through
  std::function<void()> retry;   // keys that save again, then leave
  std::function<int()> run;
  std::function<void()> check;  // the data after the save went through
};

class SaveFaultTest : public test::TransactionTest {
 protected:
  void TearDown() override {
    files_.reset();
    TransactionTest::TearDown();
  }

  void Keep() {
    // Every file the screens open, made now.
    OpenDataFiles();
    OpenTable(kConfiguration);
    OpenTable(kPrinters);
    CloseAllTables();
    kept_ = data_dir_ / "kept";
    fs::create_directory(kept_);
    for (const auto& entry : fs::directory_iterator(data_dir_))
      if (entry.is_regular_file()) fs::copy_file(entry.path(), kept_ / entry.path().filename());
    before_ = ReadAll();
  }
  void Restore() {
    for (const auto& entry : fs::directory_iterator(data_dir_))
      if (entry.is_regular_file() && !fs::exists(kept_ / entry.path().filename())) fs::remove(entry.path());
    for (const auto& entry : fs::directory_iterator(kept_))
      fs::copy_file(entry.path(), data_dir_ / entry.path().filename(), fs::copy_options::overwrite_existing);
  }

  // Every entry table agrees with its indexes, by the engine's check and by
  // the independent reader (each index holds exactly the live records).
  void ExpectSound(const std::string& context) {
    for (int table : kEntryTables) {
      bool agrees = false;
      EXPECT_EQ(TableAgreesWithIndexes(table, agrees), 0) << context;
      EXPECT_TRUE(agrees) << context << " table " << table;
      test::RefTable t = test::ReadReferenceTable(TableFileName(table));
      ASSERT_EQ(t.error, "") << context;
      std::multiset<std::uint32_t> live;
      for (std::size_t n = 0; n < t.records.size(); ++n)
        if (t.records[n][0] != '*') live.insert(std::uint32_t(n + 1));
      for (int index = 1; index <= IndexCount(table); ++index) {
        test::RefIndex x = test::ReadReferenceIndex(IndexFileName(table, index));
        EXPECT_EQ(x.error, "") << context;
        std::multiset<std::uint32_t> held;
        for (const auto& e : x.entries) held.insert(e.second);
        EXPECT_EQ(held, live) << context << " " << IndexFileName(table, index);
      }
    }
  }

  // The save run with no fault: how many writes it makes up to its commit
  // point (the save log's sync), and how many of them grow a file.
  std::pair<int, int> CountWrites(const Scenario& s) {
    Restore();
    s.forget();
    s.to_save();
    console_.Then([&] { files_ = std::make_unique<test::FaultPlan>(); }).Key(s.save_key);
    s.leave();
    EXPECT_EQ(s.run(), 0);
    std::pair<int, int> counts{files_->writes_before_sync, files_->growing_before_sync};
    files_.reset();
    return counts;
  }

  void RunWithFault(const Scenario& s, const Fault& fault) {
    std::string context = std::string(s.what) + ", " + fault.Describe();
    SCOPED_TRACE(context);
    Restore();
    s.forget();
    console_.ClearKeys();
    s.to_save();
    std::string message = std::string(fault.error == EIO ? "Error 86 occurred while writing" : "Disk is full") +
                          ": the " + s.thing + " was not " + s.done;
    console_.Then([&] { files_ = std::make_unique<test::FaultPlan>(fault); })
        .Key(s.save_key)
        .Then([&, message] {
          EXPECT_GT(files_->failed, 0);
          EXPECT_TRUE(Shows(message)) << Row(10);
          files_.reset();
          // Nothing of the save is in the files.
          EXPECT_EQ(Differing(ReadAll(), before_), "");
        })
        .Key(' ');
    s.retry();
    s.leave();
    EXPECT_EQ(s.run(), 0);
    EXPECT_TRUE(console_.ScriptDone());
    s.check();
    ExpectSound(context);
  }

  void RunEveryFault(const Scenario& s) {
    auto [writes, growing] = CountWrites(s);
    ASSERT_GT(writes, 0);
    s.check();
    auto run = [&](const Fault& fault) { RunWithFault(s, fault); };
    test::SweepFaults(Fault::FailingWrite(0), writes, run);
    test::SweepFaults(Fault::ShortWrite(0), writes, run);
    test::SweepFaults(Fault::FullDisk(0), growing, run);
  }

  std::unique_ptr<test::FaultPlan> files_;  // while a save is watched
  fs::path kept_;
  FileContents before_;
};

TEST_F(SaveFaultTest, AddingAnAcquisition) {
  AddRefrigerant("R-22", "100.00");
  // Enough invoices for index trees of more than one block.
  for (int n = 10; n < 40; ++n) AddRecord(kAcquisitions, {"B" + std::to_string(n), "19930401", "R-22", "1.00"});
  Keep();
  RunEveryFault({.what = "adding an acquisition",
                 .forget = [] { BeginSession(); },
                 .to_save =
                     [&] {
                       console_.Key(key::kF1).Type("B35A").Key(key::kTab);
                       TypeDate("04-02-1993");
                       console_.Type("R-22").Key(key::kTab).Type("30");
                     },
                 .leave = [&] { console_.Key(key::kEsc); },
                 .retry = [&] { console_.Key(key::kF10); },
                 .run = [] { return RunAcquisitions(); },
                 .check =
                     [&] {
                       std::vector<std::string> invoices = Column(kAcquisitions, 1);
                       EXPECT_EQ(invoices.size(), 31u);
                       EXPECT_EQ(std::count(invoices.begin(), invoices.end(), "B35A"), 1);
                       EXPECT_EQ(Level("R-22"), "130.00");
                     }});
}

TEST_F(SaveFaultTest, DeletingAnAcquisition) {
  AddRefrigerant("R-22", "130.00");
  AddRecord(kAcquisitions, {"X1", "19930401", "R-22", "30.00"});
  Keep();
  RunEveryFault({.what = "deleting an acquisition",
                 .forget = [] { BeginSession(); },
                 .to_save = [&] { console_.Key(key::kF4); },
                 .save_key = 'y',
                 .done = "deleted",
                 .leave = [&] { console_.Key(key::kEsc); },
                 .retry = [&] { console_.Key(key::kF4).Key('y'); },
                 .run = [] { return RunAcquisitions(); },
                 .check =
                     [&] {
                       EXPECT_TRUE(Column(kAcquisitions, 1).empty());
                       EXPECT_EQ(Level("R-22"), "100.00");
                     }});
}

// A renamed refrigerant type reaches every transaction that names it, or
// (the save failed) none.
TEST_F(SaveFaultTest, RenamingARefrigerant) {
  AddRefrigerant("R-12", "1.00");
  AddRefrigerant("R-22", "2.00");
  for (int n = 10; n < 18; ++n)
    AddRecord(kAcquisitions, {"A" + std::to_string(n), "19930101", n % 3 ? "R-22" : "R-12"});
  AddRecord(kDisposals, {"D1", "19930104", "R-22"});
  AddRecord(kJobUsage, {"J1", "19930105", "", "", "", "", "", "", "", "", "R-22"});
  AddRecord(kPhysicalInventories, {"19930106", "R-22"});
  Keep();
  RunEveryFault({.what = "renaming a refrigerant",
                 .forget = [] { BeginSession(); },
                 .to_save =
                     [&] {
                       // Browse shows R-12 first; on to R-22.
                       console_.Key(key::kPgDn).Key(key::kEnd).Key(key::kBackspace).Key(key::kBackspace).Type("22B");
                     },
                 .leave = [&] { console_.Key(key::kEsc); },
                 .retry = [&] { console_.Key(key::kF10); },
                 .run = [] { return RunRefrigerants(); },
                 .check =
                     [&] {
                       EXPECT_EQ(Column(kRefrigerants, 1), (std::vector<std::string>{"R-12", "R-22B"}));
                       std::vector<std::string> types = Column(kAcquisitions, 3);
                       EXPECT_EQ(std::count(types.begin(), types.end(), "R-22B"), 6);
                       EXPECT_EQ(std::count(types.begin(), types.end(), "R-22"), 0);
                       EXPECT_EQ(Column(kDisposals, 3), (std::vector<std::string>{"R-22B"}));
                       EXPECT_EQ(Column(kJobUsage, 11), (std::vector<std::string>{"R-22B"}));
                       EXPECT_EQ(Column(kPhysicalInventories, 2), (std::vector<std::string>{"R-22B"}));
                     }});
}

TEST_F(SaveFaultTest, SavingTheConfiguration) {
  Keep();
  RunEveryFault({.what = "saving the configuration",
                 .forget = [] {},
                 .to_save = [&] { console_.Type("Cold Company"); },
                 .thing = "configuration",
                 .leave = [] {},
                 .retry = [&] { console_.Key(key::kF10); },
                 .run = [] { return ConfigureProgram(); },
                 .check = [&] { EXPECT_EQ(Column(kConfiguration, 1), (std::vector<std::string>{"Cold Company"})); }});
}

// The data directory on a real file system of 1 MiB (a tmpfs, mounted as
// root, as the tests run in CI) filled up by another file: refrigerants
// are saved until one finds the disk full; it is told, nothing of it is
// stored, and once the other file is gone the same save goes through.
TEST_F(SaveFaultTest, RealFileSystemFillsUp) {
  fs::path disk = data_dir_ / "disk";
  fs::create_directory(disk);
  ASSERT_EQ(mount("kelvo-test", disk.c_str(), "tmpfs", 0, "size=1m"), 0)
      << "mounting a tmpfs needs root: " << std::strerror(errno);
  struct Unmount {
    fs::path at, back;
    ~Unmount() {
      fs::current_path(back);
      umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{disk, data_dir_};
  for (const char* name : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP"})
    fs::copy_file(test::SupportBuildDir() / name, disk / name);
  fs::current_path(disk);
  ASSERT_EQ(OpenDataFiles(), 0);
  CloseAllTables();
  // Another file takes every free byte but a few pages: room for some
  // saves with their journals, not for many.
  {
    int fd = ::open("FILLER", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> chunk(4096, 'x');
    for (std::size_t size = chunk.size(); size > 0; size /= 2)
      while (::write(fd, chunk.data(), size) == ssize_t(size)) {
      }
    ASSERT_EQ(::ftruncate(fd, ::lseek(fd, 0, SEEK_END) - 4 * 4096), 0);
    ::close(fd);
  }
  int saved = 0;
  bool refused = false;
  std::function<void()> save_next = [&] {
    if (Shows("Disk is full: the record was not saved")) {
      refused = true;
      ExpectSound("the disk full");
      EXPECT_EQ(test::ReadReferenceTable(TableFileName(kRefrigerants)).records.size(), std::size_t(saved - 1));
      fs::remove("FILLER");
      console_.Key(' ').Key(key::kF10).Key(key::kEsc);
      return;
    }
    if (saved > 0) {
      EXPECT_TRUE(Shows("  Add   "));
    }
    if (++saved > 200) return;  // never full: the checks below fail
    console_.Type("R-" + std::to_string(1000 + saved)).Key(key::kF10).Then(save_next);
  };
  console_.Then(save_next);
  EXPECT_EQ(RunRefrigerants(), 0);
  EXPECT_TRUE(refused);
  EXPECT_GT(saved, 1);
  EXPECT_EQ(Column(kRefrigerants, 1).size(), std::size_t(saved));
  ExpectSound("after freeing space");
}

}  // namespace
}  // namespace kelvo
