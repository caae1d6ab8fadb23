// The table half of the dBASE engine: what DbCreate ... DbWriteRecord put on
// disk, field access, and refusal of damaged tables.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "datastore/db/dbase.h"
#include "support/child_process.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

using test::ReadReferenceTable;
using test::TempDir;

// A small table: CODE C5, QTY N6.2, WHEN D8, OK L1 (record length 21).
int MakeTable(const std::string& path) {
  int h = 0;
  // Each step runs only while rc is still 0, so the code returned is that of the first step that
  // failed; h stays 0 unless DbCreate gave a handle.
  int rc = DbCreate(h, path, kDbReadWrite);
  if (rc == 0) rc = DbDefineField(h, "code", "C", 5, 0);
  if (rc == 0) rc = DbDefineField(h, "QTY", "N", 6, 2);
  if (rc == 0) rc = DbDefineField(h, "WHEN", "D", 8, 0);
  if (rc == 0) rc = DbDefineField(h, "OK", "L", 1, 0);
  if (rc == 0) rc = DbEndDefinition(h);
  // The handle is closed even after a failed definition, so none stays open, and the close's own
  // code is returned only when every earlier step succeeded.
  if (h != 0) {
    int close_rc = DbClose(h);
    if (rc == 0) rc = close_rc;
  }
  return rc;
}

std::string Record(const std::string& code, const std::string& qty, const std::string& when, char ok) {
  // The leading blank is the record's deletion flag; with fields passed at their exact widths the
  // result is 1 + 5 + 6 + 8 + 1 = 21 bytes, the record length MakeTable declares.
  return " " + code + qty + when + std::string(1, ok);
}

