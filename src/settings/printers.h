// The printer definitions screen (table 11, form "PRINTER"): one record per
// printer model with its normal and condensed print strings, kept in Add,
// Browse and Search modes over the configuration screen.
#pragma once

#include <string>
#include <string_view>

namespace kelvo {

// Runs the screen; `printer_name` is the configuration's printer. Returns
// that name cut to its first 30 characters (the screen does not change it
// otherwise).
std::string EditPrinters(std::string_view printer_name);


}  // namespace kelvo
