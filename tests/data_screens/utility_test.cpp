// The compress and reindex utilities, driven through their screens: the
// opening screen, the free-space refusal, a complete run, and a failure in
// the middle that puts the failing table's old files back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/utilities/compress_screen.h"
#include "data_screens/utilities/reindex_screen.h"
#include "data_screens/utilities/utility_screen.h"
#include "datastore/catalogue.h"
#include "datastore/compress.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "datastore/set_aside.h"
#include "datastore/store_fixture.h"
#include "screen/input.h"
#include "shell/ui/window.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::ReadReferenceIndex;
using test::ReadReferenceTable;
using Files = std::vector<std::pair<std::string, std::string>>;

// Data that lets one test body drive either utility: its entry point and the texts its screens
// must show.
struct Utility {
  void (*run)();
  const char* title;
  const char* first_line;
  // Compared after padding to 13 characters, so the two captions, which differ only by a trailing
  // blank, read the same on screen.
  const char* esc_caption;
  const char* no_space;
  const char* failure;
  // The second line of the failure message, shown at row 11 under the failure line.
  const char* advice;
};
const Utility kCompress = {CompressDataFiles,
                           "File Compression Utility",
                           "This utility will remove deleted records from your",
                           "Utility Menu ",
                           "Insufficient disk space for compression",
                           "An error occurred during file compression.",
                           "Please re-index your data files. See "};
const Utility kReindex = {ReindexDataFiles,
                          "File Reindexing Utility",
                          "This utility will create new indexes for your data",
                          "Utility Menu",
                          "Insufficient disk space for reindexing",
                          "An error occurred during file reindexing.",
                          "Please compress your data files. See "};

class UtilityTest : public test::StoreTestOn<test::HeadlessTest> {
 protected:
  void SetUp() override {
    StoreTestOn::SetUp();
    // Window state is reset before each test, so WindowLevel() afterwards reflects only the run
    // under test.
    ResetWindows();
    ASSERT_EQ(OpenDataFiles(), 0);
  }
  void TearDown() override {
    // Clears the probe, since a test's probe lambda captures that test's locals by reference and
    // must not outlive it.
    SetFreeSpaceProbe({});
    StoreTestOn::TearDown();
  }
  // Refrigerants R-22, R-12, R-502, R-134A, R-11 with R-502 and R-11 deleted.
  void FillRefrigerants() {
    for (const char* type : {"R-22", "R-12", "R-502", "R-134A", "R-11"}) {
      AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, type}}));
      ASSERT_EQ(ErrorCode(), 0);
      // Of these types only R-502 has '5' at index 2, so R-502 and R-11 are deleted right after
      // being appended, leaving R-12, R-134A and R-22 live.
      if (type[2] == '5' || std::string(type) == "R-11") DeleteRecord(kRefrigerants, ReadCurrent(kRefrigerants));
    }
  }
  void AddAcquisition(const std::string& invoice, const std::string& type) {
    AppendRecord(kAcquisitions, Rec(kAcquisitions, {{1, invoice}, {2, "19990101"}, {3, type}}));
    ASSERT_EQ(ErrorCode(), 0);
  }
  // Types of the refrigerant table's records in file order, "*" marking
  // deleted ones.
  static std::vector<std::string> RefrigerantFile() {
    std::vector<std::string> types;
    // The reference reader's record text starts with the deletion mark; the next 30 characters are
    // the type field.
    for (const std::string& r : ReadReferenceTable("KVINVENT.DBF").records)
      types.push_back((r[0] == '*' ? "*" : "") + TrimRight(r.substr(1, 30)));
    return types;
  }
  static bool AnyOldFile() {
    // Looks in the working directory, where the tests read the table and index files by their bare
    // names.
    for (const auto& entry : fs::directory_iterator("."))
      if (entry.path().extension() == ".OLD") return true;
    return false;
  }
  static void ExpectAllIndexesAgree() {
    for (int table : kEntryTables) {
      SCOPED_TRACE(TableFileName(table));
      ExpectIndexesAgree(table);
    }
  }
  // Files of every table but the refrigerants, the one the runs change.
  Files OtherFiles() {
    Files files = Snapshot();
    // Drops KVINVENT.DBF and its KVINVEN1.NDX, KVINVEN2.NDX index files, leaving only the tables a
    // failed run must not touch.
    std::erase_if(files, [](const auto& f) { return f.first.rfind("KVINVEN", 0) == 0; });
    return files;
  }
};

