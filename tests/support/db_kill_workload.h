// The kill campaign: a child process runs a scripted workload of appends,
// updates and deletes with index upkeep through the engine and is killed
// (SIGKILL) at a random moment; the parent then checks with the independent
// reader that every acknowledged operation is in the table, repairs what a
// kill in the middle of an operation left (the start-up check: indexes
// that disagree with their table are rebuilt) and checks that every index
// then agrees with its table. Shared by the kill test and its benchmark.
#pragma once

#include <cstdint>
#include <string>

namespace kelvo::test {

struct KillRound {
  std::uint64_t acknowledged = 0;  // operations the child saw completed
  std::uint64_t lost = 0;          // acknowledged records not found as acknowledged
  bool repaired = false;           // an index disagreed and was rebuilt
  bool replayed = false;           // saves were written from the save log
  std::string failure;             // empty when every check held
};

class KillCampaign {
 public:
  explicit KillCampaign(std::string directory, std::uint32_t seed);
  // Creates the table and its two indexes (once, or again when the table
  // has grown large).
  void Prepare();
  // Runs the workload in a child killed after kill_after_us microseconds,
  // then checks, repairs and checks again.
  KillRound Round(std::uint32_t kill_after_us);

 private:
  std::string dir_;
  std::uint32_t seed_;
  std::uint32_t round_ = 0;
};

}  // namespace kelvo::test
