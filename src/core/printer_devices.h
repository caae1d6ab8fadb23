// The printer devices "LPT1".."LPT9" among the file services. Opening one
// asks the installed printer port opener (the platform's, on Linux mapped
// to a device path or the print spooler) for the port; its handle then
// routes writes and the close there. Faults land in the error cell as a DOS
// printer device reports them: 25 write fault or off line, 27 out of paper,
// 53 for a missing device, 75 for one that may not be written.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

namespace kelvo {

// What went wrong on a printer port, in the terms of a DOS printer device.
enum class PrinterFault {
  kNone,
  kNoDevice,      // no such device, no spooler, or an unknown destination
  kAccessDenied,  // the device may not be written (or is a directory)
  kOffLine,       // stopped or rejecting queue, printer not ready, I/O error
  kOutOfPaper,    // the device reports no paper
};

// One open printer port.
class PrinterOutput {
 public:
  virtual ~PrinterOutput() = default;
  // An open descriptor that stands for this output while it is open; its
  // number is unique among the process's descriptors.
  virtual int Descriptor() const = 0;
  virtual PrinterFault Write(std::string_view bytes) = 0;
  // Ends the output (a spooler job is submitted now) and releases the
  // descriptor.
  virtual PrinterFault Close() = 0;
};

struct PrinterOpenResult {
  std::unique_ptr<PrinterOutput> output;  // null when fault is set
  PrinterFault fault = PrinterFault::kNone;
};

// Opens printer port 1..9.
using PrinterPortOpener = std::function<PrinterOpenResult(int port)>;
// Without an opener every port is a missing device.
void SetPrinterPortOpener(PrinterPortOpener opener);

// The port number of a DOS printer device name: "LPT1".."LPT9" in any case,
// with or without a trailing colon, gives 1..9; anything else 0.
int PrinterPortNumber(std::string_view device_name);
inline bool IsPrinterDevice(std::string_view name) { return PrinterPortNumber(name) != 0; }

// For the file services: open (-1 and the error cell set on failure), the
// test for a printer handle, write and close.
int OpenPrinterHandle(std::string_view name);
bool IsPrinterHandle(int handle);
void WritePrinterHandle(int handle, std::string_view bytes);
void ClosePrinterHandle(int handle);

}  // namespace kelvo