void WriteBytes(const std::string& path, std::size_t offset, const std::string& bytes) {
  // Opened for input and output, so the file is not truncated: only the given bytes are
  // overwritten, in place.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(std::streamoff(offset));
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(DbTable, CreatedFileIsPlainDbase3) {
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_EQ(MakeTable(path), 0);
  test::RefTable t = ReadReferenceTable(path);
  ASSERT_EQ(t.error, "");
  EXPECT_EQ(t.version, 3);
  EXPECT_EQ(t.code_page, 1);
  // A 32-byte file header, one 32-byte descriptor for each of the four fields and a one-byte
  // terminator: 161.
  EXPECT_EQ(t.header_length, 32 + 4 * 32 + 1);
  EXPECT_EQ(t.record_length, 21);
  EXPECT_EQ(t.record_count, 0u);
  EXPECT_TRUE(t.end_marker);
  ASSERT_EQ(t.fields.size(), 4u);
  EXPECT_EQ(t.fields[0].name, "CODE");
  EXPECT_EQ(t.fields[1].type, 'N');
  EXPECT_EQ(t.fields[1].decimals, 2);
  EXPECT_EQ(t.fields[2].width, 8);
  EXPECT_EQ(t.fields[3].type, 'L');
  // Only a non-zero month is checked, since the date in the header depends on when the test runs.
  EXPECT_GT(t.month, 0);
}

TEST(DbTable, AppendIsOnDiskBeforeClose) {
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_EQ(MakeTable(path), 0);
  int h = 0;
  ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
  int length = 0;
  ASSERT_EQ(DbInfo(h, length), 0);
  EXPECT_EQ(length, 21);
  double n = 0;
  ASSERT_EQ(DbWriteRecord(h, n, Record("AB123", "  1.50", "20240131", 'T')), 0);
  // A record number of 0 asks for an append, and the engine writes the new record's number back
  // into n.
  EXPECT_EQ(n, 1.0);
  n = 0;
  ASSERT_EQ(DbWriteRecord(h, n, Record("ZZ999", "  2.00", "19991231", 'F')), 0);
  EXPECT_EQ(n, 2.0);
  // Seen by an independent reader while the table is still open.
  test::RefTable t = ReadReferenceTable(path);
  ASSERT_EQ(t.error, "");
  ASSERT_EQ(t.record_count, 2u);
  EXPECT_EQ(t.records[1], Record("ZZ999", "  2.00", "19991231", 'F'));
  EXPECT_TRUE(t.end_marker);
  // Rewrite in place.
  double one = 1;
  // A number of an existing record rewrites it in place; only the flag byte changes, to '*', which
  // marks the record deleted.
  ASSERT_EQ(DbWriteRecord(h, one, "*" + Record("AB123", "  1.50", "20240131", 'T').substr(1)), 0);
  std::string back;
  ASSERT_EQ(DbReadRecord(h, 1, back), 0);
  EXPECT_EQ(back[0], '*');
  ASSERT_EQ(DbClose(h), 0);
  EXPECT_EQ(ReadReferenceTable(path).records[0][0], '*');
}

TEST(DbTable, FieldAccessByNumberAndName) {
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_EQ(MakeTable(path), 0);
  int h = 0;
  ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
  std::string record(21, ' ');
  // Field 0 selects by name, matched without regard to case, so "qty" finds QTY; a number from 1
  // selects by position and the empty name is not used.
  ASSERT_EQ(DbPutField(h, 0, "qty", "  9.25", record), 0);
  ASSERT_EQ(DbPutField(h, 1, "", "X1   ", record), 0);
  // Flag blank, CODE "X1   " in bytes 1 to 5, QTY "  9.25" in bytes 6 to 11, and the untouched
  // WHEN and OK left as blanks: 21 bytes.
  EXPECT_EQ(record, " X1     9.25         ");
  std::string value;
  ASSERT_EQ(DbGetField(h, 0, "Code", value, record), 0);
  EXPECT_EQ(value, "X1   ");
  std::string name, type;
  int width = 0, decimals = 0;
  // Field numbers count from 1, so 3 is WHEN.
  ASSERT_EQ(DbFieldInfo(h, 3, name, type, width, decimals), 0);
  EXPECT_EQ(name, "WHEN");
  EXPECT_EQ(type, "D");
  EXPECT_EQ(width, 8);

  struct Case {
    int field;
    const char* name;
    std::string value;
    int code;
  };
  // A value must have exactly the field's width, longer or shorter, and the field must exist, by
  // number or by name.
  const Case cases[] = {
      {1, "", "TOO LONG", dberr::kWrongWidth},
      {1, "", "ABC", dberr::kWrongWidth},
      {9, "", "ABCDE", dberr::kNoSuchField},
      {0, "NOPE", "ABCDE", dberr::kNoSuchField},
  };
  for (const Case& c : cases) {
    std::string r = record;
    EXPECT_EQ(DbPutField(h, c.field, c.name, c.value, r), c.code) << c.value;
    // A refused put leaves the record exactly as it was.
    EXPECT_EQ(r, record);
  }
  std::string short_record(10, ' ');
  // A record shorter than the table's record length is refused, both for a field put and for a
  // write.
  EXPECT_EQ(DbPutField(h, 1, "", "ABCDE", short_record), dberr::kWrongWidth);
  double n = 0;
  EXPECT_EQ(DbWriteRecord(h, n, "short"), dberr::kWrongWidth);
  // The table still has no records, so neither reading record 1 nor writing to number 5 names an
  // existing record.
  EXPECT_EQ(DbReadRecord(h, 1, value), dberr::kBadRecordNumber);
  n = 5;
  EXPECT_EQ(DbWriteRecord(h, n, record), dberr::kBadRecordNumber);
  ASSERT_EQ(DbClose(h), 0);
  // After a close the handle is no longer valid for any call, a second close included.
  EXPECT_EQ(DbClose(h), dberr::kBadHandle);
  EXPECT_EQ(DbReadRecord(h, 1, value), dberr::kBadHandle);
}

TEST(DbTable, DefinitionsRefused) {
  TempDir dir;
  int h = 0;
  ASSERT_EQ(DbCreate(h, dir.File("D.DBF"), kDbReadWrite), 0);
  struct Case {
    const char* name;
    const char* type;
    int width, decimals;
  };
  // Refused: an empty name, a name of more than ten characters, an unknown type, widths 0 and 255
  // for C, a date not 8 wide, a logical not 1 wide, four decimals in a width of five, and a name
  // starting with a digit.
  const Case bad[] = {{"", "C", 5, 0},    {"ELEVENCHARSX", "C", 5, 0},
                      {"A", "X", 5, 0},   {"A", "C", 0, 0},
                      {"A", "C", 255, 0}, {"A", "D", 6, 0},
                      {"A", "L", 2, 0},   {"A", "N", 5, 4},
                      {"1A", "C", 5, 0}};
  for (const Case& c : bad) {
    EXPECT_EQ(DbDefineField(h, c.name, c.type, c.width, c.decimals), dberr::kBadDefinition)
        << c.name << c.type << c.width;
  }
  ASSERT_EQ(DbDefineField(h, "A", "C", 3, 0), 0);
  // Names compare without regard to case, so "a" repeats "A".
  EXPECT_EQ(DbDefineField(h, "a", "C", 3, 0), dberr::kBadDefinition);  // same name
  std::string record;
  // Records cannot be read while fields are still being defined, and no field can be defined after
  // the definition ends.
  EXPECT_EQ(DbReadRecord(h, 1, record), dberr::kWrongState);
  ASSERT_EQ(DbEndDefinition(h), 0);
  EXPECT_EQ(DbDefineField(h, "B", "C", 3, 0), dberr::kWrongState);
  ASSERT_EQ(DbClose(h), 0);
}

// Damaged or foreign tables: each refused with a code, never read past.
TEST(DbTable, DamagedTablesRefused) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    int code;
  };
  // Each case patches a closed table of three records: offset 8 holds the header length, 10 the
  // record length (21 becomes 22), 32 + 4 * 32 the terminator, and 32 + 11 the type byte of the
  // first field.
  const Case cases[] = {
      {"version byte", 0, std::string("\x30", 1), dberr::kNotDbase},
      {"version 04", 0, std::string("\x04", 1), dberr::kNotDbase},
      {"header length too small", 8, std::string("\x40\x00", 2), dberr::kNotDbase},
      {"header length past end", 8, std::string("\x00\x10", 2), dberr::kNotDbase},
      {"record length disagrees", 10, std::string("\x16\x00", 2), dberr::kNotDbase},
      {"terminator missing", 32 + 4 * 32, std::string("\x00", 1), dberr::kNotDbase},
      {"bad field type", 32 + 11, std::string("X", 1), dberr::kNotDbase},
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::string path = dir.File("T.DBF");
    ASSERT_EQ(MakeTable(path), 0);
    int h = 0;
    ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
    for (int i = 0; i < 3; ++i) {
      double n = 0;
      ASSERT_EQ(DbWriteRecord(h, n, Record("AAAAA", "  1.00", "20240101", 'T')), 0);
    }
    ASSERT_EQ(DbClose(h), 0);
    WriteBytes(path, c.offset, c.bytes);
    EXPECT_EQ(DbOpen(h, path, kDbReadWrite), c.code) << c.what;
    // A refused open leaves the handle at 0.
    EXPECT_EQ(h, 0) << c.what;
  }
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_EQ(MakeTable(path), 0);
  int h = 0;
  // Twenty bytes are fewer than the 32-byte file header.
  std::filesystem::resize_file(path, 20);
  EXPECT_EQ(DbOpen(h, path, kDbReadWrite), dberr::kNotDbase);
  EXPECT_NE(DbOpen(h, dir.File("MISSING.DBF"), kDbReadWrite), 0);
  EXPECT_EQ(h, 0);
}