TEST_F(UtilityTest, OpeningScreensAndLeavingWithEsc) {
  // With every table closed, the snapshot shows what is on disk, which the utilities work on.
  CloseAllTables();
  Files before = Snapshot();
  for (const Utility& u : {kCompress, kReindex}) {
    SCOPED_TRACE(u.title);
    // The check runs once the screen is drawn, before the scripted keys reach it.
    console_.Then([&] {
      EXPECT_EQ(Text(1, 1, 8), " Utility");
      EXPECT_EQ(console_.CharAt(1, 9), 179);
      EXPECT_EQ(console_.CharAt(2, 9), 207);
      EXPECT_EQ(console_.CharAt(2, 1), 213);  // style 3: double top, single sides
      EXPECT_EQ(console_.CharAt(23, 80), 190);
      EXPECT_EQ(Text(1, 28, static_cast<int>(std::strlen(u.title))), u.title);
      EXPECT_EQ(Text(6, 15, static_cast<int>(std::strlen(u.first_line))), u.first_line);
      EXPECT_EQ(Text(12, 21, 37), "Press <F10> to start or <Esc> to exit");
      EXPECT_EQ(Text(24, 3, 7), " Alt H ");
      EXPECT_EQ(Text(24, 12, 4), "Help");
      EXPECT_EQ(Text(24, 19, 7), "  Esc  ");
      EXPECT_EQ(Text(24, 28, 13), PadRight(u.esc_caption, 13));
      EXPECT_EQ(Attr(24, 19), 143);
      EXPECT_EQ(console_.CharAt(25, 20), 223);
      EXPECT_EQ(console_.CharAt(24, 26), 220);
    });
    // 'x' is not an action key, so the screen stays until Esc leaves it.
    console_.Key('x').Key(key::kEsc);
    u.run();
    EXPECT_TRUE(console_.ScriptDone());
    // The Esc button does the same.
    console_.Click(24, 22);
    u.run();
    EXPECT_TRUE(console_.ScriptDone());
  }
  // Neither way of leaving changed a file or sounded a tone.
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(console_.Tones().empty());
}

TEST_F(UtilityTest, HelpOpensPageTwelve) {
  auto page_shown = [&] { EXPECT_NE(console_.Find("Archive, Restore, Compress, Re-Index").first, 0); };
  // Alt H and a click inside " Alt H " both open the help page; each Esc closes it, and the last
  // Esc leaves the utility.
  console_.Key(key::kAltH).Then(page_shown).Key(key::kEsc).Click(24, 5).Then(page_shown).Key(key::kEsc).Key(key::kEsc);
  CompressDataFiles();
  EXPECT_TRUE(console_.ScriptDone());
}

TEST_F(UtilityTest, TooLittleSpaceChangesNothing) {
  FillRefrigerants();
  CloseAllTables();
  // The probe is set against the refrigerant table's size; if the file is 1000 bytes, 1999 free
  // bytes are refused below and 2000 are accepted further down.
  std::int64_t table_size = static_cast<std::int64_t>(fs::file_size("KVINVENT.DBF"));
  SetFreeSpaceProbe([&] { return 2 * table_size - 1; });
  Files before = Snapshot();
  for (const Utility& u : {kCompress, kReindex}) {
    SCOPED_TRACE(u.title);
    // F10 starts the run, the refusal message must appear, and Enter dismisses it.
    console_.Key(key::kF10).Then([&] { EXPECT_NE(Find(u.no_space).first, 0); }).Key(key::kEnter);
    u.run();
    EXPECT_TRUE(console_.ScriptDone());
    // The refusal leaves error code 200 set and every file as it was, for both utilities.
    EXPECT_EQ(ErrorCode(), 200);
    EXPECT_EQ(Snapshot(), before);
  }
  // Exactly twice the largest table is enough.
  SetFreeSpaceProbe([&] { return 2 * table_size; });
  console_.Key(key::kF10);
  ReindexDataFiles();
  EXPECT_EQ(ErrorCode(), 0);
}

