// Where a command writes: standard output, or the file given with -o,
// never one of the program's own files (by name, and by device and inode
// through links). A run that fails or is halted leaves no unfinished file.
#pragma once

#include <unistd.h>

#include <string>
#include <string_view>

namespace kelvo::cli {

class CommandOutput {
 public:
  explicit CommandOutput(std::string_view command) : command_(command) {}
  CommandOutput(const CommandOutput&) = delete;
  CommandOutput& operator=(const CommandOutput&) = delete;
  ~CommandOutput();

  // Opens the file (an empty path: standard output); kStatusOk, or
  // kStatusFailed after saying why on standard error.
  int Open(const std::string& path);
  int handle() const { return handle_; }
  // Ends a run whose failure is `failure` (empty: none): closes the file,
  // removes it when the run failed (only a regular file: a device or a
  // pipe named with -o is left alone), says why, and gives the exit status
  // (128 and the signal's number when a signal halted it).
  int Finish(std::string failure);

 private:
  std::string command_;
  std::string path_;
  int handle_ = STDOUT_FILENO;
};

}  // namespace kelvo::cli
