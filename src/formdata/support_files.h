// Where the program finds its three support files (the screen library
// KELVO.QSL, the form library KELVO.QFL and the help file KELVO.HLP): the
// current directory first, then the folder the build or installation put
// them in, so the program can be started from any data directory.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace kelvo {

inline constexpr std::string_view kScreenLibraryFile = "KELVO.QSL";
inline constexpr std::string_view kFormLibraryFile = "KELVO.QFL";
inline constexpr std::string_view kHelpFile = "KELVO.HLP";

// The folder searched after the current directory; empty: none. The
// application sets it once at start-up.
void SetSupportDirectory(std::string_view dir);
const std::string& SupportDirectory();

// The name to open for a support file: the name itself when a file of that
// name exists (relative names: in the current directory); else the file of
// that name in the support directory when it exists there; else the name
// unchanged, so that opening it fails as it would without the fallback.
std::string SupportFilePath(std::string_view name);

// True when all three support files can be found by SupportFilePath.
bool SupportFilesPresent();

// Read-only access to a support file by byte position. Every read is
// checked against the file's size, so a damaged file can only make a read
// fail, never run past the end.
class SupportFile {
 public:
  explicit SupportFile(const std::string& path);
  bool IsOpen() const { return open_; }
  std::int64_t Size() const { return size_; }
  // Reads exactly `count` bytes from byte `offset` (0-based); false, and
  // nothing read, when the file is shorter.
  bool ReadAt(std::int64_t offset, std::size_t count, void* out);
  bool ReadAt(std::int64_t offset, std::size_t count, std::string& out);
  // Little-endian words; false past the end.
  bool ReadWord(std::int64_t offset, std::uint16_t& value);
  bool ReadInt32(std::int64_t offset, std::int32_t& value);

 private:
  std::ifstream in_;
  std::int64_t size_ = 0;
  bool open_ = false;
};

}  // namespace kelvo
