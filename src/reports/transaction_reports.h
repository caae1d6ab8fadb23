// Date-ordered listings of refrigerant movements: job usage, acquisitions
// and disposals.
#pragma once

#include "data_screens/report/report_engine.h"

namespace kelvo {

ReportDefinition JobUsageReport();
ReportDefinition AcquisitionReport();
ReportDefinition DisposalReport();

}  // namespace kelvo
