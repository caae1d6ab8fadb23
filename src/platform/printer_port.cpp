#include "platform/printer_port.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace kelvo {
namespace {

PrinterFault FaultForOpenErrno(int e) {
  switch (e) {
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return PrinterFault::kAccessDenied;
    case EBUSY:
    case EIO:
    case EAGAIN:
      return PrinterFault::kOffLine;
    default:  // ENOENT, ENOTDIR, ENXIO, ENODEV and the rest: nothing there
      return PrinterFault::kNoDevice;
  }
}

// Linux printer drivers (lp, usblp) report paper out as ENOSPC and an
// off-line or failing printer as EIO; any other write failure also means
// the printer did not take the bytes.
PrinterFault FaultForWriteErrno(int e) { return e == ENOSPC ? PrinterFault::kOutOfPaper : PrinterFault::kOffLine; }

// A device (or a file standing in for one) written as the bytes come.
class DeviceOutput : public PrinterOutput {
 public:
  explicit DeviceOutput(int fd) : fd_(fd) {}
  ~DeviceOutput() override {
    if (fd_ >= 0) close(fd_);
  }
  int Descriptor() const override { return fd_; }

  PrinterFault Write(std::string_view bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return FaultForWriteErrno(errno);
      }
      if (n == 0) return PrinterFault::kOffLine;
      done += static_cast<std::size_t>(n);
    }
    return PrinterFault::kNone;
  }

  PrinterFault Close() override {
    int fd = fd_;
    fd_ = -1;
    if (fd >= 0 && close(fd) != 0 && errno != EINTR) return FaultForWriteErrno(errno);
    return PrinterFault::kNone;
  }

 private:
  int fd_;
};

PrinterOpenResult OpenDevice(const std::string& path) {
  PrinterOpenResult result;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    result.fault = PrinterFault::kAccessDenied;
    return result;
  }
  // The path must exist: a printer that is not plugged in has no device
  // node, and creating a plain file in its place would swallow the report.
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.fault = FaultForOpenErrno(errno);
    return result;
  }
  result.output = std::make_unique<DeviceOutput>(fd);
  return result;
}

}  // namespace

std::string PrinterPortVariable(int port) { return "KELVO_LPT" + std::to_string(port); }

PrinterOpenResult OpenPrinterPort(int port) {
  if (port < 1 || port > 9) return {nullptr, PrinterFault::kNoDevice};
  const char* value = std::getenv(PrinterPortVariable(port).c_str());
  std::string target = value ? value : "";
  if (!target.empty() && target.front() == '/') return OpenDevice(target);
  return OpenSpoolerOutput(target);
}

}  // namespace kelvo
