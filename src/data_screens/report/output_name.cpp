#include "data_screens/report/output_name.h"

#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"

namespace kelvo {
namespace {

constexpr std::string_view kEmpty = "You must enter PRINTER, SCREEN or a file name";
constexpr std::string_view kBlanks = "A file name may not contain blanks";
constexpr std::string_view kOwnFile = "That name belongs to a data file - please choose another";

// The last part of a path, upper-cased (DOS names ignore case).
std::string BaseName(std::string_view name) {
  std::size_t slash = name.find_last_of("/\\:");
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return UpperCase(name);
}

bool IsOwnFile(const std::string& base) {
  for (std::string_view own : {"KELVO.QSL", "KELVO.QFL", "KELVO.HLP", kDataLockFileName})
    if (base == own) return true;
  for (int table = 1; table <= kTableCount; ++table) {
    if (base == UpperCase(TableFileName(table))) return true;
    for (int index = 1; index <= kMaxIndexes; ++index) {
      const std::string& file = IndexFileName(table, index);
      if (!file.empty() && base == UpperCase(file)) return true;
    }
  }
  // Any dBASE table or index, and the copies compress and reindex keep.
  std::size_t dot = base.rfind('.');
  if (dot != std::string::npos) {
    std::string_view ext = std::string_view(base).substr(dot);
    if (ext == ".DBF" || ext == ".NDX" || ext == ".OLD") return true;
  }
  return false;
}

}  // namespace

std::string OutputNameRefusal(std::string_view name) {
  if (IsBlank(name)) return std::string(kEmpty);
  if (name.find(' ') != std::string_view::npos) return std::string(kBlanks);
  if (IsOwnFile(BaseName(name))) return std::string(kOwnFile);
  return {};
}

}  // namespace kelvo
