// The output stream of one report run: a DOS file handle on the printer
// device, the file "SCREEN" or a file named by the user, written through a
// buffer so that a long report costs few system calls. The first write
// failure is kept (later writes are dropped), so a report body that runs on
// after a full disk still ends with the right error.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace kelvo {

class ReportOutput {
 public:
  ReportOutput() = default;
  ReportOutput(const ReportOutput&) = delete;
  ReportOutput& operator=(const ReportOutput&) = delete;
  ~ReportOutput();

  // A printer device is only opened; a file is first created or emptied.
  // False (the code in the error cell and in Error()) when that fails.
  bool Open(const std::string& name, bool device);
  void Write(std::string_view text) {
    if (text.size() <= kBufferBytes - used_) {
      std::memcpy(buffer_.get() + used_, text.data(), text.size());
      used_ += text.size();
      if (used_ == kBufferBytes) Flush();
    } else {
      WriteLong(text);
    }
  }
  // Sends the buffer now (the printer's first header is checked at once).
  void Flush();
  // Flushes and closes the handle; a failure goes to Error(), the error
  // cell is left as it was.
  void Close();

  bool IsOpen() const { return handle_ >= 0; }
  // True when this run created or emptied the file itself.
  bool Created() const { return created_; }
  int Error() const { return error_; }

 private:
  // A text that does not fit the room left in the buffer.
  void WriteLong(std::string_view text);

  static constexpr std::size_t kBufferBytes = 64 * 1024;
  int handle_ = -1;
  bool created_ = false;
  int error_ = 0;
  std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(kBufferBytes);
  std::size_t used_ = 0;
};

}  // namespace kelvo
