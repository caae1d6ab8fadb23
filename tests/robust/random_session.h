// A random-input run over the whole program, in-process through the
// headless console: from start-up and the main menu loop, keys of the full
// PC key set, typed text (CP437 high characters too), and mouse presses,
// holds and releases anywhere, weighted so that every screen, form, pick
// list, message box, report and utility is reached. Whenever the data files
// change it checks that every table agrees with its indexes, that every
// refrigerant's level moved exactly as its records imply (equal to its last
// count plus the movements after it when a count was just added), and that
// nothing outside the data directory was written. The first violation ends
// the run with the seed and the inputs that led to it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace kelvo::robust {

struct RandomRunOptions {
  std::uint64_t seed = 1;
  std::uint64_t max_inputs = 3000;    // keys, presses, releases and idle polls
  double max_seconds = 0;             // 0: no time limit
  std::filesystem::path scratch;      // an empty directory; the data directory is made inside
  std::filesystem::path support_dir;  // where KELVO.QSL, KELVO.QFL and KELVO.HLP are
};

struct RandomRunResult {
  std::uint64_t inputs = 0;                      // every input sent
  std::uint64_t keys = 0;                        // of which keys
  std::uint64_t checks = 0;                      // data changes checked (saves, deletes, utilities)
  std::uint64_t restarts = 0;                    // times the main loop ended and was started again
  std::map<std::string, std::uint64_t> screens;  // screens reached, with how often
  std::string failure;                           // empty when every check passed
  std::vector<std::uint64_t> records_on_file;    // record count of tables 1..15 at the end
  std::vector<std::string> inputs_sent;          // every input, in order, for replaying by hand
  std::string Summary() const;
};

// Runs the program on a fresh data directory under options.scratch, on a
// headless console of its own (set active for the run), in that directory.
RandomRunResult RunRandomSession(const RandomRunOptions& options);

// The seed from KELVO_RANDOM_SEED, else `fallback`; the input count from
// KELVO_RANDOM_INPUTS, else `fallback_inputs`.
std::uint64_t SeedFromEnvironment(std::uint64_t fallback);
std::uint64_t InputsFromEnvironment(std::uint64_t fallback_inputs);

}  // namespace kelvo::robust
