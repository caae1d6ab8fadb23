// Files written by the engine are read correctly by independent dBASE
// tools (Perl's XBase, Python's dbf), and a table written by Python's dbf
// opens in the engine and gets correct indexes by reindexing.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "datastore/db/dbase.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

using test::RunCommand;
using test::TempDir;

// The system Python (python3-dbf is a Debian package), not one on PATH.
constexpr const char* kPython = "/usr/bin/python3";

bool HavePerlXBase() {
  // Loading both modules in a one-line script gives exit status 0 only when both are installed.
  int status = -1;
  RunCommand("perl -MXBase -MXBase::Index -e 1 2>/dev/null", &status);
  return status == 0;
}

bool HavePythonDbf() {
  int status = -1;
  // Uses the fixed interpreter path, so a Python on PATH without the package is not picked up.
  RunCommand(std::string(kPython) + " -c 'import dbf' 2>/dev/null", &status);
  return status == 0;
}

// Writes the text to the file, replacing any earlier content.
void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// CODE C5, QTY N6.2, WHEN D8, OK L1 with three records, the second deleted.
void MakeSmallTable(const std::string& path) {
  int h = 0;
  ASSERT_EQ(DbCreate(h, path, kDbReadWrite), 0);
  ASSERT_EQ(DbDefineField(h, "CODE", "C", 5, 0), 0);
  ASSERT_EQ(DbDefineField(h, "QTY", "N", 6, 2), 0);
  ASSERT_EQ(DbDefineField(h, "WHEN", "D", 8, 0), 0);
  ASSERT_EQ(DbDefineField(h, "OK", "L", 1, 0), 0);
  ASSERT_EQ(DbEndDefinition(h), 0);
  // Each string is the deletion flag (blank for live, '*' for deleted) followed by fields at
  // widths 5, 6, 8 and 1. For example, "AB123", "  1.50", "20240131" and "T" make 21 bytes.
  for (const char* r : {" AB123  1.5020240131T", "*ZZ999  2.0019991231F", " CC   -12.34        ?"}) {
    double n = 0;
    // A record number of 0 appends, and n comes back as the new number.
    ASSERT_EQ(DbWriteRecord(h, n, r), 0);
  }
  ASSERT_EQ(DbClose(h), 0);
}

TEST(DbInterop, TableReadByPerlXBase) {
  ASSERT_TRUE(HavePerlXBase()) << "Perl XBase (libdbd-xbase-perl) is not installed";
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_NO_FATAL_FAILURE(MakeSmallTable(path));
  int status = -1;
  // dbf_dump leaves deleted records out.
  EXPECT_EQ(RunCommand("dbf_dump --fs '|' " + path, &status), "AB123|1.5|20240131|1\nCC|-12.34||\n");
  EXPECT_EQ(status, 0);
  std::string info = RunCommand("dbf_dump --info " + path);
  EXPECT_NE(info.find("Version:\t0x03"), std::string::npos) << info;
  // The header count, 3, includes the deleted record.
  EXPECT_NE(info.find("Num of records:\t3"), std::string::npos) << info;
  EXPECT_NE(info.find("QTY             N       6       2"), std::string::npos) << info;
}

TEST(DbInterop, TableReadByPythonDbf) {
  ASSERT_TRUE(HavePythonDbf()) << "python3-dbf is not installed";
  TempDir dir;
  std::string path = dir.File("T.DBF");
  ASSERT_NO_FATAL_FAILURE(MakeSmallTable(path));
  WriteFile(dir.File("read.py"),
            "import dbf, sys\n"
            "t = dbf.Table(sys.argv[1])\n"
            "t.open(dbf.READ_ONLY)\n"
            "print(t.codepage.name if hasattr(t.codepage, 'name') else t.codepage)\n"
            "for r in t:\n"
            "    print('%s|%s|%s|%s|%s' % (r[0].strip(), r[1], r[2], r[3], dbf.is_deleted(r)))\n"
            "t.close()\n");
  int status = -1;
  std::string out = RunCommand(std::string(kPython) + " " + dir.File("read.py") + " " + path + " 2>&1", &status);
  EXPECT_EQ(status, 0) << out;
  // 437 is the code page Python's dbf reports for the table.
  EXPECT_NE(out.find("437"), std::string::npos) << out;
  EXPECT_NE(out.find("AB123|1.5|2024-01-31|True|False\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ZZ999|2.0|1999-12-31|False|True\n"), std::string::npos) << out;
  // The blank date and the "?" logical both read as None.
  EXPECT_NE(out.find("CC|-12.34|None|None|False\n"), std::string::npos) << out;
}

