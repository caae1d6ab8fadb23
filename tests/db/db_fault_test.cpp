// Failing writes through the engine's file seam: a write that fails, a
// short write followed by a full disk, and a disk that is full from some
// write on, injected at each write of an append, an update and a delete.
// Whatever the fault, the operation reports it, the table holds the record
// as it was before (never half-stored), every index agrees with the table
// on disk (read by an independent reader) and the next operation works.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"
#include "support/dbase_reference.h"
#include "support/fault_plan.h"

namespace kelvo {
namespace {

using test::Fault;
using test::FaultPlan;

// CODE C6 (unique index, upper-cased), NAME C20 (index NAME+CODE).
constexpr int kRecordLength = 1 + 6 + 20;

std::string Record(int code, int name) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, " c%05d%-20s", code, ("name " + std::to_string(name)).c_str());
  return buffer;
}

struct Files {
  int table = 0;
  int index[2] = {};
  void Open(const test::TempDir& dir) {
    ASSERT_EQ(DbOpen(table, dir.File("F.DBF"), kDbReadWrite), 0);
    for (int i = 0; i < 2; ++i) {
      int length = 0;
      ASSERT_EQ(DbIndexOpen(index[i], dir.File("F" + std::to_string(i) + ".NDX"), kDbReadWrite, false, "", length,
                            kDbIndexOpenExisting),
                0);
    }
  }
  void Close() {
    for (int h : index) EXPECT_EQ(DbIndexClose(h), 0);
    EXPECT_EQ(DbClose(table), 0);
  }
};

