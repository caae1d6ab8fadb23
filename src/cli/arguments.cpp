/*
 * Sorts a sub-command's arguments in one left-to-right pass into operands, options with their
 * values, the help flag, or an error message. Parsing goes on after a failure, but only the first
 * message is kept. Value reads the recorded options back from the end.
 */
#include "cli/arguments.h"

#include <algorithm>

namespace kelvo::cli {

const std::string* Arguments::Value(std::string_view name) const {
  // Searching from the end makes the last occurrence win: with "-o a -o b", Value("-o") gives "b".
  // "-o" and "--output" are stored as separate names.
  for (auto it = options.rbegin(); it != options.rend(); ++it)
    if (it->first == name) return &it->second;
  return nullptr;
}

Arguments ParseArguments(const std::vector<std::string>& args, const std::vector<OptionSpec>& specs) {
  Arguments out;
  auto fail = [&out](std::string why) {
    if (out.error.empty()) out.error = std::move(why);
  };
  auto find = [&specs](std::string_view name) -> const OptionSpec* {
    auto it = std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
    return it == specs.end() ? nullptr : &*it;
  };
  bool options_end = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" has fewer than two characters and is kept as an operand, as is everything after
    // "--".
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      out.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_end = true;
      continue;
    }
    // Help is recognised whether or not the option table lists it.
    if (arg == "-h" || arg == "--help") {
      out.help = true;
      continue;
    }
    std::string name = arg, value;
    bool inline_value = false;
    // Only long options split at '=': "--output=x" gives "--output" and "x", while "-o=x" takes
    // the short branch and gets the value "=x".
    if (arg.rfind("--", 0) == 0) {
      if (std::size_t eq = arg.find('='); eq != std::string::npos) {
        name = arg.substr(0, eq);
        value = arg.substr(eq + 1);
        inline_value = true;
      }
    } else if (arg.size() > 2) {
      // A short option with its value attached: "-oFILE".
      name = arg.substr(0, 2);
      value = arg.substr(2);
      inline_value = true;
    }
    // The name must match the table exactly; an abbreviation such as "--out" is unknown.
    const OptionSpec* known = find(name);
    if (known == nullptr) {
      fail("unknown option \"" + name + "\"");
      continue;
    }
    if (!known->takes_value) {
      if (inline_value)
        fail("option \"" + name + "\" takes no value");
      else
        out.options.emplace_back(name, std::string());
      continue;
    }
    if (!inline_value) {
      if (i + 1 >= args.size()) {
        fail("option \"" + name + "\" needs a value");
        continue;
      }
      // The next argument is taken as the value even when it starts with '-': "-o --help" names a
      // file "--help".
      value = args[++i];
    }
    out.options.emplace_back(name, value);
  }
  return out;
}

}  // namespace kelvo::cli