// Deep trees, with equal keys across many blocks, emptied and collapsed
// nodes, and one built in bulk: Perl's XBase walks each in the same order
// and finds keys by its own descent.
TEST(DbInterop, IndexesReadByPerlXBase) {
  ASSERT_TRUE(HavePerlXBase()) << "Perl XBase (libdbd-xbase-perl) is not installed";
  TempDir dir;
  // With a second argument, the script seeks that key and prints at most three entries; otherwise
  // it prints the whole index in order.
  WriteFile(dir.File("walk.pl"),
            "use XBase::Index;\n"
            "my $x = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;\n"
            "if (@ARGV > 1) { $x->prepare_select_eq($ARGV[1]) or die $x->errstr; }\n"
            "else { $x->prepare_select or die $x->errstr; }\n"
            "my $n = 0;\n"
            "while (my ($k, $v) = $x->fetch) { print \"$k|$v\\n\"; last if @ARGV > 1 && ++$n == 3; }\n"
            "die $x->errstr if $x->errstr;\n");
  std::mt19937 rng(5);
  // Variant 0 draws keys from 5 values, giving long runs of equal keys. Variant 1 draws from 400
  // values and then deletes 90 percent of them. Variant 2 builds the same kind of keys in bulk.
  for (int variant = 0; variant < 3; ++variant) {
    std::string path = dir.File("X" + std::to_string(variant) + ".NDX");
    int h = 0, length = 12;
    ASSERT_EQ(DbIndexOpen(h, path, kDbReadWrite, false, "NAME+TYPE", length, kDbIndexCreate), 0);
    std::set<std::pair<std::string, int>> model;
    DbKeyList bulk(12);
    for (int i = 1; i <= 3000; ++i) {
      std::string key = "K" + std::to_string(rng() % (variant == 0 ? 5 : 400));
      // Keys are blank-padded to the key length of 12, so the model's strings match what XBase
      // prints.
      key.resize(12, ' ');
      model.insert({key, i});
      if (variant == 2) {
        bulk.Add(key, std::uint32_t(i));
      } else {
        ASSERT_EQ(DbKeyAdd(h, key, i), 0);
      }
    }
    if (variant == 2) {
      ASSERT_EQ(DbIndexBuild(h, bulk), 0);
    }
    if (variant == 1) {
      // Remove most entries so that blocks empty and levels collapse.
      std::vector<std::pair<std::string, int>> all(model.begin(), model.end());
      std::shuffle(all.begin(), all.end(), rng);
      // For example, 3000 entries give 2700 deletions, leaving 300.
      for (std::size_t i = 0; i < all.size() * 9 / 10; ++i) {
        ASSERT_EQ(DbKeyDelete(h, all[i].first, all[i].second), 0);
        model.erase(all[i]);
      }
    }
    ASSERT_EQ(DbIndexClose(h), 0);
    std::ostringstream expected;
    // Expected lines are key|record in the model's order: key bytes first, then record number.
    for (const auto& [key, record] : model) expected << key << "|" << record << "\n";
    int status = -1;
    std::string out = RunCommand("perl " + dir.File("walk.pl") + " " + path + " 2>&1", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_EQ(out, expected.str()) << "variant " << variant;
    // Finding a key: the first three entries from it.
    auto it = model.lower_bound({"K3          ", 0});
    std::ostringstream from;
    for (int i = 0; i < 3 && it != model.end(); ++i, ++it) from << it->first << "|" << it->second << "\n";
    // The quotes keep the key's trailing blanks through the shell.
    out = RunCommand("perl " + dir.File("walk.pl") + " " + path + " 'K3          ' 2>&1", &status);
    EXPECT_EQ(out, from.str()) << "variant " << variant;
  }
}

TEST(DbInterop, PythonDbfTableOpensAndReindexes) {
  ASSERT_TRUE(HavePythonDbf()) << "python3-dbf is not installed";
  TempDir dir;
  std::string path = dir.File("P.DBF");
  WriteFile(dir.File("make.py"),
            "import dbf, datetime, sys\n"
            "p = dbf.Table(sys.argv[1], 'NAME C(10); AMT N(8,2); WHEN D; OK L', dbf_type='db3')\n"
            "p.open(dbf.READ_WRITE)\n"
            "p.append(('Gamma', 100, datetime.date(1999, 12, 31), None))\n"
            "p.append(('beta', -2.25, None, False))\n"
            "p.append(('Alpha', 1.5, datetime.date(2024, 1, 31), True))\n"
            "p.append(('Delta', 7, None, True))\n"
            "dbf.delete(p[1])\n"
            "p.close()\n");
  int status = -1;
  std::string out = RunCommand(std::string(kPython) + " " + dir.File("make.py") + " " + path + " 2>&1", &status);
  ASSERT_EQ(status, 0) << out;

  int h = 0;
  ASSERT_EQ(DbOpen(h, path, kDbReadWrite), 0);
  double count = 0;
  ASSERT_EQ(DbRecordCount(h, count), 0);
  // The count includes the record deleted by Python.
  EXPECT_EQ(count, 4);
  std::string name, type;
  int width = 0, decimals = 0;
  ASSERT_EQ(DbFieldInfo(h, 2, name, type, width, decimals), 0);
  EXPECT_EQ(name, "AMT");
  EXPECT_EQ(type, "N");
  EXPECT_EQ(width, 8);
  EXPECT_EQ(decimals, 2);
  std::string record, value;
  ASSERT_EQ(DbReadRecord(h, 3, record), 0);
  // Field number 0 with a name looks the field up by that name; a lower-case name matches "WHEN".
  ASSERT_EQ(DbGetField(h, 0, "when", value, record), 0);
  EXPECT_EQ(value, "20240131");
  ASSERT_EQ(DbReadRecord(h, 2, record), 0);
  // Record 2 is "beta", deleted by Python, and its flag byte shows it.
  EXPECT_EQ(record[0], '*');

  // Reindexing gives it a correct index (upper-cased names, no deleted).
  int x = 0, length = 10;
  ASSERT_EQ(DbIndexOpen(x, dir.File("P.NDX"), kDbReadWrite, true, "NAME", length, kDbIndexCreate), 0);
  ASSERT_EQ(DbReindex(
                h, {x},
                [](std::size_t, std::string_view r, std::string& key) {
                  // Byte 0 is the deletion flag, so NAME is bytes 1 to 10, upper-cased into the
                  // key.
                  for (char c : r.substr(1, 10)) key += char(std::toupper(static_cast<unsigned char>(c)));
                },
                true),
            0);
  std::vector<double> order;
  double reached = 0;
  for (int rc = DbIndexMove(x, "", reached, kMoveFirst); rc == 0; rc = DbIndexMove(x, "", reached, kMoveNext)) {
    order.push_back(reached);
  }
  // ALPHA (3) < DELTA (4) < GAMMA (1). Deleted "beta" (2) is absent from the order.
  EXPECT_EQ(order, (std::vector<double>{3, 4, 1}));
  // An append by the engine is seen by python.
  std::string added(std::size_t(1 + 10 + 8 + 8 + 1), ' ');
  ASSERT_EQ(DbPutField(h, 1, "", "Epsilon   ", added), 0);
  ASSERT_EQ(DbPutField(h, 2, "", "    3.25", added), 0);
  ASSERT_EQ(DbPutField(h, 4, "", "T", added), 0);
  double n = 0;
  ASSERT_EQ(DbWriteRecord(h, n, added), 0);
  // The append lands after the four records written by Python.
  EXPECT_EQ(n, 5);
  ASSERT_EQ(DbIndexClose(x), 0);
  ASSERT_EQ(DbClose(h), 0);
  WriteFile(dir.File("read.py"),
            "import dbf, sys\n"
            "t = dbf.Table(sys.argv[1])\n"
            "t.open(dbf.READ_ONLY)\n"
            "print(len(t), t[4][0].strip(), t[4][1], t[4][3])\n"
            "t.close()\n");
  out = RunCommand(std::string(kPython) + " " + dir.File("read.py") + " " + path + " 2>&1", &status);
  // t[4] is the fifth record, the one just appended.
  EXPECT_EQ(out, "5 Epsilon 3.25 True\n");
  // The index file parses as sound after its close.
  EXPECT_EQ(test::ReadReferenceIndex(dir.File("P.NDX")).error, "");
}

}  // namespace
}  // namespace kelvo
