// A short fixed-seed random run over the whole program: every input at any
// moment, the books checked after every change of the data files. A
// failure prints the seed and the inputs; KELVO_RANDOM_SEED and
// KELVO_RANDOM_INPUTS replay it (or run longer).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "robust/random_session.h"
#include "support/headless_fixture.h"

namespace kelvo {
namespace {

TEST(RandomProgramTest, EveryInputAnywhereKeepsTheBooksRight) {
  robust::RandomRunOptions options;
  options.seed = robust::SeedFromEnvironment(19);
  options.max_inputs = robust::InputsFromEnvironment(4000);
  options.scratch = test::MakeTempDir("kelvo-random");
  options.support_dir = test::SupportBuildDir();
  robust::RandomRunResult result = robust::RunRandomSession(options);
  std::printf("%s\n", result.Summary().c_str());
  if (!result.failure.empty()) {
    std::size_t from = result.inputs_sent.size() > 60 ? result.inputs_sent.size() - 60 : 0;
    std::printf("last inputs:");
    for (std::size_t i = from; i < result.inputs_sent.size(); ++i) std::printf(" [%s]", result.inputs_sent[i].c_str());
    std::printf("\nreplay: KELVO_RANDOM_SEED=%llu KELVO_RANDOM_INPUTS=%llu\n",
                static_cast<unsigned long long>(options.seed), static_cast<unsigned long long>(result.inputs));
  }
  EXPECT_EQ(result.failure, "");
  // The run went beyond the main menu into the modules and saved something.
  EXPECT_GT(result.screens.size(), 10u);
  EXPECT_GT(result.checks, 0u);
  std::error_code ec;
  std::filesystem::remove_all(options.scratch, ec);
}

}  // namespace
}  // namespace kelvo
