// Every file kept in tests/data/db (the seed files of the fuzz targets and
// any input the fuzzer found failing) is opened as a table and as an index
// and used: each gives codes, never a crash or an endless walk.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datastore/db/dbase.h"

namespace kelvo {
namespace {

void UseAsTable(const std::string& path) {
  int h = 0;
  if (DbOpen(h, path, kDbReadOnly) != 0) return;
  double count = 0;
  int fields = 0;
  ASSERT_EQ(DbRecordCount(h, count), 0);
  ASSERT_EQ(DbFieldCount(h, fields), 0);
  std::string record, value, name, type;
  for (double n = 1; n <= count && n < 1000; ++n) {
    ASSERT_EQ(DbReadRecord(h, n, record), 0) << path << " record " << n;
    for (int f = 1; f <= fields; ++f) {
      int width = 0, decimals = 0;
      ASSERT_EQ(DbFieldInfo(h, f, name, type, width, decimals), 0);
      ASSERT_EQ(DbGetField(h, f, "", value, record), 0);
      ASSERT_EQ(value.size(), std::size_t(width));
    }
  }
  EXPECT_EQ(DbClose(h), 0);
}

void UseAsIndex(const std::string& path) {
  // Work on a copy: keys are added and removed.
  std::string copy = testing::TempDir() + "/fixture_copy.ndx";
  std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
  int h = 0, length = 0;
  if (DbIndexOpen(h, copy, kDbReadWrite, false, "", length, kDbIndexOpenExisting) != 0) return;
  double record = 0;
  int steps = 0;
  for (int rc = DbIndexMove(h, "", record, kMoveFirst); rc == 0 && steps < 100000; ++steps) {
    rc = DbIndexMove(h, "", record, kMoveNext);
  }
  for (int rc = DbIndexMove(h, "", record, kMoveLast); rc == 0 && steps < 200000; ++steps) {
    rc = DbIndexMove(h, "", record, kMovePrevious);
  }
  EXPECT_LT(steps, 200000) << path;
  for (const char* key : {"", "A", "K05", "Z"}) {
    DbIndexMove(h, key, record, kMoveFind);
    DbKeyAdd(h, key, 77);
    DbKeyDelete(h, key, 77);
  }
  DbIndexClose(h);
  std::filesystem::remove(copy);
}

TEST(DbFixtures, KeptFilesOpenWithoutHarm) {
  std::filesystem::path dir = std::filesystem::path(KELVO_TEST_DATA_DIR) / "db";
  ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    SCOPED_TRACE(entry.path().filename().string());
    ASSERT_NO_FATAL_FAILURE(UseAsTable(entry.path().string()));
    ASSERT_NO_FATAL_FAILURE(UseAsIndex(entry.path().string()));
  }
  EXPECT_GE(files, 2);
  // The seeds themselves are sound.
  int h = 0, length = 0;
  ASSERT_EQ(DbOpen(h, (dir / "seed_table.dbf").string(), kDbReadOnly), 0);
  EXPECT_EQ(DbClose(h), 0);
  ASSERT_EQ(DbIndexOpen(h, (dir / "seed_index.ndx").string(), kDbReadOnly, false, "", length, kDbIndexOpenExisting), 0);
  double record = 0;
  EXPECT_EQ(DbIndexMove(h, "K05", record, kMoveFind), 0);
  EXPECT_EQ(DbIndexClose(h), 0);
}

}  // namespace
}  // namespace kelvo
