#include "reference/appliances.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "core/text.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/appliance_records.h"
#include "fields/form_fields.h"
#include "reference/customers.h"
#include "reference_fixture.h"
#include "screen/input.h"
#include "screen/sound_time.h"

namespace kelvo {
namespace {

namespace f = fields::APPLIANC;
using Strings = std::vector<std::string>;
using Typed = std::map<int, std::string>;

// The widths of the appliance form's fields as typed: a field filled to
// its width moves the cursor on by itself.
int TypedWidth(int field) {
  switch (field) {
    case f::APPLID:
      return 10;
    case f::CUSTOMER:
    case f::SITEADDR:
    case f::DESCR:
    case f::REFTYPE:
      return 30;
    case f::SITECITY:
    case f::MAKER:
    case f::MODEL:
    case f::SERIAL:
      return 20;
    case f::SITEST:
      return 2;
    case f::INSTALLED:
    case f::RETIRED:
      return 8;  // MMDDYYYY fills a date
    case f::FULLCHG:
    case f::CHGLOW:
    case f::CHGHIGH:
      return 9;
    default:
      return 1;
  }
}

class ApplianceScreenTest : public test::ReferenceScreenTest {
 protected:
  void SetUp() override {
    ReferenceScreenTest::SetUp();
    BeginSession();
    AddRecord(kCustomers, {"Acme Dairy", "1 Main St", "", "Dayton", "OH"});
    AddRecord(kRefrigerants, {"R-404A"});
    AddRecord(kRefrigerants, {"R-99X"});  // not in the GWP table
    AddRecord(kRefrigerantProperties, {"R-404A", "", "T", "  3921.6", "  3942.8", "  3921.6"});
  }
  // Types the fields from field 1 on, the others left with Tab (or as the
  // defaults have them).
  void TypeFields(const Typed& typed) {
    int last = typed.rbegin()->first;
    for (int field = 1; field <= last; ++field) {
      auto it = typed.find(field);
      if (it == typed.end()) {
        console_.Key(key::kTab);
        continue;
      }
      console_.Type(it->second);
      if (static_cast<int>(it->second.size()) < TypedWidth(field)) console_.Key(key::kTab);
    }
  }
  static Typed Valid() {
    return {{f::APPLID, "RACK-1"},  {f::CUSTOMER, "Acme Dairy"}, {f::SITEADDR, "1 Main St"},
            {f::REFTYPE, "R-404A"}, {f::CATEGORY, "R"},          {f::FULLCHG, "180"}};
  }
};

// Each check refuses with its message and stores nothing; the typed values
// stay for the user to put right.
TEST_F(ApplianceScreenTest, SaveChecksRefuseWithTheirMessages) {
  struct Case {
    Typed change;
    const char* message;
  };
  const std::vector<Case> cases = {
      {{{f::APPLID, " "}}, "You must enter an appliance number"},
      {{{f::CUSTOMER, "Nobody Inc"}}, "Customer specified is not on file"},
      {{{f::REFTYPE, "R-12"}}, "Refrigerant type specified is not on file"},
      {{{f::REFTYPE, "R-99X"}}, "Not in the GWP table: enter its properties now?"},
      {{{f::CATEGORY, "Z"}}, "Category must be R, I, C, T, O or H"},
      {{{f::SUBSECTOR, "Q"}}, "Subsector must be S (supermarket), T (transport), K (ice maker) or blank"},
      {{{f::CHGMETHOD, "7"}}, "Charge method must be 1, 2, 3, 4 or blank"},
      {{{f::STATUS, "X"}}, "Status must be A (active), M (mothballed) or R (retired)"},
      {{{f::LRMETHOD, "Q"}}, "Leak rate method must be A (annualizing) or R (rolling average)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BeginSession();
    Typed typed = Valid();
    for (const auto& [field, text] : c.change) typed[field] = text;
    TypeFields(typed);
    // A question is answered No ('n'), a message with any key.
    console_.Key(key::kF10).Then([&] { EXPECT_TRUE(OnScreen(c.message)); }).Key('n');
    if (std::string_view(c.message).ends_with("?"))
      console_.Then([&] { EXPECT_TRUE(OnScreen("Refrigerant has no GWP record: its coverage cannot be known")); })
          .Key(' ');
    console_.Key(key::kEsc);
    EXPECT_EQ(RunAppliances(), 0);
    EXPECT_TRUE(console_.ScriptDone());
    EXPECT_TRUE(Column(kAppliances, f::APPLID).empty());
    EXPECT_TRUE(Column(kChargeRevisions, 1).empty());
  }
  // All well: stored, with its first full charge kept as a revision.
  BeginSession();
  TypeFields(Valid());
  console_.Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunAppliances(), 0);
  EXPECT_EQ(Column(kAppliances, f::APPLID), Strings{"RACK-1"});
  EXPECT_EQ(Column(kAppliances, f::STATUS), Strings{"A"});
  EXPECT_EQ(Column(kAppliances, f::LRMETHOD), Strings{"A"});
  EXPECT_EQ(Column(kChargeRevisions, fields::CHGREV::NEWCHG), Strings{"   180.00"});
}

// Every change of the full charge is kept (old and new charge, the day);
// a change of anything else writes no revision. A duplicate number is
// refused.
TEST_F(ApplianceScreenTest, FullChargeRevisionsAndDuplicates) {
  TypeFields(Valid());
  console_.Key(key::kF10);
  Typed second = Valid();
  second[f::APPLID] = "rack-1";
  TypeFields(second);
  console_.Key(key::kF10)
      .Then([&] { EXPECT_TRUE(OnScreen("This appliance is already on file")); })
      .Key(' ')
      .Key(key::kF2);  // Browse: RACK-1
  for (int i = 1; i < f::FULLCHG; ++i) console_.Key(key::kTab);
  console_.Type("175.5").Key(key::kTab).Key(key::kF10);
  for (int i = 1; i < f::DESCR; ++i) console_.Key(key::kTab);
  console_.Type("Walk-in cooler").Key(key::kTab).Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunAppliances(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kAppliances, f::FULLCHG), Strings{"   175.50"});
  EXPECT_EQ(Column(kAppliances, f::DESCR), Strings{"Walk-in cooler"});
  EXPECT_EQ(Column(kChargeRevisions, fields::CHGREV::OLDCHG), (Strings{"     0.00", "   180.00"}));
  EXPECT_EQ(Column(kChargeRevisions, fields::CHGREV::NEWCHG), (Strings{"   180.00", "   175.50"}));
  const std::string today = RecordDateOfDay(Today());
  EXPECT_EQ(Column(kChargeRevisions, fields::CHGREV::REVDATE), (Strings{today, today}));
}

// A refrigerant the GWP table lacks is asked for: its properties are
// entered on their screen, and the appliance is then saved.
TEST_F(ApplianceScreenTest, AnUnknownRefrigerantIsAskedFor) {
  Typed typed = Valid();
  typed[f::REFTYPE] = "R-99X";
  TypeFields(typed);
  console_.Key(key::kF10)
      .Key(key::kEnter)  // yes
      .Then([&] {
        EXPECT_TRUE(OnScreen("Refrigerant Properties (GWP)"));
        EXPECT_EQ(console_.Text(5, 30, 5), "R-99X");
      })
      .Key(key::kTab)
      .Type("2")  // class II: the cursor moves on
      .Key(key::kTab)
      .Type("1500")
      .Key(key::kF10)
      .Key(key::kEsc)
      .Key(key::kEsc);
  EXPECT_EQ(RunAppliances(), 0);
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kRefrigerantProperties, 1), (Strings{"R-404A", "R-99X"}));
  EXPECT_EQ(Column(kRefrigerantProperties, 4), (Strings{"  3921.6", "  1500.0"}));
  EXPECT_EQ(Column(kAppliances, f::REFTYPE), Strings{"R-99X"});
}

