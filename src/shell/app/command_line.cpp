/*
 * Turns the argument list into a CommandLine: "--help", "-h" and "--version" set flags, "/x" in
 * either case sets monochrome, and the first other argument becomes the data directory. Only the
 * first error met is kept. After the loop, help or version decides the action unless that error is
 * an unknown option.
 */
#include "shell/app/command_line.h"

namespace kelvo {

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  bool help = false, version = false;
  // Later failures never overwrite the first, so the message names the earliest bad argument.
  auto fail = [&line](std::string why) {
    if (line.error.empty()) line.error = std::move(why);
  };
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--version") {
      version = true;
    } else if (!arg.empty() && arg[0] == '-') {
      fail("unknown option \"" + arg + "\"");
    } else if (arg.size() == 2 && arg[0] == '/') {
      if (arg[1] == 'x' || arg[1] == 'X') {
        line.monochrome = true;
      } else {
        fail("unknown switch \"" + arg + "\" (the one switch is /x)");
      }
    } else if (line.data_directory.empty() && !arg.empty()) {
      line.data_directory = arg;
    } else {
      // A second directory is refused and the first one is kept.
      fail("more than one data directory given (\"" + line.data_directory + "\" and \"" + arg + "\")");
    }
  }
  // Asking for help or the version is answered even beside other
  // arguments; an unknown option is not.
  if (line.error.empty() || line.error.rfind("unknown option", 0) != 0) {
    if (help) {
      line.action = CommandLine::Action::kHelp;
      line.error.clear();
    } else if (version) {
      line.action = CommandLine::Action::kVersion;
      line.error.clear();
    }
  }
  return line;
}

std::string UsageText() {
  return "Usage: kelvo [DATA-DIRECTORY] [/x]\n"
         "       kelvo report NAME [OPTIONS] [DATA-DIRECTORY]\n"
         "       kelvo export TABLE [OPTIONS] [DATA-DIRECTORY]\n"
         "       kelvo --help | --version\n"
         "Keeps the refrigerant records of a refrigeration and air-conditioning\n"
         "service business in dBASE III tables in DATA-DIRECTORY (created when\n"
         "missing; without it, the current directory).\n"
         "\n"
         "A data directory named \"report\" or \"export\" is given as \"./report\" or\n"
         "\"./export\". \"kelvo report --help\" and \"kelvo export --help\" tell the\n"
         "reports and tables the command line writes without the screens.\n"
         "\n"
         "  /x         monochrome colours for forms and help\n"
         "  -h, --help show this text and exit\n"
         "  --version  show the version and exit\n";
}

}  // namespace kelvo
