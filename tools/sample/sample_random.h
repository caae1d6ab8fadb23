// The sample shop's pseudo-random numbers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

namespace kelvo::sample {

// A small, fixed pseudo-random sequence (splitmix64): the same seed gives
// the same shop on every machine and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. n-1
  long Below(long n) { return n <= 1 ? 0 : static_cast<long>(Next() % static_cast<std::uint64_t>(n)); }
  long Between(long low, long high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  // Favours the first entries: a few customers get many jobs.
  long Skewed(long n) {
    double u = static_cast<double>(Next() >> 11) / 9007199254740992.0;
    return std::min(n - 1, static_cast<long>(static_cast<double>(n) * u * u));
  }
  template <class T>
  const T& Pick(std::span<const T> items) {
    return items[static_cast<std::size_t>(Below(static_cast<long>(items.size())))];
  }

 private:
  std::uint64_t state_;
};

}  // namespace kelvo::sample
