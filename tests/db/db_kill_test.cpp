// The kill campaign at engine level: a workload of appends, updates and
// deletes killed at random moments loses no acknowledged operation, and
// after the start-up repair every index agrees with its table (the
// benchmark bench/db_kill_campaign runs the same for a thousand kills).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "support/db_kill_workload.h"
#include "support/dbase_reference.h"

namespace kelvo {
namespace {

TEST(DbKill, KilledWorkloadLosesNoAcknowledgedOperation) {
  test::TempDir dir;
  test::KillCampaign campaign(dir.path(), 17);
  campaign.Prepare();
  std::mt19937 rng(4242);
  // Forty rounds, and more until enough operations were acknowledged to
  // judge: on a loaded machine a workload can be killed before it did
  // anything. The extra rounds give the workload longer, and all of them
  // have an end.
  constexpr std::uint64_t kEnoughToJudge = 41;
  constexpr int kRounds = 40, kMostRounds = 1000;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  std::uint64_t acknowledged = 0;
  int round = 0;
  for (; round < kRounds ||
         (acknowledged < kEnoughToJudge && round < kMostRounds && std::chrono::steady_clock::now() < deadline);
       ++round) {
    const std::uint32_t stretch = round < kRounds ? 1 : std::min(20, 2 + (round - kRounds) / 10);
    test::KillRound r = campaign.Round(stretch * (1000 + rng() % 30000));
    ASSERT_EQ(r.failure, "") << "round " << round;
    EXPECT_EQ(r.lost, 0u) << "round " << round;
    acknowledged += r.acknowledged;
  }
  RecordProperty("acknowledged", int(acknowledged));
  ASSERT_GE(acknowledged, kEnoughToJudge)
      << "too little work to judge: " << acknowledged << " operations acknowledged in " << round << " rounds";
}

}  // namespace
}  // namespace kelvo
