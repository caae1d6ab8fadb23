// kelvo-sample: makes a sample shop to try KELVO on.
//
//   kelvo-sample [--size small|shop|decade] [--years N] [--transactions N]
//                [--customers N] [--seed N] [--quiet] DIRECTORY
//
// The directory must be new or empty. The records are written through the
// program's own record operations, so the program opens the shop as if it
// had been typed in: `kelvo DIRECTORY`.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/error_cell.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/data_recovery.h"
#include "formdata/support_files.h"
#include "sample/sample_shop.h"

namespace {

using namespace kelvo;

constexpr const char* kUsage =
    "Usage: kelvo-sample [--size small|shop|decade] [--years N] [--transactions N]\n"
    "                    [--customers N] [--seed N] [--quiet] DIRECTORY\n"
    "Makes a sample shop in DIRECTORY, which must be new or empty. The size\n"
    "is \"shop\" unless given (three years, 20000 transactions, 600 customers);\n"
    "--years, --transactions and --customers change one part of it.\n";

int Refuse(const std::string& text, int status = 2) {
  std::fprintf(stderr, "kelvo-sample: %s\n", text.c_str());
  return status;
}

// A whole number; one too long to hold is taken as the largest, which
// every limit refuses.
bool ParseCount(const std::string& text, long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  value = text.size() > 12 ? 999'999'999'999L : std::stol(text);
  return true;
}

int AsInt(long number) { return static_cast<int>(std::min<long>(number, 2'000'000'000L)); }

// A bar on the terminal, redrawn when the shown percentage changes.
class ProgressBar {
 public:
  explicit ProgressBar(bool shown) : shown_(shown) {}
  void Show(long done, long total) {
    if (!shown_ || total <= 0) return;
    int percent = static_cast<int>(done * 100 / total);
    if (percent == last_) return;
    last_ = percent;
    constexpr int kWidth = 40;
    std::string bar(static_cast<std::size_t>(kWidth * percent / 100), '#');
    bar.resize(kWidth, '.');
    std::fprintf(stderr, "\r[%s] %3d%%  %ld of %ld transactions", bar.c_str(), percent, done, total);
    std::fflush(stderr);
  }
  void End() {
    if (shown_ && last_ >= 0) std::fputc('\n', stderr);
  }

 private:
  bool shown_;
  int last_ = -1;
};

}  // namespace

int main(int argc, char** argv) {
  sample::ShopSize size;
  sample::PresetSize("shop", size);
  std::uint64_t seed = 1;
  bool quiet = false;
  std::string directory;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](long& out) {
      if (i + 1 >= args.size()) return false;
      return ParseCount(args[++i], out);
    };
    long number = 0;
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--size") {
      if (i + 1 >= args.size() || !sample::PresetSize(args[++i], size))
        return Refuse(std::string("the size is one of ") + sample::kPresetNames + ".\n" + kUsage);
    } else if (arg == "--years" || arg == "--transactions" || arg == "--customers" || arg == "--seed") {
      if (!value(number)) return Refuse(arg + " takes a whole number.\n" + kUsage);
      if (arg == "--years")
        size.years = AsInt(number);
      else if (arg == "--transactions")
        size.transactions = number;
      else if (arg == "--customers")
        size.customers = AsInt(number);
      else
        seed = static_cast<std::uint64_t>(number);
    } else if (arg.starts_with("--") || !directory.empty()) {
      return Refuse("unknown argument \"" + arg + "\".\n" + kUsage);
    } else {
      directory = arg;
    }
  }
  if (directory.empty()) return Refuse(std::string("no directory given.\n") + kUsage);
  if (std::string refusal = sample::SizeRefusal(size); !refusal.empty()) return Refuse(refusal);
  if (std::string refusal = sample::DirectoryRefusal(directory); !refusal.empty()) return Refuse(refusal, 1);

  const char* support = std::getenv("KELVO_SUPPORT_DIR");
  SetSupportDirectory(support ? support : KELVO_SUPPORT_DIR);
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec || chdir(directory.c_str()) != 0)
    return Refuse("cannot use the directory \"" + directory + "\": " + (ec ? ec.message() : "cannot enter it"), 1);
  if (!SupportFilesPresent())
    return Refuse("the support files (KELVO.QFL) were not found in " + SupportDirectory() + ".", 1);
  // The shop is made with the directory alone: no copy of the program
  // works there meanwhile.
  if (!JoinDataDirectory(".")) return Refuse("another program works in \"" + directory + "\".", 1);
  std::optional<DirectoryAlone> alone;
  if (!alone.emplace().held()) {
    alone.reset();
    LeaveDataDirectory();
    return Refuse("another program works in \"" + directory + "\".", 1);
  }

  InitCatalogue();
  RecoverDataFiles();  // marks the directory in use until the shop is complete

  ProgressBar bar(!quiet && isatty(STDERR_FILENO) && size.transactions >= 10'000);
  sample::Outcome outcome = sample::GenerateShop(size, seed, [&bar](long done, long total) { bar.Show(done, total); });
  bar.End();
  MarkCleanShutdown();
  alone.reset();
  LeaveDataDirectory();

  if (!outcome.complete) return Refuse(outcome.message, 1);
  if (!quiet)
    std::printf("Sample shop made in %s: %ld transaction%s over %d year%s, %d customer%s.\n", directory.c_str(),
                outcome.transactions, outcome.transactions == 1 ? "" : "s", size.years, size.years == 1 ? "" : "s",
                size.customers, size.customers == 1 ? "" : "s");
  return 0;
}
