// Shared set-up for the data-store tests: the real support files in a fresh
// data directory, a filled catalogue, record texts built field by field, and
// a check of every index file against its table read by the independent
// reference reader.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "support/data_dir_fixture.h"
#include "support/dbase_reference.h"

namespace kelvo::test {

// On a plain data directory for the store's own tests; the utility screens'
// tests put it on the headless console's fixture.
template <class Base>
class StoreTestOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    SetError(0);
    this->CopySupportFiles();
    InitCatalogue();
  }
  void TearDown() override {
    CloseAllTables();
    Base::TearDown();
  }

  // A blank record of an open table with the given fields set.
  static std::string Rec(int table, std::initializer_list<std::pair<int, std::string>> fields) {
    std::string record = BlankRecord(table);
    for (const auto& [field, value] : fields) {
      std::string name, type;
      int width = 0, decimals = 0;
      DbFieldInfo(TableHandle(table), field, name, type, width, decimals);
      DbPutField(TableHandle(table), field, name, PadRight(value, width), record);
    }
    return record;
  }

  // The raw text of one field of a record text.
  static std::string Field(int table, int field, const std::string& record) {
    std::string value;
    DbGetField(TableHandle(table), field, {}, value, record);
    return value;
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Every file of the directory with its bytes.
  std::vector<std::pair<std::string, std::string>> Snapshot(std::string_view prefix = {}) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : std::filesystem::directory_iterator(this->data_dir_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0 && name.find(".Q") == std::string::npos && name.find(".HLP") == std::string::npos)
        files.emplace_back(name, Slurp(entry.path().string()));
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  // Checks, with the reference reader, that each index file of a table holds
  // exactly one entry per live record, with the record's key, in key and
  // record order. Flushes the engine first so that open files can be read.
  static void ExpectIndexesAgree(int table) {
    DbFlushAll();
    RefTable t = ReadReferenceTable(TableFileName(table));
    ASSERT_EQ(t.error, "") << TableFileName(table);
    std::vector<int> offsets{1};
    for (const RefField& f : t.fields) offsets.push_back(offsets.back() + f.width);
    for (int index = 1; index <= IndexCount(table); ++index) {
      RefIndex x = ReadReferenceIndex(IndexFileName(table, index));
      ASSERT_EQ(x.error, "") << IndexFileName(table, index);
      std::vector<std::pair<std::string, std::uint32_t>> expected;
      for (std::size_t r = 0; r < t.records.size(); ++r) {
        const std::string& rec = t.records[r];
        if (rec[0] == '*') continue;
        std::string key;
        for (int field : IndexAt(table, index).key_fields)
          key += rec.substr(offsets[field - 1], t.fields[field - 1].width);
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        key.resize(x.key_length, ' ');
        expected.emplace_back(key, static_cast<std::uint32_t>(r + 1));
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(x.entries, expected) << IndexFileName(table, index);
    }
  }
};

using StoreTest = StoreTestOn<DataDirTest>;

}  // namespace kelvo::test
