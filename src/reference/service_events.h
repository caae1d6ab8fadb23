// The service events of the appliances (KVAPSERV, form "APSERV"): each
// addition or removal of refrigerant, with the leak-rate figures computed
// when it is saved from the appliance's events on file (under the save's
// turn among the copies of the program). Reached from the appliance screen.
#pragma once

#include <string>
#include <string_view>

#include "domain/compliance/leak_rules.h"

namespace kelvo {

// What the screen starts with: the appliance whose events it shows first
// (and Add mode puts in), and, for events of a job, Add mode at once with
// the job's invoice, refrigerant, date, technician and amount.
struct EventStart {
  std::string applid;
  bool add_now = false;
  std::string invoice, reftype, date_text, tech, lb_added;
};

// Runs the screen over the open tables of its caller. Returns 0, or -1
// after a data error.
int EditServiceEvents(const EventStart& start);

// Computes the figures of the service event that is the current record of
// KVAPSERV, from its appliance and that appliance's other events on file,
// and writes them into it (inside the caller's save unit). The record as
// stored goes to `stored`; false after a data error.
bool StoreEventFigures(std::string& stored, compliance::LeakFigures& figures, char& category);

}  // namespace kelvo
