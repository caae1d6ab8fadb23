// What one run of the program remembers from screen to screen: the record
// each maintenance and entry screen showed last, so that coming back to a
// screen shows it again. The session owns it; a new run (and each test)
// begins a fresh one.
#pragma once

#include <array>
#include <cstddef>

#include "data_screens/maintenance/maintenance.h"

namespace kelvo {

enum class ScreenId : std::size_t {
  kRefrigerants,
  kAcquisitions,
  kDisposals,
  kJobUsage,
  kPhysicalInventory,
  kCustomers,
  kVendors,
  kTechnicians,
  kRecoveryEquipment,
  kPrinters,
  kAppliances,
  kServiceEvents,
  kRefrigerantProperties,
  kCertificates,
  kCount,
};

struct Session {
  std::array<ModuleMemory, static_cast<std::size_t>(ScreenId::kCount)> screens;
};

Session& CurrentSession();
// Forgets everything the screens remembered (the session object stays
// where it is, so what points into it stays valid).
void BeginSession();
ModuleMemory& ScreenMemory(ScreenId screen);

}  // namespace kelvo
