// The kill campaign at engine level: a workload of appends, updates and
// deletes killed at random moments loses no acknowledged operation, and
// after the start-up repair every index agrees with its table (the
// benchmark bench/db_kill_campaign runs the same for a thousand kills).
#include <gtest/gtest.h>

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
  std::uint64_t acknowledged = 0;
  for (int round = 0; round < 40; ++round) {
    test::KillRound r = campaign.Round(1000 + rng() % 30000);
    ASSERT_EQ(r.failure, "") << "round " << round;
    EXPECT_EQ(r.lost, 0u) << "round " << round;
    acknowledged += r.acknowledged;
  }
  EXPECT_GT(acknowledged, 40u);
}

}  // namespace
}  // namespace kelvo
