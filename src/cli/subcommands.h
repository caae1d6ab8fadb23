// The sub-commands of the program, git-style: `kelvo report ...` and
// `kelvo export ...` run without the screens (no terminal is needed);
// any other first argument starts the program as before.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelvo::cli {

bool IsSubcommand(std::string_view first_argument);
// args[0] is the sub-command's name; gives the exit status.
int RunSubcommand(const std::vector<std::string>& args);

}  // namespace kelvo::cli
