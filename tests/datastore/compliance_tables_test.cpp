// The five tables of the leak-repair records (KVGWP, KVAPPL, KVCHGREV,
// KVAPSERV, KVCERTX): their columns as the rules name them, and tables and
// indexes that both independent dBASE readers read back.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "datastore/store_fixture.h"
#include "support/independent_readers.h"

namespace kelvo {
namespace {

// One expected dBASE column: its name, its type letter (C character, N numeric, L logical, D
// date), its width and its decimals.
struct Column {
  const char* name;
  char type;
  int width;
  int decimals;
};

// The expected columns of one table, in file order.
struct TableColumns {
  int table;
  std::vector<Column> columns;
};

// Dates are always 8 wide and logicals 1 wide. Numeric widths count the point and the decimals, so
// FULLCHG, at 9 wide with 2 decimals, holds up to 999999.99.
const std::vector<TableColumns> kColumns = {
    {kRefrigerantProperties,
     {{"REFTYPE", 'C', 30, 0},
      {"ODSCLASS", 'C', 1, 0},
      {"HFC", 'L', 1, 0},
      {"GWPAR4", 'N', 8, 1},
      {"GWPAR5", 'N', 8, 1},
      {"GWPUS", 'N', 8, 1}}},
    {kAppliances,
     {{"APPLID", 'C', 10, 0},   {"CUSTOMER", 'C', 30, 0}, {"SITEADDR", 'C', 30, 0}, {"SITECITY", 'C', 20, 0},
      {"SITEST", 'C', 2, 0},    {"DESCR", 'C', 30, 0},    {"MAKER", 'C', 20, 0},    {"MODEL", 'C', 20, 0},
      {"SERIAL", 'C', 20, 0},   {"REFTYPE", 'C', 30, 0},  {"CATEGORY", 'C', 1, 0},  {"SUBSECTOR", 'C', 1, 0},
      {"FULLCHG", 'N', 9, 2},   {"CHGMETHOD", 'C', 1, 0}, {"CHGLOW", 'N', 9, 2},    {"CHGHIGH", 'N', 9, 2},
      {"INSTALLED", 'D', 8, 0}, {"RETIRED", 'D', 8, 0},   {"STATUS", 'C', 1, 0},    {"LRMETHOD", 'C', 1, 0}}},
    {kChargeRevisions,
     {{"APPLID", 'C', 10, 0},
      {"REVDATE", 'D', 8, 0},
      {"OLDCHG", 'N', 9, 2},
      {"NEWCHG", 'N', 9, 2},
      {"CHGMETHOD", 'C', 1, 0},
      {"REASON", 'C', 60, 0}}},
    {kServiceEvents,
     {{"APPLID", 'C', 10, 0},
      {"SVCDATE", 'D', 8, 0},
      {"INVOICE", 'C', 10, 0},
      {"REFTYPE", 'C', 30, 0},
      {"TECH", 'C', 30, 0},
      {"KIND", 'C', 1, 0},
      {"LBADDED", 'N', 8, 2},
      {"LBREMOVED", 'N', 8, 2},
      {"PARTS", 'C', 40, 0},
      {"WORK", 'C', 40, 0},
      {"SAMELEAK", 'L', 1, 0},
      {"DAYS", 'N', 4, 0},
      {"RATEANN", 'N', 7, 2},
      {"RATEROLL", 'N', 7, 2},
      {"RATEUSED", 'C', 1, 0},
      {"FULLCHG", 'N', 9, 2},
      {"EXCEEDS", 'L', 1, 0}}},
    {kCertificates,
     {{"TECH", 'C', 30, 0},
      {"CERTNO", 'C', 20, 0},
      {"CERTORG", 'C', 30, 0},
      {"CERTTYPE", 'C', 1, 0},
      {"CERTDATE", 'D', 8, 0},
      {"EXPIRES", 'D', 8, 0}}},
};

class ComplianceTablesTest : public test::StoreTest {};

// Opening all data files creates the tables, and flushing writes their headers. Each descriptor is
// then compared position by position, after the column count is asserted so that indexing stays in
// range.
TEST_F(ComplianceTablesTest, ColumnsAreTheOnesTheRulesName) {
  ASSERT_EQ(OpenDataFiles(), 0);
  DbFlushAll();
  for (const TableColumns& c : kColumns) {
    SCOPED_TRACE(TableFileName(c.table));
    test::RefTable t = test::ReadReferenceTable(TableFileName(c.table));
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.version, 3);
    ASSERT_EQ(t.fields.size(), c.columns.size());
    for (std::size_t i = 0; i < c.columns.size(); ++i) {
      EXPECT_EQ(t.fields[i].name, c.columns[i].name);
      EXPECT_EQ(t.fields[i].type, c.columns[i].type) << c.columns[i].name;
      EXPECT_EQ(t.fields[i].width, c.columns[i].width) << c.columns[i].name;
      EXPECT_EQ(t.fields[i].decimals, c.columns[i].decimals) << c.columns[i].name;
    }
  }
}

// Records written through the record operations, read back by python3-dbf
// (tables) and Perl's XBase (indexes): the values and every index's keys in
// key order, a deleted record in none.
TEST_F(ComplianceTablesTest, IndependentReadersReadTheTablesAndIndexes) {
  ASSERT_EQ(OpenDataFiles(), 0);
  // Short names for the two tables that get the most appends.
  const int a = kAppliances, s = kServiceEvents;
  // Field 5 (GWPAR5) is left out, so it stays blank in this record.
  AppendRecord(kRefrigerantProperties,
               Rec(kRefrigerantProperties, {{1, "R-410A"}, {2, " "}, {3, "T"}, {4, "  2087.5"}, {6, "  2087.5"}}));
  AppendRecord(kRefrigerantProperties, Rec(kRefrigerantProperties, {{1, "R-22"}, {2, "2"}, {3, "F"}, {4, "  1810.0"}}));
  AppendRecord(a, Rec(a, {{1, "RACK-B"},
                          {2, "Corner Market"},
                          {10, "R-404A"},
                          {11, "R"},
                          {12, "S"},
                          {13, "   180.00"},
                          {14, "3"},
                          {17, "20190301"},
                          {19, "A"},
                          {20, "A"}}));
  AppendRecord(a, Rec(a, {{1, "AHU-1"}, {2, "City Hall"}, {10, "R-410A"}, {11, "C"}, {13, "    42.50"}, {20, "R"}}));
  AppendRecord(a, Rec(a, {{1, "RACK-A"}, {2, "Corner Market"}, {10, "R-404A"}, {11, "R"}, {13, "   95.25"}}));
  // OLD-1 is appended and then deleted as the current record, leaving record 4 on file but not
  // live.
  AppendRecord(a, Rec(a, {{1, "OLD-1"}, {2, "Corner Market"}, {10, "R-22"}}));
  DeleteRecord(a, ReadCurrent(a));
  AppendRecord(
      kChargeRevisions,
      Rec(kChargeRevisions,
          {{1, "RACK-B"}, {2, "20260105"}, {3, "   170.00"}, {4, "   180.00"}, {5, "3"}, {6, "Weighed at retrofit"}}));
  AppendRecord(s, Rec(s, {{1, "RACK-B"},
                          {2, "20260210"},
                          {3, "J1001"},
                          {4, "R-404A"},
                          {5, "Ann Tech"},
                          {6, "A"},
                          {7, "   12.50"},
                          {11, "F"},
                          {12, " 365"},
                          {13, "   6.94"},
                          {14, "   6.94"},
                          {15, "A"},
                          {16, "   180.00"},
                          {17, "F"}}));
  AppendRecord(s, Rec(s, {{1, "AHU-1"}, {2, "20260115"}, {6, "I"}, {7, "   42.50"}, {11, "F"}, {17, "F"}}));
  AppendRecord(s, Rec(s, {{1, "RACK-B"},
                          {2, "20260301"},
                          {3, "J1002"},
                          {4, "R-404A"},
                          {6, "A"},
                          {7, "   30.00"},
                          {11, "T"},
                          {13, "  28.91"},
                          {15, "A"},
                          {17, "T"}}));
  AppendRecord(
      kCertificates,
      Rec(kCertificates, {{1, "Ann Tech"}, {2, "608-55-1234"}, {3, "ESCO Institute"}, {4, "U"}, {5, "20150612"}}));
  ASSERT_EQ(ErrorCode(), 0);
  // Checks each index against its table before the outside readers are asked.
  for (int table : {kRefrigerantProperties, kAppliances, kChargeRevisions, kServiceEvents, kCertificates})
    ExpectIndexesAgree(table);

  std::string error;
  auto appliances = test::PythonDbfRecords("KVAPPL.DBF", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(appliances.size(), 3u);  // the deleted one is not live
  // Reader columns start at 0, so [11] is field 12 (SUBSECTOR), [12] is FULLCHG, whose "   180.00"
  // reads as 180.0, [13] is CHGMETHOD, and [16] is INSTALLED, whose 19990301-style text reads as a
  // dashed date.
  EXPECT_EQ(appliances[0][0], "RACK-B");
  EXPECT_EQ(appliances[0][11], "S");
  EXPECT_EQ(appliances[0][12], "180.0");
  EXPECT_EQ(appliances[0][13], "3");
  EXPECT_EQ(appliances[0][16], "2019-03-01");
  auto events = test::PythonDbfRecords("KVAPSERV.DBF", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(events.size(), 3u);
  // events[2] is the third record appended, RACK-B on 20260301. [10] is SAMELEAK, stored as "T",
  // and [16] is EXCEEDS.
  EXPECT_EQ(events[2][10], "True");   // SAMELEAK
  EXPECT_EQ(events[2][12], "28.91");  // RATEANN
  EXPECT_EQ(events[2][16], "True");   // EXCEEDS
  auto gwp = test::PythonDbfRecords("KVGWP.DBF", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(gwp.size(), 2u);
  // gwp[0] is R-410A: its HFC column holds "T", and its GWPAR4 holds "  2087.5".
  EXPECT_EQ(gwp[0][2], "True");
  EXPECT_EQ(gwp[0][3], "2087.5");

  using Entries = std::vector<std::pair<std::string, int>>;
  // Each entry pairs a key with its record number in append order, sorted by key. Keys are
  // upper-cased, and deleted record 4 has none.
  EXPECT_EQ(test::PerlIndexEntries("KVAPPL1.NDX", error), (Entries{{"AHU-1", 2}, {"RACK-A", 3}, {"RACK-B", 1}}));
  // KVAPPL2 is keyed "2 1": CUSTOMER, padded to its width of 30, followed by APPLID. Its order
  // separates the two Corner Market racks.
  EXPECT_EQ(test::PerlIndexEntries("KVAPPL2.NDX", error), (Entries{{PadRight("CITY HALL", 30) + "AHU-1", 2},
                                                                   {PadRight("CORNER MARKET", 30) + "RACK-A", 3},
                                                                   {PadRight("CORNER MARKET", 30) + "RACK-B", 1}}));
  // KVAPSRV1 is keyed "1 2": APPLID padded to 10, then the date as YYYYMMDD, so RACK-B's two
  // events sort by day.
  EXPECT_EQ(test::PerlIndexEntries("KVAPSRV1.NDX", error), (Entries{{PadRight("AHU-1", 10) + "20260115", 2},
                                                                    {PadRight("RACK-B", 10) + "20260210", 1},
                                                                    {PadRight("RACK-B", 10) + "20260301", 3}}));
  // KVAPSRV3 is keyed "2 1": the date first, so entries run by day across appliances.
  EXPECT_EQ(test::PerlIndexEntries("KVAPSRV3.NDX", error),
            (Entries{{"20260115AHU-1", 2}, {"20260210RACK-B", 1}, {"20260301RACK-B", 3}}));
  EXPECT_EQ(test::PerlIndexEntries("KVGWP1.NDX", error), (Entries{{"R-22", 2}, {"R-410A", 1}}));
  // The technician's name appears upper-cased in the certificate key.
  EXPECT_EQ(test::PerlIndexEntries("KVCERTX1.NDX", error), (Entries{{"ANN TECH", 1}}));
  EXPECT_EQ(test::PerlIndexEntries("KVCHGRV1.NDX", error), (Entries{{PadRight("RACK-B", 10) + "20260105", 1}}));
  EXPECT_EQ(error, "");
}

// APPLID and the certificate's technician are unique; an appliance's
// events and revisions may share a day.
TEST_F(ComplianceTablesTest, UniqueKeysAreRefused) {
  // Keys are compared upper-cased, so "rtu-7" and "BO SMITH" collide with the earlier records and
  // are refused with 124.
  ASSERT_EQ(OpenDataFiles(), 0);
  AppendRecord(kAppliances, Rec(kAppliances, {{1, "RTU-7"}}));
  AppendRecord(kAppliances, Rec(kAppliances, {{1, "rtu-7"}}));
  EXPECT_EQ(ErrorCode(), 124);
  AppendRecord(kCertificates, Rec(kCertificates, {{1, "Bo Smith"}}));
  AppendRecord(kCertificates, Rec(kCertificates, {{1, "BO SMITH"}}));
  EXPECT_EQ(ErrorCode(), 124);
  // The events index keyed "1 2" is not unique, so the same appliance and day are accepted twice.
  for (int i = 0; i < 2; ++i) {
    AppendRecord(kServiceEvents, Rec(kServiceEvents, {{1, "RTU-7"}, {2, "20260401"}}));
    EXPECT_EQ(ErrorCode(), 0);
  }
  // Both identical events must have an entry in every index.
  ExpectIndexesAgree(kServiceEvents);
}

}  // namespace
}  // namespace kelvo
