// KELVO: refrigerant records for refrigeration and air-conditioning service.
#include <string>
#include <vector>

#include "cli/subcommands.h"
#include "shell/app/program.h"

int main(int argc, char** argv) {
  // `kelvo report ...` and `kelvo export ...` run without the screens.
  if (argc > 1 && kelvo::cli::IsSubcommand(argv[1]))
    return kelvo::cli::RunSubcommand(std::vector<std::string>(argv + 1, argv + argc));
  return kelvo::RunProgram(argc, argv);
}
