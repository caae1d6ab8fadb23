#include "shell/app/command_line.h"

namespace kelvo {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  for (const std::string& arg : args) {
    if (arg.size() == 2 && arg[0] == '/') {
      if (arg[1] == 'x' || arg[1] == 'X') {
        line.monochrome = true;
      } else if (line.error.empty()) {
        line.error = "unknown switch \"" + arg + "\" (the one switch is /x)";
      }
    } else if (line.data_directory.empty() && !arg.empty()) {
      line.data_directory = arg;
    } else if (line.error.empty()) {
      line.error = "more than one data directory given (\"" + line.data_directory + "\" and \"" + arg + "\")";
    }
  }
  return line;
}

}  // namespace kelvo
