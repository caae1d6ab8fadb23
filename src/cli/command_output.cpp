/*
 * Holds where a command writes. Open keeps standard output for an empty path, or opens the named
 * file once OwnFileRefusal has no objection. Finish closes the file, deletes it on failure,
 * reports, and gives the exit status. The destructor closes a file that Finish never closed.
 */
#include "cli/command_output.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "cli/data_session.h"
#include "data_screens/report/output_name.h"
#include "platform/signals.h"

namespace kelvo::cli {

CommandOutput::~CommandOutput() {
  if (handle_ != STDOUT_FILENO) ::close(handle_);
}

int CommandOutput::Open(const std::string& path) {
  path_ = path;
  if (path_.empty()) return kStatusOk;
  if (std::string own = OwnFileRefusal(path_); !own.empty()) {
    Complain(command_, path_ + ": " + own);
    return kStatusFailed;
  }
  // O_TRUNC empties an existing file at once; on failure handle_ returns to standard output so
  // nothing later closes a negative handle.
  handle_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle_ < 0) {
    handle_ = STDOUT_FILENO;
    Complain(command_, path_ + ": " + std::strerror(errno));
    return kStatusFailed;
  }
  return kStatusOk;
}

int CommandOutput::Finish(std::string failure) {
  if (handle_ != STDOUT_FILENO) {
    // A close error counts only when the run had no failure of its own, so the first cause stays
    // the one reported.
    if (::close(handle_) != 0 && failure.empty()) failure = path_ + ": " + std::strerror(errno);
    handle_ = STDOUT_FILENO;
  }
  if (failure.empty()) return kStatusOk;
  // An unfinished file is not left behind (as the screens delete theirs).
  struct stat st {};
  if (!path_.empty() && ::stat(path_.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path_.c_str());
  if (ShutdownRequested()) {
    Complain(command_, "halted");
    // SIGTERM, for example, gives 128 + 15 = 143.
    return 128 + ShutdownSignal();
  }
  Complain(command_, failure);
  return kStatusFailed;
}

}  // namespace kelvo::cli
