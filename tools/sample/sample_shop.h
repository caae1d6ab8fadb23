// A sample shop: a deterministic, realistic set of records written into an
// empty data directory through the program's own record operations and
// balance rule, so that every rule of the program holds in it. Refrigerant
// types with their chemical names, vendors (suppliers, reclaimers, makers
// of recovery machines), customers with contracts and equipment,
// technicians with their certification, recovery machines, then the years
// of the shop day by day: job usage, acquisitions when a refrigerant runs
// low (several types on one invoice), disposals of recovered refrigerant,
// and physical counts at the end of each period that close what came
// before them. Last the configuration record and two printer definitions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace kelvo::sample {

struct ShopSize {
  int years = 0;
  long transactions = 0;  // records in the four transaction tables together
  int customers = 0;
};

// The named sizes: "small" (one year, 300 transactions), "shop" (three
// years, 20 000 transactions), "decade" (ten years, 10^6 transactions).
bool PresetSize(std::string_view name, ShopSize& size);
inline constexpr const char* kPresetNames = "small, shop or decade";

// The limits a size must keep.
inline constexpr int kMaxYears = 40;
inline constexpr long kMaxTransactions = 5'000'000;
inline constexpr int kMaxCustomers = 200'000;

// Empty when the size can be made; otherwise why not.
std::string SizeRefusal(const ShopSize& size);

// Empty when the directory may take a sample shop: it is missing or
// empty. Otherwise why not (it holds files, or is not a directory).
std::string DirectoryRefusal(const std::filesystem::path& directory);

// The last day of every sample shop's records (a fixed day, so that one
// seed always gives the same shop).
inline constexpr const char* kLastDay = "20251215";

struct Outcome {
  bool complete = false;
  long transactions = 0;  // transactions stored (each with its level moved)
  int code = 0;           // the failing engine code when not complete
  std::string message;    // what went wrong, for the user
};

// Called now and then with the transactions stored so far and the total.
using Progress = std::function<void(long done, long total)>;

// Writes the shop into the current directory, which must hold no data
// files; the support files must be reachable (SetSupportDirectory). Work
// runs as bulk work: one sync at the end. On a failing write (a full disk)
// it stops: every record stored before is complete, with its keys in every
// index and its level moved, and the tables are closed.
Outcome GenerateShop(const ShopSize& size, std::uint64_t seed, const Progress& progress = {});

}  // namespace kelvo::sample
