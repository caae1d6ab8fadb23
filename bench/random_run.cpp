// Random input over the whole program for a bounded time: sessions of
// random keys, text and mouse input on fresh data directories, one seed
// after another, each checked after every change of its data files.
// Prints inputs and keys sent, screens reached, data changes checked and
// failures; a failure prints its seed and the inputs that led to it, and
// the exit status is 1.
//
//   bench_random_run [seconds] [first-seed] [inputs-per-session]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "robust/random_session.h"

int main(int argc, char** argv) {
  using namespace kelvo::robust;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  std::uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;
  const std::uint64_t per_session = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 20000;
  const char* support = std::getenv("KELVO_SUPPORT_DIR");
  const std::filesystem::path support_dir = support && *support ? support : KELVO_SUPPORT_DIR;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

  std::uint64_t sessions = 0, inputs = 0, keys = 0, checks = 0, failures = 0;
  std::map<std::string, std::uint64_t> screens;
  while (elapsed() < seconds) {
    RandomRunOptions options;
    options.seed = seed;
    options.max_inputs = per_session;
    options.max_seconds = seconds - elapsed();
    char templ[] = "/tmp/kelvo-random-XXXXXX";
    if (!mkdtemp(templ)) return 2;
    options.scratch = templ;
    options.support_dir = support_dir;
    RandomRunResult result = RunRandomSession(options);
    ++sessions;
    inputs += result.inputs;
    keys += result.keys;
    checks += result.checks;
    for (const auto& [name, n] : result.screens) screens[name] += n;
    if (!result.failure.empty()) {
      ++failures;
      std::printf("FAILURE (seed %llu, after %llu inputs): %s\n", static_cast<unsigned long long>(seed),
                  static_cast<unsigned long long>(result.inputs), result.failure.c_str());
      std::printf("replay: KELVO_RANDOM_SEED=%llu KELVO_RANDOM_INPUTS=%llu build/tests/tests_robust\n",
                  static_cast<unsigned long long>(seed), static_cast<unsigned long long>(result.inputs));
      std::string list = std::string(templ) + ".inputs";
      if (FILE* f = std::fopen(list.c_str(), "w")) {
        for (const std::string& input : result.inputs_sent) std::fprintf(f, "%s\n", input.c_str());
        std::fclose(f);
        std::printf("inputs: %s (data left in %s)\n", list.c_str(), templ);
      }
      break;
    }
    std::error_code ec;
    std::filesystem::remove_all(options.scratch, ec);
    ++seed;
  }
  std::printf(
      "sessions %llu  inputs %llu  keys %llu  screens reached %zu  data changes checked %llu  failures %llu  "
      "(%.0f s, %.0f inputs/s)\n",
      static_cast<unsigned long long>(sessions), static_cast<unsigned long long>(inputs),
      static_cast<unsigned long long>(keys), screens.size(), static_cast<unsigned long long>(checks),
      static_cast<unsigned long long>(failures), elapsed(), inputs / std::max(elapsed(), 1e-9));
  if (std::getenv("KELVO_RANDOM_SCREENS")) {
    for (const auto& [name, n] : screens) std::printf("%8llu  %s\n", static_cast<unsigned long long>(n), name.c_str());
  }
  return failures ? 1 : 0;
}
