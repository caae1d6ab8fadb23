// A CUPS scheduler of a test's own: started in the foreground with a private
// configuration (its own socket, spool, state and log directories, job files
// kept, no network listener), reached through CUPS_SERVER, stopped by its
// process id. Queues are managed with the CUPS clients, run without a shell.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::test {

class PrivateCups {
 public:
  // Starts the scheduler and points CUPS_SERVER at it; `error` says why
  // when it could not be started (then Running() is false).
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Error() const { return error_; }
  const std::string& Socket() const { return socket_; }

  // A raw queue (no driver), enabled and accepting jobs.
  bool AddRawQueue(const std::string& name);
  bool Stop(const std::string& queue);    // cupsdisable
  bool Start(const std::string& queue);   // cupsenable
  bool Reject(const std::string& queue);  // cupsreject
  bool Accept(const std::string& queue);  // cupsaccept

  // The document files of every job received so far, oldest first.
  std::vector<std::filesystem::path> JobFiles() const;
  // The bytes of the newest job's document ("" when there is none).
  std::string NewestJobData() const;

 private:
  bool RunClient(const std::string& program, const std::vector<std::string>& args);

  std::filesystem::path dir_;
  std::string socket_;
  pid_t pid_ = -1;
  std::string error_;
  std::string old_server_;
  bool had_old_server_ = false;
};

// Runs a program (found on PATH or in the system directories) with these
// arguments and no shell; its exit status, or -1 when it could not run.
int RunCommand(const std::string& program, const std::vector<std::string>& args);

}  // namespace kelvo::test
