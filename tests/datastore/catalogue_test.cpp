// The catalogue of the fifteen data files: creation of tables from their
// forms and of indexes from their key specifications, opening, closing,
// and what happens when files are missing or damaged.
#include "datastore/catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "formdata/form_library.h"
#include "store_fixture.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using test::ReadReferenceIndex;
using test::ReadReferenceTable;

// One expected index file: its name, its key as the table's field numbers in key order separated
// by spaces, and whether it refuses duplicate keys.
struct IndexCase {
  const char* file;
  const char* key_fields;
  bool unique;
};
// One table as the catalogue should describe it: its data file, the form its columns come from,
// how many trailing form fields are not columns ("extra"), and its indexes in index-number order,
// so the first entry is index 1.
struct TableCase {
  int table;
  const char* file;
  const char* form;
  int extra;
  std::vector<IndexCase> indexes;
};

// The archive tables reuse the forms of their live tables, so their columns match, but each has
// one unique index whose key begins with field 2 instead of the live table's field 1.
const std::vector<TableCase> kTables = {
    {kRefrigerants, "KVINVENT.DBF", "KELVO", 2, {{"KVINVEN1.NDX", "1", true}, {"KVINVEN2.NDX", "8 1", false}}},
    {kAcquisitions,
     "KVAQUI.DBF",
     "AQUISIT",
     2,
     {{"KVAQUI1.NDX", "1 3", true},
      {"KVAQUI2.NDX", "3 2", false},
      {"KVAQUI3.NDX", "5 1 3", false},
      {"KVAQUI4.NDX", "2 3", false}}},
    {kDisposals,
     "KVDISP.DBF",
     "DISPOSAL",
     2,
     {{"KVDISP1.NDX", "1 3", true},
      {"KVDISP2.NDX", "3 2", false},
      {"KVDISP3.NDX", "5 1 3", false},
      {"KVDISP4.NDX", "2 3", false}}},
    {kJobUsage,
     "KVUSAGE.DBF",
     "USAGE",
     2,
     {{"KVUSAGE1.NDX", "1 11", true},
      {"KVUSAGE2.NDX", "4 1 11", false},
      {"KVUSAGE3.NDX", "11 2 1", false},
      {"KVUSAGE4.NDX", "2 11 1", false}}},
    {kCustomers, "KVCUST.DBF", "CUSTOMER", 2, {{"KVCUST1.NDX", "1", true}, {"KVCUST2.NDX", "10 1", false}}},
    {kVendors, "KVVEND.DBF", "VENDOR", 2, {{"KVVEND1.NDX", "1", true}}},
    {kTechnicians, "KVCERT.DBF", "CERTIFY", 2, {{"KVCERT1.NDX", "1", true}}},
    {kPhysicalInventories,
     "KVPHYIN.DBF",
     "PHYSINVE",
     2,
     {{"KVPHYIN1.NDX", "1 2", true}, {"KVPHYIN2.NDX", "2 1", true}, {"KVPHYIN3.NDX", "3 2", false}}},
    {kConfiguration, "KVCONFIG.DBF", "CONFIG", 3, {{"KVCNFG1.NDX", "1", false}}},
    {kRecoveryEquipment, "KVEQUIP.DBF", "EQUIP", 2, {{"KVEQUIP1.NDX", "1 3 5", true}}},
    {kPrinters, "KVPRNTER.DBF", "PRINTER", 0, {{"KVPRNTER.NDX", "1", true}}},
    {kArchivedAcquisitions, "KVAQUARC.DBF", "AQUISIT", 2, {{"KVAQARC1.NDX", "2 1 3", true}}},
    {kArchivedDisposals, "KVDISARC.DBF", "DISPOSAL", 2, {{"KVDIARC1.NDX", "2 1 3", true}}},
    {kArchivedJobUsage, "KVUSARC.DBF", "USAGE", 2, {{"KVUSARC1.NDX", "2 1 11", true}}},
    {kArchivedInventories, "KVPHYARC.DBF", "PHYSINVE", 2, {{"KVPHARC1.NDX", "1 2", true}}},
    {kRefrigerantProperties, "KVGWP.DBF", "GWP", 2, {{"KVGWP1.NDX", "1", true}}},
    {kAppliances,
     "KVAPPL.DBF",
     "APPLIANC",
     2,
     {{"KVAPPL1.NDX", "1", true}, {"KVAPPL2.NDX", "2 1", false}, {"KVAPPL3.NDX", "10 1", false}}},
    {kChargeRevisions, "KVCHGREV.DBF", "CHGREV", 0, {{"KVCHGRV1.NDX", "1 2", false}}},
    {kServiceEvents,
     "KVAPSERV.DBF",
     "APSERV",
     2,
     {{"KVAPSRV1.NDX", "1 2", false}, {"KVAPSRV2.NDX", "3 4", false}, {"KVAPSRV3.NDX", "2 1", false}}},
    {kCertificates, "KVCERTX.DBF", "CERTX", 2, {{"KVCERTX1.NDX", "1", true}}},
};

