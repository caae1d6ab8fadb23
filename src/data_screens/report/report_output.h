// The output stream of one report run: a DOS file handle on the printer
// device, the file "SCREEN" or a file named by the user, written through a
// buffer so that a long report costs few system calls. The first write
// failure is kept (later writes are dropped), so a report body that runs on
// after a full disk still ends with the right error.
//
// A file (never a printer) is written by a thread of its own while the
// report goes on filling the other of two buffers: the report's work and
// the disk's overlap. A failure there is taken up at the next full buffer
// or flush, as a failing write here would be.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo {

class ReportOutput {
 public:
  ReportOutput();
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;
  ~ReportOutput();

  // A printer device is only opened; a file is first created or emptied.
  // False (the code in the error cell and in Error()) when that fails.
  bool Open(const std::string& name, bool device);
  // Writes to a handle the caller opened (standard output, a file opened
  // by its full path); closed at the end only when `close_at_end`.
  void Adopt(int handle, bool close_at_end);
  void Write(std::string_view text) {
    if (text.size() <= kBufferBytes - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      if (used_ == kBufferBytes) Send();
    } else {
      WriteLong(text);
    }
  }
  // Sends the buffer now and waits until it is written (the printer's
  // first header is checked at once).
  void Flush();
  // Flushes and closes the handle; a failure goes to Error(), the error
  // cell is left as it was.
  void Close();

  bool IsOpen() const { return handle_ >= 0; }
  // True when this run created or emptied the file itself.
  bool Created() const { return created_; }
  int Error() const { return error_; }

 private:
  class Writer;

  // A text that does not fit the room left in the buffer.
  void WriteLong(std::string_view text);
  // Passes the full buffer on: to the writer thread (after taking up a
  // failure of the block before), or written here.
  void Send();
  // Takes up a failure the writer met (into Error() and the error cell).
  void TakeWriterFailure();
  void StopWriter();

  static constexpr std::size_t kBufferBytes = 64 * 1024;
  int handle_ = -1;
  bool owns_handle_ = true;
  bool created_ = false;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::size_t used_ = 0;
  // The buffer the writer thread holds while this one fills.
  std::unique_ptr<char[]> spare_;
  std::unique_ptr<Writer> writer_;
};

}  // namespace kelvo