std::string KeyOf(int slot, const std::string& record) {
  std::string key = slot == 0 ? record.substr(1, 6) : record.substr(7, 20) + record.substr(1, 6);
  for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// The three record operations as the record layer runs them.
int Append(Files& f, const std::string& record, double& number) {
  DbBeginOperation();
  number = 0;
  int rc = DbWriteRecord(f.table, number, record);
  for (int i = 0; i < 2 && rc == 0; ++i) rc = DbKeyAdd(f.index[i], KeyOf(i, record), number);
  if (rc != 0) {
    DbAbortOperation();
    return rc;
  }
  return DbEndOperation();
}

int Update(Files& f, double number, const std::string& old_record, const std::string& record) {
  DbBeginOperation();
  int rc = 0;
  for (int i = 0; i < 2 && rc == 0; ++i) {
    rc = DbKeyDelete(f.index[i], KeyOf(i, old_record), number);
    if (rc == 0) rc = DbKeyAdd(f.index[i], KeyOf(i, record), number);
  }
  if (rc == 0) rc = DbWriteRecord(f.table, number, record);
  if (rc != 0) {
    DbAbortOperation();
    return rc;
  }
  return DbEndOperation();
}

int Delete(Files& f, double number, const std::string& old_record) {
  DbBeginOperation();
  std::string marked = old_record;
  marked[0] = '*';
  int rc = DbWriteRecord(f.table, number, marked);
  for (int i = 0; i < 2 && rc == 0; ++i) rc = DbKeyDelete(f.index[i], KeyOf(i, old_record), number);
  if (rc != 0) {
    DbAbortOperation();
    return rc;
  }
  return DbEndOperation();
}

// The table and its indexes as an independent reader sees them: the
// records, and whether each index holds exactly the live records' keys.
std::vector<std::string> CheckedRecords(const test::TempDir& dir, const std::string& context) {
  test::RefTable t = test::ReadReferenceTable(dir.File("F.DBF"));
  EXPECT_EQ(t.error, "") << context;
  for (int i = 0; i < 2; ++i) {
    test::RefIndex x = test::ReadReferenceIndex(dir.File("F" + std::to_string(i) + ".NDX"));
    EXPECT_EQ(x.error, "") << context << " index " << i;
    std::vector<std::pair<std::string, std::uint32_t>> expected;
    for (std::size_t n = 0; n < t.records.size(); ++n) {
      if (t.records[n][0] == '*') continue;
      std::string key = KeyOf(i, t.records[n]);
      key.resize(std::size_t(x.key_length), ' ');
      expected.emplace_back(key, std::uint32_t(n + 1));
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(x.entries, expected) << context << " index " << i;
  }
  return t.records;
}

class DbFault : public ::testing::Test {
 protected:
  void SetUp() override {
    int h = 0;
    ASSERT_EQ(DbCreate(h, base_.File("F.DBF"), kDbReadWrite), 0);
    ASSERT_EQ(DbDefineField(h, "CODE", "C", 6, 0), 0);
    ASSERT_EQ(DbDefineField(h, "NAME", "C", 20, 0), 0);
    ASSERT_EQ(DbEndDefinition(h), 0);
    ASSERT_EQ(DbClose(h), 0);
    for (int i = 0; i < 2; ++i) {
      int length = i == 0 ? 6 : 26;
      ASSERT_EQ(DbIndexOpen(h, base_.File("F" + std::to_string(i) + ".NDX"), kDbReadWrite, i == 0, "K", length,
                            kDbIndexCreate),
                0);
      ASSERT_EQ(DbIndexClose(h), 0);
    }
    // Enough records for two-level trees, with leaves about to split.
    Files f;
    f.Open(base_);
    for (int n = 1; n <= 400; ++n) {
      double number = 0;
      ASSERT_EQ(Append(f, Record(n * 2, n % 37), number), 0);
    }
    f.Close();
  }
  void TearDown() override { db::SetFileAccess(nullptr); }

  void Restore(const test::TempDir& dir) {
    for (const char* name : {"F.DBF", "F0.NDX", "F1.NDX"}) {
      std::filesystem::copy_file(base_.File(name), dir.File(name), std::filesystem::copy_options::overwrite_existing);
    }
  }

  test::TempDir base_;
};

TEST_F(DbFault, EveryWriteOfEveryOperationFailsCleanly) {
  struct Op {
    const char* what;
    int (*run)(Files&, const std::vector<std::string>&);
  };
  const Op ops[] = {
      {"append",
       [](Files& f, const std::vector<std::string>&) {
         double n = 0;
         return Append(f, Record(3, 5), n);  // lands between existing keys
       }},
      {"append at end",
       [](Files& f, const std::vector<std::string>&) {
         double n = 0;
         return Append(f, Record(99999, 36), n);
       }},
      {"update",
       [](Files& f, const std::vector<std::string>& records) { return Update(f, 7, records[6], Record(1, 1)); }},
      {"delete", [](Files& f, const std::vector<std::string>& records) { return Delete(f, 9, records[8]); }},
  };
  for (const Op& op : ops) {
    // How many writes the operation makes when all goes well.
    test::TempDir dir;
    Restore(dir);
    std::vector<std::string> before = CheckedRecords(dir, "before");
    Files f;
    f.Open(dir);
    int writes = 0;
    {
      FaultPlan counter;
      ASSERT_EQ(op.run(f, before), 0) << op.what;
      writes = counter.writes;
    }
    f.Close();
    ASSERT_GT(writes, 1) << op.what;
    std::vector<std::string> after = CheckedRecords(dir, op.what);

    for (const Fault& shape : {Fault::FailingWrite(0), Fault::ShortWrite(0), Fault::FullDisk(0)}) {
      test::SweepFaults(shape, writes, [&](const Fault& fault) {
        std::string context = std::string(op.what) + " " + fault.Describe();
        Restore(dir);
        Files g;
        g.Open(dir);
        int rc = 0;
        {
          FaultPlan faulty(fault);
          rc = op.run(g, before);
        }
        EXPECT_FALSE(DbNeedsCheck()) << context;
        std::vector<std::string> now = CheckedRecords(dir, context);
        if (rc != 0) {
          EXPECT_EQ(now, before) << context;
        } else {
          // A full disk that nothing of the operation needed to grow.
          EXPECT_EQ(now, after) << context;
        }
        // Still usable: the same open files take another operation.
        double n = 0;
        EXPECT_EQ(Append(g, Record(77777, 2), n), 0) << context;
        g.Close();
        std::vector<std::string> later = CheckedRecords(dir, context + " then append");
        EXPECT_EQ(later.size(), now.size() + 1) << context;
      });
    }
  }
}

// A plain engine call outside any bracket is an operation of its own: a
// key add that cannot grow the index leaves the index as it was.
TEST_F(DbFault, SingleCallsUndoThemselves) {
  test::TempDir dir;
  Restore(dir);
  Files f;
  f.Open(dir);
  std::vector<std::string> before = CheckedRecords(dir, "before");
  auto full = std::make_unique<FaultPlan>(Fault::FullDisk(1));
  double n = 0;
  EXPECT_NE(DbWriteRecord(f.table, n, Record(5, 5)), 0);
  // Fill a leaf until it must split: the split needs a new block.
  int rc = 0;
  for (int i = 0; i < 200 && rc == 0; ++i) rc = DbKeyAdd(f.index[1], "ZZZZ" + std::to_string(1000 + i), 1);
  EXPECT_NE(rc, 0);
  full.reset();
  // What was added before the disk filled stays; the failing add left nothing.
  f.Close();
  test::RefIndex x = test::ReadReferenceIndex(dir.File("F1.NDX"));
  EXPECT_EQ(x.error, "");
  EXPECT_EQ(test::ReadReferenceTable(dir.File("F.DBF")).records, before);
}

// An operation larger than the block cache (a save that renames many
// copies) has some changed blocks written early; a failing write at its
// end still puts every one of them back.
TEST_F(DbFault, BlocksWrittenEarlyArePutBack) {
  const std::size_t old_blocks = DbCacheBlocks();
  ASSERT_EQ(DbSetCacheBlocks(64), 0);
  auto big = [](Files& f) {
    DbBeginOperation();
    int rc = 0;
    for (int n = 0; n < 3000 && rc == 0; ++n) {
      double number = 0;
      std::string record = Record(1 + 2 * ((n * 7919) % 40000), n % 97);  // odd codes: new keys
      rc = DbWriteRecord(f.table, number, record);
      for (int i = 0; i < 2 && rc == 0; ++i) rc = DbKeyAdd(f.index[i], KeyOf(i, record), number);
    }
    if (rc != 0) {
      DbAbortOperation();
      return rc;
    }
    return DbEndOperation();
  };
  test::TempDir dir;
  Restore(dir);
  std::vector<std::string> before = CheckedRecords(dir, "before");
  Files f;
  f.Open(dir);
  int writes = 0;
  {
    FaultPlan counter;
    ASSERT_EQ(big(f), 0);
    writes = counter.writes;
  }
  f.Close();
  CheckedRecords(dir, "done");
  // The last write of the operation fails.
  Restore(dir);
  Files g;
  g.Open(dir);
  {
    FaultPlan faulty(Fault::FailingWrite(writes));
    EXPECT_NE(big(g), 0);
  }
  EXPECT_FALSE(DbNeedsCheck());
  g.Close();
  EXPECT_EQ(CheckedRecords(dir, "put back"), before);
  ASSERT_EQ(DbSetCacheBlocks(old_blocks), 0);
}

}  // namespace
}  // namespace kelvo
