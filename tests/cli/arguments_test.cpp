// The sub-commands' argument reading: options and operands in any order,
// values attached or apart, "--" ending the options, and what is refused.
#include "cli/arguments.h"

#include <gtest/gtest.h>

namespace kelvo::cli {
namespace {

// The flag tells whether an option needs a value: -o and --from do, and --storage does not.
const std::vector<OptionSpec> kSpecs = {{"-o", true}, {"--from", true}, {"--storage", false}};

TEST(ArgumentsTest, OptionsAndOperandsInAnyOrder) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> operands;
    bool help;
    std::string error;
  };
  // Each case gives the arguments and the expected options (in the order given), operands, help
  // flag and error text.
  const Case cases[] = {
      {{"inventory", "--from", "2026-01-02", "dir"}, {{"--from", "2026-01-02"}}, {"inventory", "dir"}, false, ""},
      {{"--from=2026-01-02", "inventory"}, {{"--from", "2026-01-02"}}, {"inventory"}, false, ""},
      {{"-oout.txt", "x", "-o", "b.txt"}, {{"-o", "out.txt"}, {"-o", "b.txt"}}, {"x"}, false, ""},
      {{"--storage", "x", "--", "--from", "-o"}, {{"--storage", ""}}, {"x", "--from", "-o"}, false, ""},
      {{"x", "-h"}, {}, {"x"}, true, ""},
      {{"--help"}, {}, {}, true, ""},
      {{"-"}, {}, {"-"}, false, ""},  // a lone dash is an operand
      {{"--to", "x"}, {}, {"x"}, false, "unknown option \"--to\""},
      {{"--storage=Y"}, {}, {}, false, "option \"--storage\" takes no value"},
      {{"x", "--from"}, {}, {"x"}, false, "option \"--from\" needs a value"},
      {{"-q"}, {}, {}, false, "unknown option \"-q\""},
  };
  // In the error cases, operands read before the fault are still kept, as in x followed by a bare
  // --from.
  for (const Case& c : cases) {
    const Arguments a = ParseArguments(c.args, kSpecs);
    // The trace prints the arguments, so a failing row can be found in the output.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    EXPECT_EQ(a.options, c.options);
    EXPECT_EQ(a.operands, c.operands);
    EXPECT_EQ(a.help, c.help);
    EXPECT_EQ(a.error, c.error);
  }
}

TEST(ArgumentsTest, TheLastValueGivenCounts) {
  // When an option is repeated, Value returns its last value; for an option that was never given
  // it returns null.
  const Arguments a = ParseArguments({"-o", "a", "-o", "b"}, kSpecs);
  ASSERT_NE(a.Value("-o"), nullptr);
  EXPECT_EQ(*a.Value("-o"), "b");
  EXPECT_EQ(a.Value("--from"), nullptr);
}

}  // namespace
}  // namespace kelvo::cli