TEST_F(UtilityTest, CompressionKeepsLiveRecordsInFirstIndexOrder) {
  FillRefrigerants();
  AddAcquisition("INV1", "R-22");
  AddAcquisition("INV2", "R-22");
  GoTop(kAcquisitions);
  DeleteRecord(kAcquisitions, ReadCurrent(kAcquisitions));
  NextRecord(kAcquisitions);
  // Both acquisitions are now deleted, so compression must leave that table empty.
  DeleteRecord(kAcquisitions, ReadCurrent(kAcquisitions));  // all deleted
  CloseAllTables();
  console_.Key(key::kF10).Then([&] { EXPECT_EQ(Text(11, 25, 30), "Updating files, please wait..."); });
  CompressDataFiles();
  EXPECT_EQ(ErrorCode(), 0);
  // A successful run sounds two tones of 1500 and closes every window it opened.
  EXPECT_EQ(console_.Tones(), (std::vector<int>{1500, 1500}));
  EXPECT_EQ(WindowLevel(), 0);
  // Records were appended as R-22, R-12, R-134A; after compression they lie in the first index's
  // key order instead.
  EXPECT_EQ(RefrigerantFile(), (std::vector<std::string>{"R-12", "R-134A", "R-22"}));
  EXPECT_TRUE(ReadReferenceTable("KVAQUI.DBF").records.empty());
  EXPECT_FALSE(AnyOldFile());
  ExpectAllIndexesAgree();

  // An independent dBASE reader sees the same records.
  int status = -1;
  // An outside reader, run as a separate command, must agree with the written file.
  std::string dump = test::RunCommand("dbf_dump --fields TYPE KVINVENT.DBF", &status);
  EXPECT_EQ(status, 0);
  std::istringstream lines(dump);
  std::vector<std::string> types;
  for (std::string line; std::getline(lines, line);) types.push_back(TrimRight(line));
  EXPECT_EQ(types, (std::vector<std::string>{"R-12", "R-134A", "R-22"}));
  // ... and walks the first index in key order onto record numbers 1, 2, 3.
  std::string walk =
      test::RunCommand(R"(perl -MXBase::Index -e '$x = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr; )"
                       R"($x->prepare_select or die $x->errstr; )"
                       R"(while (my ($k, $v) = $x->fetch) { $k =~ s/ +$//; print "$k\@$v\n" }' KVINVEN1.NDX)",
                       &status);
  EXPECT_EQ(status, 0);
  // Each key points at its new record number, so the index was rewritten to match the rearranged
  // records.
  EXPECT_EQ(walk, "R-12@1\nR-134A@2\nR-22@3\n");
}

// Table 2's first index misses a live record: compressing it would lose that
// record, so table 2 fails and gets its old files back; table 1 stays done
// and the tables after it are not touched.
TEST_F(UtilityTest, CompressionFailureInTheMiddlePutsTheOldFilesBack) {
  FillRefrigerants();
  AddAcquisition("INV1", "R-22");
  AddAcquisition("INV2", "R-12");
  std::string key = BuildKey(kAcquisitions, 1, ReadCurrent(kAcquisitions));
  // Removes the index entry of the current acquisition (INV2), so the first index no longer covers
  // every live record.
  ASSERT_EQ(DbKeyDelete(IndexHandle(kAcquisitions, 1), key, RecordNumber(kAcquisitions)), 0);
  CloseAllTables();
  // Taken before the run: the acquisition table, after its failure, and the tables after it must
  // match this exactly.
  Files others = OtherFiles();
  console_.Key(key::kF10)
      .Then([&] {
        EXPECT_EQ(Text(10, 19, 42), "An error occurred during file compression.");
        EXPECT_EQ(Text(11, 19, 37), "Please re-index your data files. See ");
        EXPECT_EQ(Text(12, 19, 39), "Appendix A, 'In Case of Difficulty' for");
        EXPECT_EQ(Text(13, 19, 41), "further information about this operation.");
        EXPECT_EQ(Text(15, 27, 25), "Press any key to continue");
        EXPECT_EQ(Attr(15, 27), 71);
        EXPECT_EQ(Attr(10, 19), 79);
      })
      .Key(' ');
  CompressDataFiles();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_NE(ErrorCode(), 0);
  // A failure sounds one 220 tone instead of the two success tones.
  EXPECT_EQ(console_.Tones(), std::vector<int>{220});
  // The refrigerant table, compressed before the failure, keeps its compressed form.
  EXPECT_EQ(RefrigerantFile(), (std::vector<std::string>{"R-12", "R-134A", "R-22"}));
  EXPECT_EQ(OtherFiles(), others);
  EXPECT_FALSE(AnyOldFile());
  // Reindexing repairs the index, and compression then succeeds.
  console_.Key(key::kF10);
  ReindexDataFiles();
  ASSERT_EQ(ErrorCode(), 0);
  console_.Key(key::kF10);
  CompressDataFiles();
  EXPECT_EQ(ErrorCode(), 0);
  // After the reindex restores the missing key, compression keeps both acquisitions.
  EXPECT_EQ(ReadReferenceTable("KVAQUI.DBF").records.size(), 2u);
}

