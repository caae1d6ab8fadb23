#include "data_screens/report/output_name.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "core/text.h"
#include "datastore/archive_move.h"
#include "datastore/catalogue.h"
#include "datastore/data_lock.h"
#include "datastore/data_recovery.h"
#include "datastore/record_ops.h"
#include "formdata/support_files.h"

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

// The program's own files by name: the support files, the lock, the
// journal and the markers of a run and of a move.
std::vector<std::string> OwnFileNames() {
  return {std::string(kScreenLibraryFile),
          std::string(kFormLibraryFile),
          std::string(kHelpFile),
          kDataLockFileName,
          kJournalFileName,
          kRunMarkerFileName,
          kMoveMarkerFileName};
}

bool IsOwnFile(const std::string& base) {
  for (const std::string& own : OwnFileNames())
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

bool SameFile(const struct stat& a, const std::string& path) {
  struct stat b {};
  return ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name reaches one of the program's files under another name:
// a symbolic or hard link to a table, an index, a support file, the lock,
// the journal or a marker. A symbolic link to a file not there yet is
// judged by the name it would create.
bool ResolvesToOwnFile(const std::string& name) {
  struct stat target {};
  if (::stat(name.c_str(), &target) != 0) {
    char link[PATH_MAX];
    const ssize_t n = ::readlink(name.c_str(), link, sizeof link - 1);
    return n > 0 && IsOwnFile(BaseName(std::string_view(link, std::size_t(n))));
  }
  for (int table = 1; table <= kTableCount; ++table) {
    if (SameFile(target, TableFileName(table))) return true;
    for (int index = 1; index <= kMaxIndexes; ++index) {
      const std::string& file = IndexFileName(table, index);
      if (!file.empty() && SameFile(target, file)) return true;
    }
  }
  for (const std::string& own : OwnFileNames())
    if (SameFile(target, own)) return true;
  for (std::string_view support : {kScreenLibraryFile, kFormLibraryFile, kHelpFile})
    if (SameFile(target, SupportFilePath(support))) return true;
  return false;
}

}  // namespace

std::string OutputNameRefusal(std::string_view name) {
  if (IsBlank(name)) return std::string(kEmpty);
  if (name.find(' ') != std::string_view::npos) return std::string(kBlanks);
  return OwnFileRefusal(name);
}

std::string OwnFileRefusal(std::string_view name) {
  if (IsOwnFile(BaseName(name)) || ResolvesToOwnFile(std::string(name))) return std::string(kOwnFile);
  return {};
}

}  // namespace kelvo
