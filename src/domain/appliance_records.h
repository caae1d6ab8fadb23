// The appliance register's records as the leak-repair rules see them: the
// facts of an appliance (its KVAPPL record with its refrigerant's KVGWP
// record), its service events on file, the leak-rate methods of the other
// covered appliances at its customer's site, and the records a save
// writes (figures of a service event, a full-charge revision). Reads and
// builds records of open tables; draws nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "domain/compliance/leak_rules.h"
#include "domain/quantity.h"

namespace kelvo {

// The day number of a record date (YYYYMMDD); 0 for a blank or bad one.
int DayOfRecordDate(std::string_view date);
// The record date (YYYYMMDD) of a day number.
std::string RecordDateOfDay(int day);

// The refrigerant facts of a type: known when KVGWP has its record.
compliance::RefrigerantFacts RefrigerantFactsOf(std::string_view type);
// The facts of an appliance record (KVAPPL).
compliance::ApplianceFacts ApplianceFactsOf(std::string_view appliance);

// The leak-rate methods of the appliances of the same customer and site
// (address, city and state, letter case and trailing blanks aside) that a
// rule covers on `day`, the appliance `applid` and retired ones left out.
// The appliance table's position is kept.
std::vector<char> OtherSiteMethods(std::string_view appliance, std::string_view applid, int day);

// The service events on file of an appliance (KVAPSERV, any order), as
// the rules take them; `skip_record` (a record number, 0: none) is left
// out, so that a changed event is not its own history.
std::vector<compliance::ServiceEventFacts> ServiceEventsOf(std::string_view applid, double skip_record = 0);
// The facts of a service event record.
compliance::ServiceEventFacts ServiceEventFactsOf(std::string_view event);
// Puts the computed figures into a service event record (DAYS, RATEANN,
// RATEROLL, RATEUSED, FULLCHG, EXCEEDS); a kind that takes no rate gets
// blank rates and the full charge.
void PutFigures(std::string& event, const compliance::LeakFigures& figures);
// The figures of a service event record of an appliance record, from the
// appliance's other events on file.
compliance::LeakFigures FiguresOf(std::string_view appliance, std::string_view event, double skip_record = 0);

// Works out again the figures of an appliance's events dated on or after
// `from_day` from the events on file, after an event was added, changed or
// deleted, so that no later rate rests on an amount or a date that is no
// longer on file. Each keeps the full charge it was stored with;
// `stored_record` (a record number, 0: none), whose figures were just
// worked out, is passed over. Writes only the events whose figures change.
// False on a data error.
bool RefigureEventsFrom(std::string_view applid, int from_day, double stored_record = 0);

// The appliance record of an APPLID (letter case aside), or empty when
// none is on file. The appliance table's position is kept.
std::string FindAppliance(std::string_view applid);

// A full-charge revision record (KVCHGREV).
std::string ChargeRevisionRecord(std::string_view applid, int day, const Quantity& old_charge,
                                 const Quantity& new_charge, std::string_view method, std::string_view reason);

}  // namespace kelvo
