// The PC's printer ports LPT1 to LPT9 on Linux. Port n is mapped by the
// environment variable KELVO_LPT<n>:
//   - an absolute path (a device such as /dev/usb/lp0, or a file): the bytes
//     are written there as they come, as to a printer device;
//   - otherwise the print spooler (CUPS): the bytes become one raw job for
//     the destination named by KELVO_LPT<n>, or for the default destination
//     when the variable is unset or empty, submitted when the port is closed.
#pragma once

#include <string>

#include "core/printer_devices.h"

namespace kelvo {

// The environment variable that maps port n ("KELVO_LPT1" for 1).
std::string PrinterPortVariable(int port);

// Opens printer port 1..9 as the environment maps it; the file services'
// printer port opener.
PrinterOpenResult OpenPrinterPort(int port);

// The spooler half: destination "" is the default one.
PrinterOpenResult OpenSpoolerOutput(const std::string& destination);

}  // namespace kelvo
