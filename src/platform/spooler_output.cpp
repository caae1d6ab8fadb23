// A printer port that goes to the print spooler (CUPS): the bytes are
// gathered while the port is open and become one raw job when it is closed,
// so the printer's control strings reach it unchanged.
#include <cups/cups.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/printer_port.h"

namespace kelvo {
namespace {

constexpr const char* kJobTitle = "KELVO report";
// IPP printer-state value of a stopped queue.
constexpr const char* kPrinterStopped = "5";

class SpoolerOutput : public PrinterOutput {
 public:
  SpoolerOutput(int placeholder_fd, std::string destination, bool off_line)
      : fd_(placeholder_fd), destination_(std::move(destination)), off_line_(off_line) {}
  ~SpoolerOutput() override {
    if (fd_ >= 0) close(fd_);
  }
  int Descriptor() const override { return fd_; }

  PrinterFault Write(std::string_view bytes) override {
    if (off_line_) return PrinterFault::kOffLine;
    data_.append(bytes);
    return PrinterFault::kNone;
  }

  PrinterFault Close() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    // A queue found off line already refused every write; nothing is sent,
    // so a retried report does not print twice once the queue runs again.
    if (off_line_ || data_.empty()) return PrinterFault::kNone;
    return Submit();
  }

 private:
  PrinterFault Submit() {
    const char* name = destination_.c_str();
    int job = cupsCreateJob(CUPS_HTTP_DEFAULT, name, kJobTitle, 0, nullptr);
    if (job == 0) return FaultForLastError();
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name, job, kJobTitle, CUPS_FORMAT_RAW, 1) != HTTP_STATUS_CONTINUE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name, job, 0);
      return PrinterFault::kOffLine;
    }
    http_status_t sent = cupsWriteRequestData(CUPS_HTTP_DEFAULT, data_.data(), data_.size());
    ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name);
    if (sent != HTTP_STATUS_CONTINUE || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name, job, 0);
      return PrinterFault::kOffLine;
    }
    return PrinterFault::kNone;
  }

  static PrinterFault FaultForLastError() {
    ipp_status_t status = cupsLastError();
    if (status == IPP_STATUS_ERROR_NOT_FOUND || status == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {
      return PrinterFault::kNoDevice;
    }
    return PrinterFault::kOffLine;
  }

  int fd_;
  std::string destination_;
  bool off_line_;
  std::string data_;
};

}  // namespace

PrinterOpenResult OpenSpoolerOutput(const std::string& destination) {
  PrinterOpenResult result;
  // Read the spooler's address afresh (CUPS_SERVER may have changed since
  // the last report) and drop any connection kept from before.
  cupsSetServer(nullptr);

  // "name/instance" names an instance of a destination.
  std::string name = destination, instance;
  if (auto slash = name.find('/'); slash != std::string::npos) {
    instance = name.substr(slash + 1);
    name.resize(slash);
  }
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.empty() ? nullptr : name.c_str(),
                                       instance.empty() ? nullptr : instance.c_str());
  if (dest == nullptr) {
    // No spooler, no default destination, or no destination of that name.
    result.fault = PrinterFault::kNoDevice;
    return result;
  }
  const char* state = cupsGetOption("printer-state", dest->num_options, dest->options);
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest->num_options, dest->options);
  bool off_line = (state != nullptr && std::strcmp(state, kPrinterStopped) == 0) ||
                  (accepting != nullptr && std::strcmp(accepting, "false") == 0);
  std::string dest_name = dest->name;
  cupsFreeDests(1, dest);

  // The port's handle: a descriptor of its own, so that its number cannot
  // stand for any other open file while the report is written.
  int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    result.fault = PrinterFault::kNoDevice;
    return result;
  }
  result.output = std::make_unique<SpoolerOutput>(fd, std::move(dest_name), off_line);
  return result;
}

}  // namespace kelvo
