// The technicians' certificates (KVCERTX, form "CERTX"), a side table of
// the technician file: certificate number, issuer, type, issue and expiry
// dates. Reached from the technician screen.
#pragma once

#include <string_view>

namespace kelvo {

// Runs the screen over the open tables of its caller, on the certificate
// of `technician` (or where it would stand). Returns 0, or -1 after a data
// error.
int EditCertificates(std::string_view technician);

}  // namespace kelvo