// A header that counts more records than the file holds (a power cut in
// an append, a copy cut short) opens as the whole records present, as other
// dBASE tools read it; a torn last record is dropped, and a writable open
// puts the count right in the file.
TEST(DbTable, CountBeyondFileCutToWholeRecords) {
  struct Case {
    const char* what;
    std::size_t offset;
    std::string bytes;
    std::int64_t size;  // file cut to this size, or -1
    double expected;
  };
  // With a 161-byte header, the torn case keeps 161 + 42 + 10 = 213 bytes: two whole records and
  // ten bytes of the third, so 2 are expected; cutting to the header alone leaves 0.
  const std::int64_t header = 32 + 4 * 32 + 1;
  const Case cases[] = {
      {"count past end", 4, std::string("\x10\x00\x00\x00", 4), -1, 3},
      {"huge count", 4, std::string("\xFF\xFF\xFF\xFF", 4), -1, 3},
      {"torn last record", 0, std::string(), header + 2 * 21 + 10, 2},
      {"records gone, header whole", 0, std::string(), header, 0},
  };
  for (const Case& c : cases) {
    // Both modes must see the same count; only the writable open appends and is checked on disk
    // afterwards.
    for (int mode : {kDbReadOnly, kDbReadWrite}) {
      TempDir dir;
      std::string path = dir.File("T.DBF");
      ASSERT_EQ(MakeTable(path), 0);
      int h = 0;
      ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
      for (int i = 0; i < 3; ++i) {
        double n = 0;
        ASSERT_EQ(DbWriteRecord(h, n, Record("AAAA" + std::to_string(i), "  1.00", "20240101", 'T')), 0);
      }
      ASSERT_EQ(DbClose(h), 0);
      if (!c.bytes.empty()) WriteBytes(path, c.offset, c.bytes);
      if (c.size >= 0) std::filesystem::resize_file(path, std::uintmax_t(c.size));
      ASSERT_EQ(DbOpen(h, path, mode), 0) << c.what;
      double count = -1;
      EXPECT_EQ(DbRecordCount(h, count), 0);
      EXPECT_EQ(count, c.expected) << c.what;
      std::string record;
      for (double n = 1; n <= count; ++n) {
        ASSERT_EQ(DbReadRecord(h, n, record), 0) << c.what;
        EXPECT_EQ(record.substr(1, 5), "AAAA" + std::to_string(int(n) - 1));
      }
      if (mode == kDbReadWrite) {
        double n = 0;
        ASSERT_EQ(DbWriteRecord(h, n, Record("BBBBB", "  2.00", "20240102", 'F')), 0) << c.what;
        // The append after the cut takes the number after the last whole record, e.g. 3 for the
        // torn case.
        EXPECT_EQ(n, c.expected + 1);
      }
      ASSERT_EQ(DbClose(h), 0);
      if (mode == kDbReadWrite) {
        test::RefTable ref = ReadReferenceTable(path);
        EXPECT_EQ(ref.error, "") << c.what;
        // The independent reader seeing expected + 1 records shows that the count in the file
        // header was rewritten.
        EXPECT_EQ(ref.record_count, std::uint32_t(c.expected + 1)) << c.what;
        EXPECT_TRUE(ref.end_marker) << c.what;
      }
    }
  }
}

