// Shop data for the archive and restore tests: transactions and counts
// written with the record operations, the tables' live records read back
// with the independent reader, and a model of what archiving must move.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/archive_move.h"
#include "store_fixture.h"

namespace kelvo::test {

// Live (not deleted) records of a table file, sorted, deletion mark
// included; the tables must be closed or flushed.
inline std::vector<std::string> LiveRecordsOf(const std::string& file) {
  RefTable t = ReadReferenceTable(file);
  EXPECT_EQ(t.error, "") << file;
  std::vector<std::string> live;
  for (const std::string& r : t.records)
    if (!r.empty() && r[0] != '*') live.push_back(r);
  std::sort(live.begin(), live.end());
  return live;
}

// Live records by table number.
using TableRecords = std::map<int, std::vector<std::string>>;

class ArchiveTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(OpenDataFiles(), 0);
  }

  // Starts again in an empty data directory with the entry tables open.
  void FreshDataDir() {
    CloseAllTables();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(data_dir_);
    std::filesystem::create_directory(data_dir_);
    std::filesystem::current_path(data_dir_);
    CopySupportFiles();
    InitCatalogue();
    ASSERT_EQ(OpenDataFiles(), 0);
  }

  // Adds a refrigerant with a level, an acquisition or disposal, a job,
  // and a physical inventory. Dates are record dates YYYYMMDD.
  void AddRefrigerant(const std::string& type, const std::string& level = "100.00") {
    Ensure(kRefrigerants);
    Append(kRefrigerants, Rec(kRefrigerants, {{1, type}, {10, level}}));
  }
  void AddTransaction(int table, const std::string& invoice, const std::string& date, const std::string& type,
                      const std::string& amount = "10.00") {
    Ensure(table);
    if (table == kJobUsage)
      Append(table, Rec(table, {{1, invoice}, {2, date}, {3, "TECH"}, {4, "CUSTOMER"}, {11, type}, {14, amount}}));
    else
      Append(table, Rec(table, {{1, invoice}, {2, date}, {3, type}, {4, amount}, {5, "VENDOR"}}));
  }
  void AddCount(const std::string& date, const std::string& type, const std::string& actual = "90.00") {
    Ensure(kPhysicalInventories);
    Append(kPhysicalInventories,
           Rec(kPhysicalInventories, {{1, date}, {2, type}, {3, "TECH"}, {4, "100.00"}, {5, actual}}));
  }
  // Opens the table unless it is open.
  void Ensure(int table) {
    if (TableHandle(table) == 0) {
      ASSERT_EQ(OpenTable(table), 0);
    }
  }
  void Append(int table, const std::string& record) {
    Ensure(table);
    AppendRecord(table, record);
    ASSERT_EQ(ErrorCode(), 0) << "table " << table;
  }

  // Random shop data: `types` refrigerants, `counts` physical inventories
  // of each, `transactions` acquisitions, disposals and jobs, dated
  // 1990..1999. Invoices are unique, so no two records collide.
  void FillRandom(std::mt19937& rng, int types, int counts, int transactions) {
    BulkWork bulk;  // one sync at the end, not one a record
    auto day = [&] {
      char date[9];
      std::snprintf(date, sizeof date, "%04d%02d%02d", 1990 + int(rng() % 10), 1 + int(rng() % 12),
                    1 + int(rng() % 28));
      return std::string(date);
    };
    for (int t = 0; t < types; ++t) AddRefrigerant("R-" + std::to_string(t), std::to_string(rng() % 500) + ".00");
    for (int t = 0; t < types; ++t) {
      std::vector<std::string> dates;
      while (int(dates.size()) < counts) {
        std::string d = day();
        if (std::find(dates.begin(), dates.end(), d) == dates.end()) dates.push_back(d);
      }
      for (const std::string& d : dates) AddCount(d, "R-" + std::to_string(t), std::to_string(rng() % 90) + ".50");
    }
    for (int n = 0; n < transactions; ++n) {
      int table = kAcquisitions + int(rng() % 3);
      AddTransaction(table, "I" + std::to_string(n), day(), "R-" + std::to_string(rng() % types),
                     std::to_string(rng() % 40) + ".25");
    }
  }

  // The live records of every table of the moves (2, 3, 4, 8, 12 to 15)
  // and the refrigerant table, by table number; closes the tables.
  TableRecords LiveTables() {
    CloseAllTables();
    TableRecords tables;
    for (int table : {kRefrigerants, kAcquisitions, kDisposals, kJobUsage, kPhysicalInventories, kArchivedAcquisitions,
                      kArchivedDisposals, kArchivedJobUsage, kArchivedInventories}) {
      if (std::filesystem::exists(TableFileName(table)))
        tables[table] = LiveRecordsOf(TableFileName(table));
      else
        tables[table] = {};
    }
    return tables;
  }

  // What archiving first..last must do to the given tables (as LiveTables()
  // gives them): closed transactions and superseded counts of the range
  // go from each live table to its archive table.
  static TableRecords ExpectedAfterArchive(TableRecords tables, std::string_view first, std::string_view last) {
    // Offsets in the record texts: the fields' widths come from the forms.
    auto field = [](int table, int n, const std::string& record) { return Field(table, n, record); };
    std::map<std::string, std::string> newest;
    for (const std::string& r : tables[kPhysicalInventories]) {
      std::string type = UpperCase(TrimRight(field(kPhysicalInventories, 2, r)));
      std::string date = field(kPhysicalInventories, 1, r);
      if (date > newest[type]) newest[type] = date;
    }
    for (const ArchivePair& pair : kArchivePairs) {
      std::vector<std::string> stay, go;
      for (const std::string& r : tables[pair.data_table]) {
        std::string date = field(pair.data_table, pair.date_field, r);
        std::string type = UpperCase(TrimRight(field(pair.data_table, pair.type_field, r)));
        bool has_count = newest.count(type) > 0;
        bool closed = pair.data_table == kPhysicalInventories ? has_count && date < newest[type]
                                                              : has_count && date <= newest[type];
        (closed && date >= first && date <= last ? go : stay).push_back(r);
      }
      tables[pair.data_table] = stay;
      auto& archive = tables[pair.archive_table];
      archive.insert(archive.end(), go.begin(), go.end());
      std::sort(archive.begin(), archive.end());
    }
    return tables;
  }

  // Every table of the moves open, so that Field() can read their layout.
  void OpenMoveLiveTables() {
    for (const ArchivePair& pair : kArchivePairs)
      for (int table : {pair.data_table, pair.archive_table}) Ensure(table);
  }

  void ExpectAllIndexesAgree() {
    OpenMoveLiveTables();
    for (const ArchivePair& pair : kArchivePairs) {
      ExpectIndexesAgree(pair.data_table);
      ExpectIndexesAgree(pair.archive_table);
    }
    CloseAllTables();
  }
};

}  // namespace kelvo::test
