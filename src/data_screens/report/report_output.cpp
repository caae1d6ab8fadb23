#include "data_screens/report/report_output.h"

#include <algorithm>

#include "core/error_cell.h"
#include "core/file_services.h"

namespace kelvo {

ReportOutput::~ReportOutput() {
  if (handle_ >= 0) {
    int code = ErrorCode();
    CloseHandle(handle_);
    SetError(code);
  }
}

bool ReportOutput::Open(const std::string& name, bool device) {
  SetError(0);
  used_ = 0;
  // A name with a NUL (no printer port could be read) names no device.
  if (name.empty() || name.find('\0') != std::string::npos) {
    SetError(err::kFileNotFound);
  } else {
    if (!device) {
      CreateEmptyFile(name);
      // Only a plain file made here may be deleted again: never a device
      // (or anything else) the name happened to point at.
      created_ = !IsError() && FileExists(name);
    }
    if (!IsError()) handle_ = OpenHandle(name);
  }
  error_ = ErrorCode();
  return error_ == 0;
}

void ReportOutput::WriteLong(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), kBufferBytes - used_);
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == kBufferBytes) Flush();
  }
}

void ReportOutput::Flush() {
  // Nothing goes out before the file is open or after a write failed.
  if (used_ == 0 || handle_ < 0 || error_ != 0) {
    used_ = 0;
    return;
  }
  int before = ErrorCode();
  SetError(0);
  WriteHandle(handle_, std::string_view(buffer_.get(), used_));
  used_ = 0;
  if (IsError())
    error_ = ErrorCode();
  else
    SetError(before);
}

void ReportOutput::Close() {
  Flush();
  if (handle_ < 0) return;
  int code = ErrorCode();
  SetError(0);
  CloseHandle(handle_);
  handle_ = -1;
  if (IsError() && error_ == 0) error_ = ErrorCode();
  SetError(code);
}

}  // namespace kelvo
