#include "data_screens/report/report_output.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/error_cell.h"
#include "core/file_access.h"
#include "core/file_services.h"
#include "core/printer_devices.h"

namespace kelvo {

// Writes one block at a time to a file handle on a thread of its own. It
// touches neither the error cell nor anything else of the report: only the
// block it was given, the handle and its own state, under its mutex.
class ReportOutput::Writer {
 public:
  explicit Writer(int handle) : handle_(handle), thread_([this] { Run(); }) {}
  ~Writer() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Waits for the block before, then starts writing this one (which must
  // stay untouched until the next Give or Wait).
  void Give(const char* data, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return size_ == 0; });
    data_ = data;
    size_ = size;
    changed_.notify_all();
  }
  // Waits until every block given is written; the first failure's code.
  int Wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return size_ == 0; });
    return failure_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return stop_ || size_ > 0; });
      if (size_ == 0) return;  // stopped with nothing left to write
      const std::string_view block(data_, size_);
      const bool failed = failure_ != 0;
      lock.unlock();
      // After a failure later blocks are dropped, as a direct write drops
      // them.
      const int code = failed ? 0 : WriteFileHandle(handle_, block);
      lock.lock();
      if (failure_ == 0) failure_ = code;
      size_ = 0;
      changed_.notify_all();
    }
  }

  const int handle_;
  std::mutex mutex_;
  std::condition_variable changed_;
  const char* data_ = nullptr;
  std::size_t size_ = 0;  // bytes of the block being written; 0 when idle
  int failure_ = 0;
  bool stop_ = false;
  std::thread thread_;
};

ReportOutput::ReportOutput() = default;

ReportOutput::~ReportOutput() {
  StopWriter();
  if (handle_ >= 0 && owns_handle_) {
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
  // A plain file gets its writer thread; a printer is written here, so that
  // its state is known at once. So is every file under a test's file seam,
  // which sees the calls one at a time.
  if (error_ == 0 && !device && !IsPrinterHandle(handle_) && RealFileAccess()) {
    writer_ = std::make_unique<Writer>(handle_);
    spare_ = std::make_unique<char[]>(kBufferBytes);
  }
  return error_ == 0;
}

void ReportOutput::Adopt(int handle, bool close_at_end) {
  used_ = 0;
  error_ = 0;
  handle_ = handle;
  owns_handle_ = close_at_end;
  if (RealFileAccess()) {
    writer_ = std::make_unique<Writer>(handle_);
    spare_ = std::make_unique<char[]>(kBufferBytes);
  }
}

void ReportOutput::WriteLong(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), kBufferBytes - used_);
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
    if (used_ == kBufferBytes) Send();
  }
}

void ReportOutput::TakeWriterFailure() {
  if (int code = writer_->Wait(); code != 0 && error_ == 0) {
    error_ = code;
    SetError(code);
  }
}

void ReportOutput::Send() {
  // Nothing goes out before the file is open or after a write failed.
  if (used_ == 0 || handle_ < 0 || error_ != 0) {
    used_ = 0;
    return;
  }
  if (writer_ == nullptr) {
    int before = ErrorCode();
    SetError(0);
    WriteHandle(handle_, std::string_view(buffer_.get(), used_));
    used_ = 0;
    if (IsError())
      error_ = ErrorCode();
    else
      SetError(before);
    return;
  }
  // The block before is written first: its failure drops this one.
  TakeWriterFailure();
  if (error_ == 0) {
    writer_->Give(buffer_.get(), used_);
    std::swap(buffer_, spare_);
  }
  used_ = 0;
}

void ReportOutput::Flush() {
  Send();
  if (writer_ != nullptr) TakeWriterFailure();
}

void ReportOutput::StopWriter() {
  writer_.reset();
  spare_.reset();
}

void ReportOutput::Close() {
  Flush();
  StopWriter();
  if (handle_ < 0) return;
  if (!owns_handle_) {
    handle_ = -1;
    return;
  }
  int code = ErrorCode();
  SetError(0);
  CloseHandle(handle_);
  handle_ = -1;
  if (IsError() && error_ == 0) error_ = ErrorCode();
  SetError(code);
}

}  // namespace kelvo
