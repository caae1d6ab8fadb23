// Copies of a table's fields held by other tables: which records a change
// reaches (every match, or in index order up to the first that differs;
// letter case heeded or not), which it leaves alone, changes of the very
// key the walk goes by, deletion, failures, and the indexes kept in step.
#include "datastore/copy_cascade.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/record_ops.h"
#include "store_fixture.h"

namespace kelvo {
namespace {

using Fields = std::initializer_list<std::pair<int, std::string>>;

// A customer copied into job usage: fields 4 to 10 hold customer fields 1
// to 7, reached through index 2 (customer, invoice, type).
const CopyCascade kCustomerCopies{
    kCustomers,
    CopyMatch::kExact,
    false,
    {{kJobUsage,
      2,
      {{4, 1}, {5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 6}, {10, 7}},
      CopyMatch::kExact,
      CopyWalk::kUntilDifferent}},
};

// A vendor's name and telephone in the refrigerants (index 2: vendor,
// type), compared without regard to case, and its name and address in the
// acquisitions (index 3).
const CopyCascade kVendorCopies{
    kVendors,
    CopyMatch::kExact,
    false,
    {
        {kRefrigerants, 2, {{8, 1}, {9, 7}}, CopyMatch::kIgnoreCase, CopyWalk::kUntilDifferent},
        {kAcquisitions,
         3,
         {{5, 1}, {6, 2}, {7, 3}, {8, 4}, {9, 5}, {10, 6}, {11, 7}},
         CopyMatch::kIgnoreCase,
         CopyWalk::kUntilDifferent},
    },
};

// A technician's name: job usage has no index on it, physical inventories
// index 3; a change of letter case alone is no change.
const CopyCascade kTechnicianCopies{
    kTechnicians,
    CopyMatch::kIgnoreCase,
    false,
    {{kJobUsage, 0, {{3, 1}}}, {kPhysicalInventories, 3, {{3, 1}}}},
};

class CopyCascadeTest : public test::StoreTest {
 protected:
  void SetUp() override {
    test::StoreTest::SetUp();
    ASSERT_EQ(OpenDataFiles(), 0);
  }
  void Add(int table, Fields fields) {
    AppendRecord(table, Rec(table, fields));
    ASSERT_EQ(ErrorCode(), 0) << "table " << table;
  }
  // Field `field` of every live record in record order, right-trimmed.
  std::vector<std::string> Values(int table, int field) {
    std::vector<std::string> values;
    double count = 0;
    DbRecordCount(TableHandle(table), count);
    for (double n = 1; n <= count; ++n) {
      std::string record;
      DbReadRecord(TableHandle(table), n, record);
      if (record[0] != '*') values.push_back(TrimRight(Field(table, field, record)));
    }
    return values;
  }
  void Carry(const CopyCascade& cascade, Fields before, Fields after) {
    CarryChanges(cascade, Rec(cascade.source_table, before), Rec(cascade.source_table, after));
  }
  using Strings = std::vector<std::string>;
};

TEST_F(CopyCascadeTest, CustomerWalkStopsAtTheFirstDifferentCopy) {
  // Job usage in customer order: J1, J2 hold the old copy, J3 another
  // address, J4 the old copy again, J5 another customer.
  Add(kJobUsage, {{1, "J1"}, {4, "Acme"}, {5, "1 Main St"}, {9, "123450000"}, {10, "5551234567"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J2"}, {4, "Acme"}, {5, "1 Main St"}, {9, "123450000"}, {10, "5551234567"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J3"}, {4, "Acme"}, {5, "9 Side St"}, {9, "123450000"}, {10, "5551234567"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J4"}, {4, "Acme"}, {5, "1 Main St"}, {9, "123450000"}, {10, "5551234567"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J5"}, {4, "Acme Two"}, {5, "1 Main St"}, {11, "R-22"}});
  Carry(kCustomerCopies, {{1, "Acme"}, {2, "1 Main St"}, {6, "123450000"}, {7, "5551234567"}},
        {{1, "Acme Corp"}, {2, "2 High St"}, {6, "543210000"}, {7, "5559876543"}});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Values(kJobUsage, 4), (Strings{"Acme Corp", "Acme Corp", "Acme", "Acme", "Acme Two"}));
  EXPECT_EQ(Values(kJobUsage, 5), (Strings{"2 High St", "2 High St", "9 Side St", "1 Main St", "1 Main St"}));
  EXPECT_EQ(Values(kJobUsage, 9), (Strings{"543210000", "543210000", "123450000", "123450000", ""}));
  EXPECT_EQ(Values(kJobUsage, 10), (Strings{"5559876543", "5559876543", "5551234567", "5551234567", ""}));
  ExpectIndexesAgree(kJobUsage);
}

TEST_F(CopyCascadeTest, CustomerWhoseFirstCopyDiffersReachesNothing) {
  Add(kJobUsage, {{1, "J1"}, {4, "Acme"}, {5, "Old Road"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J2"}, {4, "Acme"}, {5, "1 Main St"}, {11, "R-22"}});
  Carry(kCustomerCopies, {{1, "Acme"}, {2, "1 Main St"}}, {{1, "Acme Corp"}, {2, "1 Main St"}});
  EXPECT_EQ(Values(kJobUsage, 4), (Strings{"Acme", "Acme"}));
}

TEST_F(CopyCascadeTest, ChangesOutsideTheCopiedFieldsReachNothing) {
  Add(kJobUsage, {{1, "J1"}, {4, "Acme"}, {11, "R-22"}});
  Add(kRefrigerants, {{1, "R-22"}, {8, "Zenith"}, {9, "8005550000"}});
  Add(kAcquisitions, {{1, "A1"}, {3, "R-22"}, {5, "Zenith"}, {11, "8005550000"}});
  DbFlushAll();
  auto files = Snapshot("KV");
  // The contact (customer field 8), the extension and the products of a
  // vendor (fields 8, 13) are copied nowhere.
  Carry(kCustomerCopies, {{1, "Acme"}, {8, "Bob"}}, {{1, "Acme"}, {8, "Alice"}});
  Carry(kVendorCopies, {{1, "Zenith"}, {7, "8005550000"}, {8, "12"}}, {{1, "Zenith"}, {7, "8005550000"}, {8, "99"}});
  EXPECT_EQ(ErrorCode(), 0);
  DbFlushAll();
  EXPECT_EQ(Snapshot("KV"), files);
  // A technician whose name changes only in letter case.
  Add(kPhysicalInventories, {{1, "19930101"}, {2, "R-22"}, {3, "SMITH"}});
  Add(kJobUsage, {{1, "J2"}, {3, "SMITH"}, {11, "R-22"}});
  DbFlushAll();
  files = Snapshot("KV");
  Carry(kTechnicianCopies, {{1, "SMITH"}}, {{1, "Smith"}});
  EXPECT_EQ(ErrorCode(), 0);
  DbFlushAll();
  EXPECT_EQ(Snapshot("KV"), files);
}

TEST_F(CopyCascadeTest, VendorReachesRefrigerantsWhateverTheCaseUntilAnOlderTelephone) {
  // Refrigerants in vendor order (types A to E): A and B name the vendor in
  // two capitalisations, C holds an older telephone, D the current one
  // again, E another vendor.
  Add(kRefrigerants, {{1, "R-A"}, {8, "Zenith Gas"}, {9, "8005550000"}});
  Add(kRefrigerants, {{1, "R-B"}, {8, "ZENITH GAS"}, {9, "8005550000"}});
  Add(kRefrigerants, {{1, "R-C"}, {8, "zenith gas"}, {9, "8005551111"}});
  Add(kRefrigerants, {{1, "R-D"}, {8, "Zenith Gas"}, {9, "8005550000"}});
  Add(kRefrigerants, {{1, "R-E"}, {8, "Zenith Gases"}, {9, "8005550000"}});
  // Acquisitions in vendor order: invoices A1, A2 copy the vendor (one in
  // capitals), A3 does not name it.
  Add(kAcquisitions, {{1, "A1"}, {3, "R-A"}, {5, "Zenith Gas"}, {6, "1 Dock Rd"}, {11, "8005550000"}});
  Add(kAcquisitions, {{1, "A2"}, {3, "R-A"}, {5, "ZENITH GAS"}, {6, "1 DOCK RD"}, {11, "8005550000"}});
  Add(kAcquisitions, {{1, "A3"}, {3, "R-A"}, {5, "Acme"}, {6, "1 Dock Rd"}, {11, "8005550000"}});
  Carry(kVendorCopies, {{1, "Zenith Gas"}, {2, "1 Dock Rd"}, {7, "8005550000"}},
        {{1, "Zenith Gas Co"}, {2, "1 Dock Rd"}, {7, "8005552222"}});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Values(kRefrigerants, 8),
            (Strings{"Zenith Gas Co", "Zenith Gas Co", "zenith gas", "Zenith Gas", "Zenith Gases"}));
  EXPECT_EQ(Values(kRefrigerants, 9), (Strings{"8005552222", "8005552222", "8005551111", "8005550000", "8005550000"}));
  EXPECT_EQ(Values(kAcquisitions, 5), (Strings{"Zenith Gas Co", "Zenith Gas Co", "Acme"}));
  EXPECT_EQ(Values(kAcquisitions, 6), (Strings{"1 Dock Rd", "1 Dock Rd", "1 Dock Rd"}));
  EXPECT_EQ(Values(kAcquisitions, 11), (Strings{"8005552222", "8005552222", "8005550000"}));
  ExpectIndexesAgree(kRefrigerants);
  ExpectIndexesAgree(kAcquisitions);
}

TEST_F(CopyCascadeTest, AnAddressChangeLeavesTheRefrigerantsAlone) {
  Add(kRefrigerants, {{1, "R-A"}, {8, "Zenith"}, {9, "8005550000"}});
  Add(kAcquisitions, {{1, "A1"}, {3, "R-A"}, {5, "Zenith"}, {6, "1 Dock Rd"}, {11, "8005550000"}});
  // The refrigerant walk would stop at nothing, but its fields did not
  // change: it must not run (a case change of the name is a change).
  Carry(kVendorCopies, {{1, "Zenith"}, {2, "1 Dock Rd"}, {7, "8005550000"}},
        {{1, "Zenith"}, {2, "2 Pier Rd"}, {7, "8005550000"}});
  EXPECT_EQ(Values(kAcquisitions, 6), (Strings{"2 Pier Rd"}));
  EXPECT_EQ(Values(kRefrigerants, 8), (Strings{"Zenith"}));
  Carry(kVendorCopies, {{1, "Zenith"}, {2, "2 Pier Rd"}, {7, "8005550000"}},
        {{1, "ZENITH"}, {2, "2 Pier Rd"}, {7, "8005550000"}});
  EXPECT_EQ(Values(kRefrigerants, 8), (Strings{"ZENITH"}));
  EXPECT_EQ(Values(kAcquisitions, 5), (Strings{"ZENITH"}));
}

TEST_F(CopyCascadeTest, TechnicianRenameReachesExactCopiesOnly) {
  // Inventories in technician order: "smith" (another form of the name)
  // sorts first among the SMITH keys and must not hide the exact ones.
  Add(kPhysicalInventories, {{1, "19930101"}, {2, "R-11"}, {3, "smith"}});
  Add(kPhysicalInventories, {{1, "19930102"}, {2, "R-12"}, {3, "Smith"}});
  Add(kPhysicalInventories, {{1, "19930103"}, {2, "R-22"}, {3, "Smith"}});
  Add(kPhysicalInventories, {{1, "19930104"}, {2, "R-22"}, {3, "Smithers"}});
  Add(kJobUsage, {{1, "J1"}, {3, "Smith"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J2"}, {3, "Jones"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J3"}, {3, "SMITH"}, {11, "R-22"}});
  Add(kJobUsage, {{1, "J4"}, {3, "Smith"}, {11, "R-12"}});
  Carry(kTechnicianCopies, {{1, "Smith"}}, {{1, "Smyth"}});
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(Values(kPhysicalInventories, 3), (Strings{"smith", "Smyth", "Smyth", "Smithers"}));
  EXPECT_EQ(Values(kJobUsage, 3), (Strings{"Smyth", "Jones", "SMITH", "Smyth"}));
  ExpectIndexesAgree(kPhysicalInventories);
  ExpectIndexesAgree(kJobUsage);
}

// Renaming onto names that sort before, between and after the other
// records: the walk follows the old name's records whatever the new key.
TEST_F(CopyCascadeTest, ManyRecordsReachedOnceWhereverTheNewNameSorts) {
  for (const char* new_name : {"Aaron", "Mm", "Zed"}) {
    SCOPED_TRACE(new_name);
    CloseAllTables();
    for (const char* file : {"KVPHYIN.DBF", "KVPHYIN1.NDX", "KVPHYIN2.NDX", "KVPHYIN3.NDX"}) std::remove(file);
    ASSERT_EQ(OpenDataFiles(), 0);
    Add(kPhysicalInventories, {{1, "19900101"}, {2, "R-1"}, {3, "Abe"}});
    Add(kPhysicalInventories, {{1, "19900101"}, {2, "R-2"}, {3, "Zoe"}});
    for (int i = 0; i < 600; ++i) {
      std::string date =
          "1991" + std::string(i < 300 ? "01" : "02") + (i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28);
      Add(kPhysicalInventories, {{1, date}, {2, "R-" + std::to_string(i)}, {3, "Mary"}});
    }
    Carry(kTechnicianCopies, {{1, "Mary"}}, {{1, new_name}});
    EXPECT_EQ(ErrorCode(), 0);
    Strings names = Values(kPhysicalInventories, 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), new_name), 600);
    EXPECT_EQ(names.front(), "Abe");
    EXPECT_EQ(names[1], "Zoe");
    ExpectIndexesAgree(kPhysicalInventories);
  }
}

TEST_F(CopyCascadeTest, DeletionTakesEveryExactCopyAndKeepsTheCurrentIndex) {
  const CopyCascade type_copies{
      kRefrigerants, CopyMatch::kExact, true, {{kAcquisitions, 2, {{3, 1}}}, {kPhysicalInventories, 2, {{2, 1}}}}};
  Add(kAcquisitions, {{1, "A1"}, {2, "19930101"}, {3, "R-22"}});
  Add(kAcquisitions, {{1, "A2"}, {2, "19930102"}, {3, "R-12"}});
  Add(kAcquisitions, {{1, "A3"}, {2, "19930103"}, {3, "R-22"}});
  Add(kPhysicalInventories, {{1, "19930104"}, {2, "R-22"}});
  SetIndex(kAcquisitions, 4);
  DeleteCopies(type_copies, Rec(kRefrigerants, {{1, "R-22"}}));
  EXPECT_EQ(ErrorCode(), 0);
  EXPECT_EQ(CurrentIndex(kAcquisitions), 4);
  EXPECT_EQ(Values(kAcquisitions, 1), (Strings{"A2"}));
  EXPECT_TRUE(Values(kPhysicalInventories, 1).empty());
  ExpectIndexesAgree(kAcquisitions);
  ExpectIndexesAgree(kPhysicalInventories);
}

// A copy that cannot be changed (the new value collides in a unique
// index): quietly, the rest of that table is left and the next table is
// reached; otherwise the code stays and nothing further is done.
TEST_F(CopyCascadeTest, FailuresQuietOrReported) {
  for (bool quiet : {true, false}) {
    SCOPED_TRACE(quiet);
    CloseAllTables();
    for (const char* file : {"KVAQUI.DBF", "KVAQUI1.NDX", "KVAQUI2.NDX", "KVAQUI3.NDX", "KVAQUI4.NDX", "KVDISP.DBF",
                             "KVDISP1.NDX", "KVDISP2.NDX", "KVDISP3.NDX", "KVDISP4.NDX"})
      std::remove(file);
    ASSERT_EQ(OpenDataFiles(), 0);
    const CopyCascade type_copies{
        kRefrigerants, CopyMatch::kExact, quiet, {{kAcquisitions, 2, {{3, 1}}}, {kDisposals, 2, {{3, 1}}}}};
    Add(kAcquisitions, {{1, "A1"}, {2, "19930101"}, {3, "R-22"}});
    Add(kAcquisitions, {{1, "A1"}, {2, "19930101"}, {3, "R-22B"}});  // A1 already lists the new type
    Add(kAcquisitions, {{1, "A2"}, {2, "19930102"}, {3, "R-22"}});
    Add(kDisposals, {{1, "D1"}, {2, "19930103"}, {3, "R-22"}});
    CarryChanges(type_copies, Rec(kRefrigerants, {{1, "R-22"}}), Rec(kRefrigerants, {{1, "R-22B"}}));
    EXPECT_EQ(ErrorCode(), quiet ? 0 : err::kDuplicateKey);
    EXPECT_EQ(Values(kAcquisitions, 3), (Strings{"R-22", "R-22B", "R-22"}));
    EXPECT_EQ(Values(kDisposals, 3), (Strings{quiet ? "R-22B" : "R-22"}));
    ExpectIndexesAgree(kAcquisitions);
    SetError(0);
  }
}

}  // namespace
}  // namespace kelvo
