// Fixture for the command line: the built program run as a separate
// process on the test's data directory, with no terminal (standard input
// from /dev/null, TERM=dumb), its output, messages and exit status kept.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "reports/report_fixture.h"
#include "support/dbase_reference.h"
#include "support/tmux_session.h"

namespace kelvo::test {

struct CommandResult {
  int status = -1;
  std::string out, err;
};

class CliTest : public ReportTest {
 protected:
  // Runs `kelvo ARGS` from the parent of the data directory (so that
  // relative names reach no data file by accident).
  CommandResult Kelvo(const std::string& args) {
    const std::filesystem::path err_file = data_dir_.parent_path() / (data_dir_.filename().string() + ".err");
    CommandResult r;
    r.out =
        RunCommand("cd " + ShellQuote(data_dir_.parent_path().string()) + " && TERM=dumb " + ShellQuote(KELVO_BINARY) +
                       " " + args + " 2>" + ShellQuote(err_file.string()) + " </dev/null",
                   &r.status);
    std::ifstream in(err_file, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(err_file);
    return r;
  }
  std::string Dir() const { return ShellQuote(data_dir_.string()); }
};

}  // namespace kelvo::test