// Every covered appliance of one customer and site uses one leak-rate
// method; an appliance no rule covers, or one at another site, may differ.
TEST_F(ApplianceScreenTest, OneLeakRateMethodPerCoveredSite) {
  AddRecord(kAppliances, {"RACK-1", "Acme Dairy", "1 Main St", "", "", "", "", "", "",  "R-404A",
                          "R",      "",           "   180.00", "", "", "", "", "", "A", "A"});
  struct Case {
    std::string applid, site, charge;
    bool saved;
  };
  const std::vector<Case> cases = {
      {"RACK-2", "1 MAIN ST", "120", false},  // the same site, letter case aside
      {"RACK-3", "9 Side St", "120", true},   // another site
      {"CASE-4", "1 Main St", "10", true},    // 10 lb: no rule covers it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.applid);
    BeginSession();
    Typed typed = Valid();
    typed[f::APPLID] = c.applid;
    typed[f::SITEADDR] = c.site;
    typed[f::FULLCHG] = c.charge;
    typed[f::LRMETHOD] = "R";
    console_.Key(key::kF1);
    TypeFields(typed);
    console_.Key(key::kF10);
    if (!c.saved)
      console_.Then([&] { EXPECT_TRUE(OnScreen("every covered appliance at one site uses the same")); }).Key(' ');
    console_.Key(key::kEsc);
    EXPECT_EQ(RunAppliances(), 0);
    EXPECT_TRUE(console_.ScriptDone());
    Strings ids = Column(kAppliances, f::APPLID);
    EXPECT_EQ(std::find(ids.begin(), ids.end(), c.applid) != ids.end(), c.saved);
  }
}

// A renamed customer reaches its appliances, as it reaches its jobs.
TEST_F(ApplianceScreenTest, CustomerRenameReachesTheAppliances) {
  AddRecord(kAppliances, {"RACK-1", "Acme Dairy"});
  AddRecord(kAppliances, {"RACK-2", "Acme Dairy"});
  AddRecord(kAppliances, {"AHU-1", "Other Co"});
  console_.Key(key::kEnd);
  for (int i = 0; i < 10; ++i) console_.Key(key::kBackspace);
  console_.Type("Acme Foods").Key(key::kF10).Key(key::kEsc);
  EXPECT_EQ(RunCustomers(), 0);
  EXPECT_EQ(Column(kAppliances, f::CUSTOMER), (Strings{"Other Co", "Acme Foods", "Acme Foods"}));
}

}  // namespace
}  // namespace kelvo
