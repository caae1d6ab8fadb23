// The reports that show refrigerant stock: the inventory report and the
// audit trail, which proves one refrigerant's level from a physical
// inventory through every later movement.
#pragma once

#include "data_screens/report/report_engine.h"

namespace kelvo {

ReportDefinition InventoryReport();
ReportDefinition AuditTrailReport();

}  // namespace kelvo
