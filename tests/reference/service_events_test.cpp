// Service events entered on their screen: the checks, and the leak-rate
// figures computed from the appliance's events on file when the save has
// its turn among the copies of the program.
#include "reference/service_events.h"

#include <string>
#include <vector>

#include "core/error_cell.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "fields/form_fields.h"
#include "reference_fixture.h"
#include "screen/input.h"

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

}  // namespace
}  // namespace kelvo
