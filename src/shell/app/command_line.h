// The program's command line: `kelvo [DIRECTORY] [/x]`, in any order, or
// `kelvo --help` / `-h` / `--version`.
//
// "/x" (any case) selects monochrome colours for forms and help. Any other
// argument of a slash and one character is an unknown switch, and any
// other argument that begins with "-" an unknown option. The one remaining
// argument names the data directory (created when missing); without it the
// program works in the current directory. A directory literally named like
// a switch or an option is given as "/x/", "./x" or "./-x".
#pragma once

#include <string>
#include <vector>

namespace kelvo {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool monochrome = false;
  std::string data_directory;  // empty: the current directory
  std::string error;           // what is wrong with the arguments; empty when nothing
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The usage text, ending in a newline.
std::string UsageText();

}  // namespace kelvo
