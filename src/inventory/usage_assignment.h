// After a job usage save: the amount expended offered to the customer's
// appliances of that refrigerant, as service events of the job (their
// invoice and refrigerant type are the job's). The sum assigned may differ
// from the job's amount: the difference is shown, never refused.
#pragma once

#include "data_screens/maintenance/maintenance.h"

namespace kelvo {

void OfferAssignment(MaintenanceVisit& visit);

}  // namespace kelvo
