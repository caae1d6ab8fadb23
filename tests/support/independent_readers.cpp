#include "support/independent_readers.h"

#include <sstream>

#include "support/dbase_reference.h"

namespace kelvo::test {
namespace {

// The system Python: python3-dbf is a Debian package.
constexpr const char* kPython = "/usr/bin/python3";

std::string Quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, sep)) parts.push_back(part);
  if (!line.empty() && line.back() == sep) parts.emplace_back();
  return parts;
}

}  // namespace

bool HavePythonDbf() {
  int status = -1;
  RunCommand(std::string(kPython) + " -c 'import dbf' 2>/dev/null", &status);
  return status == 0;
}

bool HavePerlXBase() {
  int status = -1;
  RunCommand("perl -MXBase::Index -e 1 2>/dev/null", &status);
  return status == 0;
}

std::vector<std::vector<std::string>> PythonDbfRecords(const std::string& path, std::string& error) {
  const std::string script =
      "import dbf, sys\n"
      "t = dbf.Table(sys.argv[1])\n"
      "t.open(dbf.READ_ONLY)\n"
      "for r in t:\n"
      "    if dbf.is_deleted(r): continue\n"
      "    print('\\x1f'.join('' if v is None else str(v).rstrip() for v in r))\n"
      "t.close()\n";
  int status = -1;
  std::string out = RunCommand(std::string(kPython) + " -c " + Quote(script) + " " + Quote(path) + " 2>&1", &status);
  std::vector<std::vector<std::string>> records;
  if (status != 0) {
    error = out;
    return records;
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) records.push_back(Split(line, '\x1f'));
  return records;
}

std::vector<std::pair<std::string, int>> PerlIndexEntries(const std::string& path, std::string& error) {
  const std::string script =
      "use XBase::Index; my $x = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr;"
      " $x->prepare_select or die $x->errstr;"
      " while (my ($k, $v) = $x->fetch) { $k =~ s/\\s+$//; print \"$k|$v\\n\"; }"
      " die $x->errstr if $x->errstr;";
  int status = -1;
  std::string out = RunCommand("perl -e " + Quote(script) + " " + Quote(path) + " 2>&1", &status);
  std::vector<std::pair<std::string, int>> entries;
  if (status != 0) {
    error = out;
    return entries;
  }
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    auto bar = line.rfind('|');
    if (bar == std::string::npos) continue;
    entries.emplace_back(line.substr(0, bar), std::stoi(line.substr(bar + 1)));
  }
  return entries;
}

}  // namespace kelvo::test
