// The refrigerant properties screen (KVGWP, form "GWP"): the ozone class,
// HFC content and global warming potentials of each refrigerant type,
// which the leak-repair rules read. Reached from Program Settings, and
// from the appliance screen for a type the table lacks.
#pragma once

#include <string_view>

namespace kelvo {

// Runs the screen over the open tables of its caller (the table must be
// open); with a type, in Add mode with the type put in. Returns 0, or -1
// after a data error.
int EditRefrigerantProperties(std::string_view type = {});

}  // namespace kelvo