TEST_F(UtilityTest, ReindexingRebuildsMissingAndDamagedIndexes) {
  FillRefrigerants();
  AddAcquisition("INV1", "R-22");
  AddAcquisition("INV2", "R-12");
  CloseAllTables();
  // Reindexing must not change the table file's bytes, only its index files.
  std::string table_before = Slurp("KVINVENT.DBF");
  fs::remove("KVINVEN2.NDX");
  {
    std::ofstream damaged("KVINVEN1.NDX", std::ios::binary | std::ios::trunc);
    // Overwrites the index with 700 copies of one byte, so it is damaged rather than missing.
    damaged << std::string(700, '\xEE');
  }
  fs::remove("KVAQUI3.NDX");
  console_.Key(key::kF10);
  ReindexDataFiles();
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(console_.Tones(), (std::vector<int>{1500, 1500}));
  EXPECT_EQ(Slurp("KVINVENT.DBF"), table_before);
  EXPECT_FALSE(AnyOldFile());
  ExpectAllIndexesAgree();
  EXPECT_EQ(ReadReferenceIndex("KVINVEN1.NDX").entries.size(), 3u);  // deleted records get no keys

  // The rebuilt files open and serve the record operations.
  ASSERT_EQ(OpenDataFiles(), 0);
  SeekRecord(kRefrigerants, RecordWithField(kRefrigerants, 1, "r-134a"));
  EXPECT_EQ(TrimRight(FieldText(kRefrigerants, 1)), "R-134A");
}

// Table 2 holds two live records with one unique key (written behind the
// index's back): its rebuild fails, its old index files come back, and
// table 1, done before it, keeps its new indexes.
TEST_F(UtilityTest, ReindexingFailureInTheMiddlePutsTheOldIndexesBack) {
  FillRefrigerants();
  AddAcquisition("INV1", "R-22");
  std::string copy = ReadCurrent(kAcquisitions);
  double appended = 0;
  // Writes a copy of the record straight to the table, bypassing the index, so two live records
  // share a key that must be unique.
  ASSERT_EQ(DbWriteRecord(TableHandle(kAcquisitions), appended, copy), 0);
  CloseAllTables();
  // Removing the refrigerants' second index makes it visible that their rebuild, done before the
  // failure, was kept.
  fs::remove("KVINVEN2.NDX");
  Files others = OtherFiles();
  console_.Key(key::kF10)
      .Then([&] {
        EXPECT_EQ(Text(10, 19, 41), "An error occurred during file reindexing.");
        EXPECT_EQ(Text(11, 19, 37), "Please compress your data files. See ");
      })
      .Key(key::kEsc);
  ReindexDataFiles();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(ErrorCode(), 124);
  EXPECT_EQ(console_.Tones(), std::vector<int>{220});
  EXPECT_EQ(OtherFiles(), others);
  EXPECT_FALSE(AnyOldFile());
  // The refrigerant indexes, rebuilt before the failure, still agree with their table.
  ExpectIndexesAgree(kRefrigerants);
}

TEST_F(UtilityTest, OldFileNames) {
  EXPECT_EQ(OldFileName("KVINVENT.DBF"), "KVINVENT.OLD");
  // Only the extension is replaced, so a table's files must differ in their stems to stay apart.
  EXPECT_EQ(OldFileName("KVINVEN1.NDX"), "KVINVEN1.OLD");
  // The files one run sets aside never share an ".OLD" name.
  for (int table : kEntryTables) {
    std::vector<std::string> names{OldFileName(TableFileName(table))};
    for (int i = 1; i <= IndexCount(table); ++i) names.push_back(OldFileName(IndexFileName(table, i)));
    std::sort(names.begin(), names.end());
    // Sorting brings equal names together, so adjacent_find reports any two files of one table
    // that would share an ".OLD" name.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << table;
  }
}

}  // namespace
}  // namespace kelvo
