// Reports of the reference tables: the vendor, customer, technician and
// recovery equipment listings and the inventory, vendor shipping and
// customer mailing labels.
#pragma once

#include "data_screens/report/report_engine.h"

namespace kelvo {

ReportDefinition VendorListing();
ReportDefinition CustomerListing();
ReportDefinition TechnicianListing();
ReportDefinition EquipmentListing();
ReportDefinition InventoryLabels();
ReportDefinition VendorShippingLabels();
ReportDefinition CustomerMailingLabels();

}  // namespace kelvo
