// A data directory opened for a run from the command line: joined beside
// any running copies (refused while one works there alone), repaired after
// a crash as a start of the program would, the report settings loaded and
// the data files open. The copy reads under the read gate for the whole run
// (it never waits for a key), so it sees one consistent state. No terminal
// is used; messages go to standard error.
#pragma once

#include <string>

namespace kelvo::cli {

inline constexpr int kStatusOk = 0;
inline constexpr int kStatusFailed = 1;
inline constexpr int kStatusUsage = 2;

// "kelvo <command>: " + text on standard error.
void Complain(std::string_view command, std::string_view text);

class DataSession {
 public:
  DataSession() = default;
  DataSession(const DataSession&) = delete;
  DataSession& operator=(const DataSession&) = delete;
  ~DataSession();

  // Enters the directory (empty: the current one) and opens its files;
  // kStatusOk, or kStatusFailed after saying why.
  int Open(std::string_view command, const std::string& directory);

 private:
  bool joined_ = false;
};

}  // namespace kelvo::cli
