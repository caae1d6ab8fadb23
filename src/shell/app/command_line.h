// The program's command line: `kelvo [DIRECTORY] [/x]`, in any order.
//
// "/x" (any case) selects monochrome colours for forms and help. Any other
// argument of a slash and one character is an unknown switch. The one
// remaining argument names the data directory (created when missing);
// without it the program works in the current directory. A directory
// literally named like a switch is given as "/x/" or "./x".
#pragma once

#include <string>
#include <vector>

namespace kelvo {

struct CommandLine {
  bool monochrome = false;
  std::string data_directory;  // empty: the current directory
  std::string error;           // what is wrong with the arguments; empty when nothing
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

}  // namespace kelvo
