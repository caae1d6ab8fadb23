/*
 * Opens printer ports by name through a replaceable opener and keeps each open port's output
 * object in a map keyed by its descriptor. Writes and closes look the object up by handle, and any
 * fault they report lands in the error cell as a program code.
 */
#include "core/printer_devices.h"

#include <map>

#include "core/error_cell.h"
#include "core/file_services.h"

namespace kelvo {
namespace {

PrinterPortOpener& Opener() {
  static PrinterPortOpener opener;
  return opener;
}

std::map<int, std::unique_ptr<PrinterOutput>>& OpenPorts() {
  static std::map<int, std::unique_ptr<PrinterOutput>> ports;
  return ports;
}

void SetPrinterFault(PrinterFault fault) {
  switch (fault) {
    case PrinterFault::kNone:
      return;
    case PrinterFault::kNoDevice:
      SetError(ErrorCodeForDosError(2));
      return;  // file not found
    case PrinterFault::kAccessDenied:
      SetError(ErrorCodeForDosError(5));
      return;  // access denied
    case PrinterFault::kOffLine:
      SetError(err::kPrinterWriteFault);
      return;
    case PrinterFault::kOutOfPaper:
      SetError(err::kPrinterOutOfPaper);
      return;
  }
}

}  // namespace

void SetPrinterPortOpener(PrinterPortOpener opener) { Opener() = std::move(opener); }

int PrinterPortNumber(std::string_view name) {
  // LPT1, lpt2: and Lpt9 give 1, 2 and 9; PRN, LPT0 and LPT10 all give 0.
  if (!name.empty() && name.back() == ':') name.remove_suffix(1);
  if (name.size() != 4) return 0;
  auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  if (upper(name[0]) != 'L' || upper(name[1]) != 'P' || upper(name[2]) != 'T') return 0;
  if (name[3] < '1' || name[3] > '9') return 0;
  return name[3] - '0';
}

int OpenPrinterHandle(std::string_view name) {
  PrinterOpenResult opened;
  opened.fault = PrinterFault::kNoDevice;
  // With no opener installed the fault stays kNoDevice. An opener that returns no output and no
  // fault also counts as no device.
  if (Opener()) opened = Opener()(PrinterPortNumber(name));
  if (!opened.output) {
    SetPrinterFault(opened.fault == PrinterFault::kNone ? PrinterFault::kNoDevice : opened.fault);
    return -1;
  }
  int handle = opened.output->Descriptor();
  OpenPorts()[handle] = std::move(opened.output);
  return handle;
}

bool IsPrinterHandle(int handle) { return OpenPorts().count(handle) != 0; }

void WritePrinterHandle(int handle, std::string_view bytes) {
  auto it = OpenPorts().find(handle);
  if (it == OpenPorts().end()) return;
  SetPrinterFault(it->second->Write(bytes));
}

void ClosePrinterHandle(int handle) {
  auto it = OpenPorts().find(handle);
  if (it == OpenPorts().end()) return;
  // The entry leaves the map before Close runs, so the handle stops counting as a printer's even
  // when closing fails.
  std::unique_ptr<PrinterOutput> port = std::move(it->second);
  OpenPorts().erase(it);
  SetPrinterFault(port->Close());
}

}  // namespace kelvo
