/*
 * Tests for ParseCommandLine and UsageText. Each case table row gives the arguments and the
 * expected monochrome flag, data directory, action and whether there is an error text. The joined
 * arguments are printed when a check fails.
 */
#include "shell/app/command_line.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(CommandLine, SwitchesInAnyPositionAndOneDataDirectory) {
  struct Case {
    std::vector<std::string> args;
    bool monochrome;
    std::string directory;
    bool error;
  };
  // Only an exact /x or /X sets monochrome, wherever it stands. "/x/" and "/xavier" are taken as
  // paths. /y, -x and --sample are errors. With two directories, the first is kept and an error is
  // set.
  const Case cases[] = {
      {{}, false, "", false},
      {{"/x"}, true, "", false},
      {{"/X"}, true, "", false},
      {{"data"}, false, "data", false},
      {{"data", "/x"}, true, "data", false},
      {{"/x", "/home/me/kelvo-data"}, true, "/home/me/kelvo-data", false},
      {{"/x", "data", "/X"}, true, "data", false},
      {{"/x/"}, false, "/x/", false},          // a directory named x at the root
      {{"/xavier"}, false, "/xavier", false},  // a path that merely starts with /x
      {{"/y"}, false, "", true},
      {{"one", "two"}, false, "one", true},
      {{"-x"}, false, "", true},  // an unknown option
      {{"--sample"}, false, "", true},
      {{"./-x"}, false, "./-x", false},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.monochrome, c.monochrome) << shown;
    EXPECT_EQ(line.data_directory, c.directory) << shown;
    EXPECT_EQ(!line.error.empty(), c.error) << shown << ": " << line.error;
  }
}

TEST(CommandLine, HelpAndVersionAreAnsweredAndUnknownOptionsRefused) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string> args;
    Action action;
    bool error;
  };
  // Help wins over version. An unknown option next to --help sets the action back to kRun and
  // gives an error, and a lone "-" is an error too.
  const Case cases[] = {
      {{"--help"}, Action::kHelp, false},
      {{"-h"}, Action::kHelp, false},
      {{"data", "-h"}, Action::kHelp, false},
      {{"--version"}, Action::kVersion, false},
      {{"--help", "--version"}, Action::kHelp, false},
      {{"--help", "--bogus"}, Action::kRun, true},
      {{"-"}, Action::kRun, true},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << c.args[0];
    EXPECT_EQ(!line.error.empty(), c.error) << c.args[0];
  }
  // The usage text must name the command form and show, quoted, how to pass a directory whose name
  // is a sub-command word.
  EXPECT_NE(UsageText().find("Usage: kelvo [DATA-DIRECTORY] [/x]"), std::string::npos);
  // The sub-commands' words as directory names need a path.
  EXPECT_NE(UsageText().find("\"./report\""), std::string::npos);
  EXPECT_NE(UsageText().find("kelvo report NAME"), std::string::npos);
}

}  // namespace
}  // namespace kelvo
