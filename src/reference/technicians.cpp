/*
 * Builds and runs the technician screen. It searches and picks by name, requires a name to save or
 * search, and passes changes on to the records that copy technicians. Alt-C opens the certificate
 * screen for the technician shown and then restores the screen it covered.
 */
#include "reference/technicians.h"

#include "data_screens/maintenance/maintenance.h"
#include "data_screens/maintenance/session.h"
#include "datastore/catalogue.h"
#include "domain/reference_copies.h"
#include "fields/form_fields.h"
#include "platform/key_codes.h"
#include "reference/certificates.h"
#include "screen/video.h"

namespace kelvo {
namespace {

namespace f = fields::CERTIFY;

constexpr std::string_view kNameRequired = "You must enter an employee's name";

MaintenanceModule MakeModule() {
  MaintenanceModule m;
  m.table = kTechnicians;
  m.form_name = f::kFormName;
  m.help_page = 1;
  m.memory = &ScreenMemory(ScreenId::kTechnicians);
  m.duplicate_message = "This technician is already on file";
  m.support_files_message = "Unable to locate support files";
  SearchOrder by_name;
  by_name.index = 1;
  by_name.first_field = f::NAME;
  by_name.fields = {f::NAME};
  by_name.pick_field = f::NAME;
  by_name.pick = {kTechnicians, f::NAME};
  m.search_orders = {by_name};
  m.save_checks = {Required(f::NAME, std::string(kNameRequired))};
  m.blank_search = Refusal{std::string(kNameRequired), f::NAME};
  m.copies_elsewhere = &TechnicianCopies();
  // Alt-C: the certificate of the technician shown, on its own screen.
  m.key_override = [](MaintenanceVisit& v, int key, bool& ok) {
    // Any other key gets the standard handling. Returning true marks Alt-C as handled.
    if (key != key::AltLetter('c')) return false;
    // The whole 25 by 80 screen is saved before the certificate screen draws over it.
    RegionBuffer screen = SaveRegion(1, 1, 25, 80);
    // In Add mode the technician is not yet on file, so the certificate screen opens with no name.
    // ok becomes false when that screen returns -1.
    ok = EditCertificates(v.Mode() == mode::kAdd ? std::string() : v.FieldValue(f::NAME)) == 0;
    RestoreRegion(1, 1, 25, 80, screen);
    BrightBackgrounds();
    return true;
  };
  return m;
}

}  // namespace

int RunTechnicians() {
  MaintenanceModule module = MakeModule();
  return RunMaintenance(module);
}

}  // namespace kelvo