// Run as an unprivileged user (a child process when the tests run as the
// super-user): nothing can be created in a read-only directory and a
// read-only table is refused for writing but still readable.
TEST(DbTable, ReadOnlyDirectoryAndFileGiveCodes) {
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_EQ(MakeTable(path), 0);
  ::chmod(path.c_str(), 0444);
  ::chmod(dir.path().c_str(), 0555);
  // Bit 1: a create succeeded or set the handle; 2: a writable open succeeded; 4: the read-only
  // open failed, returned at once since the later checks need that handle; 8: the write did not
  // give kReadOnly; 16: the close failed; 32: an index was created.
  auto checks = [&]() -> int {  // bit set for each check that failed
    int failed = 0, h = 0;
    if (DbCreate(h, dir.File("NEW.DBF"), kDbReadWrite) == 0 || h != 0) failed |= 1;
    if (DbOpen(h, path, kDbReadWrite) == 0) failed |= 2;
    if (DbOpen(h, path, kDbReadOnly) != 0) return failed | 4;
    double n = 0;
    if (DbWriteRecord(h, n, Record("AAAAA", "  1.00", "20240101", 'T')) != dberr::kReadOnly) {
      failed |= 8;
    }
    if (DbClose(h) != 0) failed |= 16;
    int index = 0, length = 10;
    if (DbIndexOpen(index, dir.File("T.NDX"), kDbReadWrite, false, "CODE", length, kDbIndexCreate) == 0) {
      failed |= 32;
    }
    return failed;
  };
  // The super-user is not held back by permission bits, so the checks then run in a forked child
  // switched to user and group 65534; exit status 100 means the switch failed, otherwise it is the
  // bit mask, at most 63.
  if (::geteuid() != 0) {
    EXPECT_EQ(checks(), 0);
  } else {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
      ::_exit(checks());
    }
    int status = 0;
    // A false return is reported as the child not ending.
    ASSERT_TRUE(test::WaitForChild(child, &status)) << "the checks did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  ::chmod(dir.path().c_str(), 0755);
}

// A full disk (here a file size limit): the failing append is refused with
// a code and every earlier record stays whole.
TEST(DbTable, FullDiskKeepsTableConsistent) {
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_EQ(MakeTable(path), 0);
  int h = 0;
  ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Writing past RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; ignored, the
  // write fails with an error and the engine's code can be checked.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limit = old_limit;
  // At 4096 bytes, a 161-byte header and 21 bytes a record leave room for about 187 records, so
  // well over 100 appends succeed before one is refused.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  int rc = 0;
  int appended = 0;
  for (int i = 0; i < 1000 && rc == 0; ++i) {
    double n = 0;
    // CODE is "R" and the last four digits of 10000 + i, e.g. "R0007" for i = 7, exactly five
    // characters.
    rc = DbWriteRecord(h, n, Record("R" + std::to_string(10000 + i).substr(1), "  1.00", "20240101", 'T'));
    if (rc == 0) ++appended;
  }
  // The limit and the handler are restored before any further check, so the close and reopen below
  // are not limited.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  signal(SIGXFSZ, old_handler);
  EXPECT_NE(rc, 0);
  EXPECT_GT(appended, 100);
  ASSERT_EQ(DbClose(h), 0);
  test::RefTable t = ReadReferenceTable(path);
  ASSERT_EQ(t.error, "");
  // The file holds exactly the acknowledged appends, the last one whole, and no part of the
  // refused one.
  EXPECT_EQ(t.record_count, std::uint32_t(appended));
  EXPECT_EQ(t.records.back().substr(1, 5), "R" + std::to_string(10000 + appended - 1).substr(1));
  ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
  double count = 0;
  ASSERT_EQ(DbRecordCount(h, count), 0);
  // A reopen reads the same count from the header as the independent reader.
  EXPECT_EQ(count, appended);
  ASSERT_EQ(DbClose(h), 0);
}

}  // namespace
}  // namespace kelvo
