// The arguments of a sub-command in the conventions of Linux tools: options
// and operands in any order, "--name VALUE", "--name=VALUE", "-o VALUE" or
// "-oVALUE", "--" ends the options, "-h" and "--help" ask for the usage.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvo::cli {

struct OptionSpec {
  std::string_view name;  // "--from", "-o"
  bool takes_value = false;
};

struct Arguments {
  // The options given, in their order ("--name" as spelled in the option table,
  // with its value; a switch has an empty value).
  std::vector<std::pair<std::string, std::string>> options;
  std::vector<std::string> operands;
  bool help = false;
  std::string error;  // what is wrong; empty when nothing

  // The value of the last `name` given, or nullptr.
  const std::string* Value(std::string_view name) const;
};

Arguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs);

}  // namespace kelvo::cli
