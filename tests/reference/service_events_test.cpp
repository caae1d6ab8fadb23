// Service events entered on their screen: the checks, and the leak-rate
// figures computed from the appliance's events on file when the save has
// its turn among the copies of the program.
#include "reference/service_events.h"

#include <optional>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "domain/appliance_records.h"
#include "fields/form_fields.h"
#include "reference_fixture.h"
#include "screen/input.h"
#include "support/other_copy.h"

namespace kelvo {
namespace {

namespace serv = fields::APSERV;
using Strings = std::vector<std::string>;

class ServiceEventScreenTest : public test::ReferenceScreenTest {
 protected:
  void SetUp() override {
    ReferenceScreenTest::SetUp();
    BeginSession();
    AddRecord(kCustomers, {"Acme Dairy"});
    AddRecord(kTechnicians, {"Ann Tech"});
    AddRecord(kRefrigerants, {"R-404A"});
    AddRecord(kRefrigerantProperties, {"R-404A", "", "T", "  3921.6", "  3942.8", "  3921.6"});
    // 100 lb of commercial refrigeration (threshold 20%), annualizing.
    AddRecord(kAppliances, {"RACK-1", "Acme Dairy", "",          "",  "", "", "",         "", "",  "R-404A",
                            "R",      "S",          "   100.00", "1", "", "", "20200101", "", "A", "A"});
  }
  // Runs the events screen as the appliance screen does, over open tables.
  int RunEvents(const std::string& applid) {
    EXPECT_EQ(OpenDataFiles(), 0);
    EventStart start;
    start.applid = applid;
    int result = EditServiceEvents(start);
    CloseAllTables();
    return result;
  }
  // An event typed in Add mode from field 2 (the appliance is put in).
  void TypeEvent(const std::string& date_mmddyyyy, const std::string& kind, const std::string& added) {
    console_.Key(key::kTab).Type(date_mmddyyyy);  // the date moves on by itself
    console_.Key(key::kTab).Key(key::kTab).Key(key::kTab);
    console_.Type(kind).Type(added).Key(key::kTab);
  }
  static std::string EventRecord(const std::string& date, const std::string& added) {
    std::string r = BlankRecord(kServiceEvents);
    SetRecordField(kServiceEvents, r, serv::APPLID, "RACK-1");
    SetRecordField(kServiceEvents, r, serv::SVCDATE, date);
    SetRecordField(kServiceEvents, r, serv::KIND, "A");
    SetRecordField(kServiceEvents, r, serv::LBADDED, added);
    SetRecordField(kServiceEvents, r, serv::SAMELEAK, "F");
    return r;
  }
};

TEST_F(ServiceEventScreenTest, ChecksRefuseWithTheirMessages) {
  struct Case {
    std::string applid, kind, tech;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"NOPE-9", "A", "", "Appliance specified is not on file"},
      {"RACK-1", "Z", "", "Kind must be A, I, F, S, V, R or D"},
      {"RACK-1", "A", "Bob Nobody", "Technician specified is not on file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BeginSession();
    console_.Type(c.applid);
    if (c.applid.size() < 10) console_.Key(key::kTab);
    console_.Type("05012026").Key(key::kTab).Key(key::kTab);
    console_.Type(c.tech).Key(key::kTab);
    console_.Type(c.kind).Key(key::kF10).Then([&] { EXPECT_TRUE(OnScreen(c.message)); }).Key(' ').Key(key::kEsc);
    EXPECT_EQ(RunEvents(""), 0);
    EXPECT_TRUE(console_.ScriptDone());
    EXPECT_TRUE(Column(kServiceEvents, serv::APPLID).empty());
  }
}

// Two copies add events to one appliance at once: both are stored, and
// each copy's figures come from the events on file when its save had its
// turn. The other copy's addition of 10 lb on 03-01-2026 is the first
// (365 days: 10.00%); this copy's 10 lb on 04-30-2026 follows it by 60
// days: 10 / 100 / (60 / 365) = 60.83% annualizing, (10 + 10) / 100 =
// 20.00% rolling since 2026-01-01; the annualizing rate binds and is above
// the 20% of commercial refrigeration.
TEST_F(ServiceEventScreenTest, TwoCopiesAddingEventsToOneApplianceBothStoredEachFromTheEventsOnFile) {
  ASSERT_TRUE(JoinDataDirectory(".", 0));
  std::optional<test::SaveUnderWay> other;
  TypeEvent("04302026", "A", "10");
  console_
      .Then([&] {
        other.emplace([] {
          OpenDataFiles();
          AppendRecord(kServiceEvents, EventRecord("20260301", "   10.00"));
          std::string stored;
          compliance::LeakFigures figures;
          char category = ' ';
          StoreEventFigures(stored, figures, category);
        });
      })
      .Key(key::kF10)
      .Then([&] { EXPECT_TRUE(OnScreen("60.83")); })
      .Key(' ')
      .Key(key::kEsc);
  EXPECT_EQ(RunEvents("RACK-1"), 0);
  other.reset();
  LeaveDataDirectory();
  EXPECT_TRUE(console_.ScriptDone());
  EXPECT_EQ(Column(kServiceEvents, serv::SVCDATE), (Strings{"20260301", "20260430"}));
  EXPECT_EQ(Column(kServiceEvents, serv::DAYS), (Strings{" 365", "  60"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEANN), (Strings{"  10.00", "  60.83"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEROLL), (Strings{"  10.00", "  20.00"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEUSED), (Strings{"A", "A"}));
  EXPECT_EQ(Column(kServiceEvents, serv::FULLCHG), (Strings{"   100.00", "   100.00"}));
  EXPECT_EQ(Column(kServiceEvents, serv::EXCEEDS), (Strings{"F", "T"}));
}

// A stored rate keeps its value whatever its size: two decimals where they
// fit the seven places of the field, fewer where they do not (40 lb added a
// day after the last addition to 100 lb annualizes to 14600%), never a
// blank beside an exceedance.
TEST_F(ServiceEventScreenTest, RatesTooLargeForTwoDecimalsAreStoredWithFewer) {
  struct Case {
    std::int64_t hundredths;
    const char* stored;
  };
  const std::vector<Case> cases = {
      {3650, "  36.50"},     {999999, "9999.99"},    {1000000, "10000.0"},    {1460000, "14600.0"},
      {99999950, "1000000"}, {999999949, "9999999"}, {2000000000, "9999999"},
  };
  ASSERT_EQ(OpenDataFiles(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    compliance::LeakFigures figures;
    figures.calculated = true;
    figures.days = 1;
    figures.annualizing = c.hundredths;
    figures.rolling = c.hundredths;
    figures.used = 'A';
    figures.exceeds = true;
    std::string event = EventRecord("20260501", "   40.00");
    PutFigures(event, figures);
    EXPECT_EQ(RecordField(kServiceEvents, event, serv::RATEANN), c.stored);
    EXPECT_EQ(RecordField(kServiceEvents, event, serv::RATEROLL), c.stored);
  }
  CloseAllTables();
}

// A changed or deleted event reaches the figures of the events after it,
// and only those: 10 lb on 03-01-2026 and 10 lb on 04-30-2026 on 100 lb.
// The first moved to 04-01-2026 leaves 29 days before the second:
// 10 / 100 / (29 / 365) = 125.86%, rolling (10 + 10) / 100 = 20.00%. The
// first deleted leaves the second the first addition on file: 365 days,
// 10.00% both ways, under the 20% threshold.
TEST_F(ServiceEventScreenTest, LaterEventsAreRefiguredAfterAnEarlierOneChanges) {
  ASSERT_EQ(OpenDataFiles(), 0);
  SetIndex(kServiceEvents, 1);
  AppendRecord(kServiceEvents, EventRecord("20260301", "   10.00"));
  AppendRecord(kServiceEvents, EventRecord("20260430", "   10.00"));
  ASSERT_TRUE(RefigureEventsFrom("RACK-1", 0));
  CloseAllTables();
  EXPECT_EQ(Column(kServiceEvents, serv::RATEANN), (Strings{"  10.00", "  60.83"}));
  EXPECT_EQ(Column(kServiceEvents, serv::EXCEEDS), (Strings{"F", "T"}));

  // The checks read the columns with the tables closed; each step opens them.
  auto first = [&](const std::string& date) {
    EXPECT_EQ(OpenDataFiles(), 0);
    SetIndex(kServiceEvents, 1);
    SeekRecord(kServiceEvents, EventRecord(date, ""));
    return ReadCurrent(kServiceEvents);
  };
  std::string moved = first("20260301");
  SetRecordField(kServiceEvents, moved, serv::SVCDATE, "20260401");
  SetRecordField(kServiceEvents, moved, serv::RATEROLL, "  99.99");  // not worked out again: before the day
  UpdateRecord(kServiceEvents, moved);
  ASSERT_TRUE(RefigureEventsFrom("RACK-1", DayOfRecordDate("20260401"), RecordNumber(kServiceEvents)));
  CloseAllTables();
  EXPECT_EQ(Column(kServiceEvents, serv::SVCDATE), (Strings{"20260401", "20260430"}));
  EXPECT_EQ(Column(kServiceEvents, serv::DAYS), (Strings{" 365", "  29"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEANN), (Strings{"  10.00", " 125.86"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEROLL), (Strings{"  99.99", "  20.00"}));

  DeleteRecord(kServiceEvents, first("20260401"));
  ASSERT_TRUE(RefigureEventsFrom("RACK-1", DayOfRecordDate("20260401")));
  CloseAllTables();
  EXPECT_EQ(Column(kServiceEvents, serv::DAYS), (Strings{" 365"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEANN), (Strings{"  10.00"}));
  EXPECT_EQ(Column(kServiceEvents, serv::RATEROLL), (Strings{"  10.00"}));
  EXPECT_EQ(Column(kServiceEvents, serv::EXCEEDS), (Strings{"F"}));
}

}  // namespace
}  // namespace kelvo