class CatalogueTest : public test::StoreTest {};

// For each table, checks the catalogue's description, then opens the table so that its file and
// index files are created, and reads them back with the independent reader.
TEST_F(CatalogueTest, EveryTableIsCreatedFromItsFormWithItsIndexes) {
  ASSERT_EQ(kTables.size(), static_cast<std::size_t>(kTableCount));
  for (const TableCase& c : kTables) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(TableFileName(c.table), c.file);
    EXPECT_EQ(FormName(c.table), c.form);
    EXPECT_EQ(ExtraCount(c.table), c.extra);
    EXPECT_EQ(CurrentIndex(c.table), 1);
    ASSERT_EQ(IndexCount(c.table), static_cast<int>(c.indexes.size()));
    ASSERT_EQ(OpenTable(c.table), 0);
    EXPECT_EQ(ErrorCode(), 0);
    EXPECT_NE(TableHandle(c.table), 0);
    // Flushes so that the reference reader finds the headers on disk rather than in buffers.
    DbFlushAll();

    // Columns: the form's fields without its trailing extra fields.
    test::RefTable t = ReadReferenceTable(c.file);
    ASSERT_EQ(t.error, "");
    EXPECT_EQ(t.version, 3);
    // For example, KVCONFIG's form has three extra fields, so the table has three columns fewer
    // than the form has fields.
    EXPECT_EQ(static_cast<int>(t.fields.size()), FormFieldCount(kFormLibraryName, c.form) - c.extra);
    EXPECT_EQ(t.records.size(), 0u);

    for (std::size_t i = 0; i < c.indexes.size(); ++i) {
      const IndexCase& ic = c.indexes[i];
      // Index numbers start at 1, while the expected list starts at 0.
      int index = static_cast<int>(i) + 1;
      EXPECT_EQ(IndexFileName(c.table, index), ic.file);
      EXPECT_EQ(IndexAt(c.table, index).key_spec, ic.key_fields);
      test::RefIndex x = ReadReferenceIndex(ic.file);
      ASSERT_EQ(x.error, "") << ic.file;
      EXPECT_EQ(x.unique, ic.unique) << ic.file;
      // Expression: the key fields' names joined by "+"; key length: their widths.
      std::string expression;
      int length = 0;
      // Key fields are 1-based field numbers. For KVAQUI3, "5 1 3" gives the names of fields 5, 1
      // and 3 joined by "+", and a key length equal to the sum of their three widths.
      for (int field : IndexAt(c.table, index).key_fields) {
        if (!expression.empty()) expression += '+';
        expression += t.fields[field - 1].name;
        length += t.fields[field - 1].width;
      }
      EXPECT_EQ(x.expression, expression) << ic.file;
      EXPECT_EQ(x.key_length, length) << ic.file;
      EXPECT_EQ(IndexKeyLength(c.table, index), length) << ic.file;
    }
    // Closing clears the handle, so the next case opens its table from nothing.
    EXPECT_EQ(CloseAllTables(), 0);
    EXPECT_EQ(TableHandle(c.table), 0);
  }
}

// Without the form library, opening fails with code 200 before any table or index file is written.
// A later single-table open reports the same code.
TEST_F(CatalogueTest, MissingFormLibraryCreatesNothing) {
  fs::remove("KELVO.QFL");
  EXPECT_EQ(OpenDataFiles(), 200);
  EXPECT_EQ(ErrorCode(), 200);
  for (const auto& entry : fs::directory_iterator(".")) {
    std::string ext = entry.path().extension().string();
    EXPECT_TRUE(ext != ".DBF" && ext != ".NDX") << entry.path();
  }
  EXPECT_EQ(OpenTable(kPrinters), 200);
}

// Overwrites the first byte of one table so that opening it fails partway through. Tables opened
// before it must not stay open.
TEST_F(CatalogueTest, DamagedTableStopsOpeningAndClosesEverything) {
  ASSERT_EQ(OpenDataFiles(), 0);
  CloseAllTables();
  {
    std::fstream f("KVCUST.DBF", std::ios::in | std::ios::out | std::ios::binary);
    f.put('\x55');  // version byte of no dBASE III table
  }
  // 115 is both returned and left in the error cell, and every table and index handle is back to
  // 0.
  EXPECT_EQ(OpenDataFiles(), 115);
  EXPECT_EQ(ErrorCode(), 115);
  for (int t = 1; t <= kTableCount; ++t) {
    EXPECT_EQ(TableHandle(t), 0) << t;
    for (int i = 1; i <= IndexCount(t); ++i) EXPECT_EQ(IndexHandle(t, i), 0) << t;
  }
}

// A missing index file of a table that holds records is made again with
// the keys of the live records, so no record is hidden from the screens.
TEST_F(CatalogueTest, MissingIndexIsBuiltFromTheTable) {
  ASSERT_EQ(OpenDataFiles(), 0);
  for (const char* type : {"R-22", "R-12", "R-134A"}) {
    AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, type}, {8, "ACME"}}));
    ASSERT_EQ(ErrorCode(), 0);
  }
  // The current record is the last one appended, R-134A. Deleting it checks that the rebuilt index
  // leaves deleted records out.
  DeleteRecord(kRefrigerants, ReadCurrent(kRefrigerants));  // R-134A
  CloseAllTables();
  fs::remove("KVINVEN2.NDX");

  ASSERT_EQ(OpenDataFiles(), 0);
  ExpectIndexesAgree(kRefrigerants);
  SetIndex(kRefrigerants, 2);
  GoTop(kRefrigerants);
  // Index 2 is keyed "8 1". All three records share field 8, so field 1 decides the order, and
  // R-12 comes before R-22.
  EXPECT_EQ(TrimRight(FieldText(kRefrigerants, 1)), "R-12");
  NextRecord(kRefrigerants);
  EXPECT_EQ(TrimRight(FieldText(kRefrigerants, 1)), "R-22");
  NextRecord(kRefrigerants);
  // Stepping past R-22 ends with 123, which shows that the deleted R-134A got no key in the
  // rebuilt index.
  EXPECT_EQ(ErrorCode(), 123);
}

// A table made anew while its old index files remain gets empty indexes:
// the old entries would point at records that no longer exist.
TEST_F(CatalogueTest, RecreatedTableGetsEmptyIndexes) {
  ASSERT_EQ(OpenDataFiles(), 0);
  AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, "R-22"}}));
  AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, "R-12"}}));
  CloseAllTables();
  fs::remove("KVINVENT.DBF");

  ASSERT_EQ(OpenDataFiles(), 0);
  GoTop(kRefrigerants);
  // 123 on GoTop shows that the new table is empty even though the old index files held two keys.
  EXPECT_EQ(ErrorCode(), 123);
  ExpectIndexesAgree(kRefrigerants);
  EXPECT_TRUE(ReadReferenceIndex("KVINVEN1.NDX").entries.empty());
  AppendRecord(kRefrigerants, Rec(kRefrigerants, {{1, "R-22"}}));
  // Unique index 1 still held "R-22" before it was emptied. Accepting the record shows that the
  // stale entry is gone.
  EXPECT_EQ(ErrorCode(), 0);  // no stale key refuses it
}

// A request beyond the table's index count, or below 1, leaves the current index unchanged. For
// example, acquisitions has four indexes, so 5 and 0 keep 4, and vendors has one, so 2 keeps 1.
TEST_F(CatalogueTest, SetIndexKeepsWithinTheTablesIndexes) {
  const std::tuple<int, int, int> cases[] = {
      // table, requested index, current index afterwards
      {kAcquisitions, 4, 4}, {kAcquisitions, 5, 4}, {kAcquisitions, 0, 4},
      {kVendors, 2, 1},      {kRefrigerants, 2, 2}, {kRefrigerants, -1, 2},
  };
  for (auto [table, index, expected] : cases) {
    SetIndex(table, index);
    EXPECT_EQ(CurrentIndex(table), expected) << table << " " << index;
  }
  // InitCatalogue puts every table back on index 1.
  InitCatalogue();
  EXPECT_EQ(CurrentIndex(kAcquisitions), 1);
}

}  // namespace
}  // namespace kelvo

namespace kelvo {
namespace {

// IndexBeginningWith gives the number of the index whose key starts with the field, or 0 when none
// does or the table is unknown. For example, job usage field 11 gives 3 ("11 2 1"), not 2 ("4 1
// 11"), where 11 comes last.
TEST(CatalogueIndexTest, IndexBeginningWithAField) {
  struct Case {
    int table, field, index;
  };
  const Case kCases[] = {
      {kRefrigerants, 1, 1},        {kRefrigerants, 8, 2}, {kAcquisitions, 3, 2}, {kJobUsage, 11, 3}, {kJobUsage, 2, 4},
      {kPhysicalInventories, 2, 2}, {kVendors, 7, 0},      {kCustomers, 10, 2},   {99, 1, 0},
  };
  for (const Case& c : kCases) EXPECT_EQ(IndexBeginningWith(c.table, c.field), c.index) << c.table << " " << c.field;
}

}  // namespace
}  // namespace kelvo
