/*
 * Resolves support file names, first as given and then in a process-wide fallback folder, and
 * wraps a binary ifstream for size-checked reads at byte offsets. SetSupportDirectory stores the
 * folder in a function-local static that SupportFilePath reads on every call, so the folder must
 * be set before files are looked up. SupportFile measures the file's size once, in its
 * constructor; ReadAt and the little-endian readers built on it check every request against that
 * size.
 */
#include "formdata/support_files.h"

#include <filesystem>
#include <system_error>

namespace kelvo {
namespace {

// Being a function-local static, the string is created on first use, whatever the start-up order
// of other globals.
std::string& SupportDirStorage() {
  static std::string dir;
  return dir;
}

bool IsRegularFile(const std::filesystem::path& path) {
  // With the error_code overload, a missing or unreadable path gives false instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace

void SetSupportDirectory(std::string_view dir) { SupportDirStorage() = std::string(dir); }

const std::string& SupportDirectory() { return SupportDirStorage(); }

std::string SupportFilePath(std::string_view name) {
  std::filesystem::path given{std::string(name)};
  if (IsRegularFile(given)) return std::string(name);
  const std::string& dir = SupportDirStorage();
  // Only bare names fall back to the support folder: a name with its own
  // folder means that file and no other.
  if (!dir.empty() && !given.has_parent_path()) {
    std::filesystem::path fallback = std::filesystem::path(dir) / given;
    if (IsRegularFile(fallback)) return fallback.string();
  }
  return std::string(name);
}

bool SupportFilesPresent() {
  for (std::string_view name : {kScreenLibraryFile, kFormLibraryFile, kHelpFile}) {
    // Each name goes through the same fallback, so a file found only in the support folder counts
    // as present.
    if (!IsRegularFile(SupportFilePath(name))) return false;
  }
  return true;
}

SupportFile::SupportFile(const std::string& path) {
  if (!IsRegularFile(path)) return;
  in_.open(path, std::ios::binary);
  if (!in_) return;
  // Seeking to the end measures the size; if tellg fails it returns -1, and open_ stays false.
  in_.seekg(0, std::ios::end);
  size_ = static_cast<std::int64_t>(in_.tellg());
  open_ = size_ >= 0;
}

bool SupportFile::ReadAt(std::int64_t offset, std::size_t count, void* out) {
  // The check compares the remaining bytes with count and never adds offset and count, so it
  // cannot overflow; with size 10 and offset 8, a count of 2 passes and a count of 3 fails.
  if (!open_ || offset < 0 || offset > size_ || static_cast<std::uint64_t>(size_ - offset) < count) {
    return false;
  }
  if (count == 0) return true;
  // Clears eof or fail flags left by an earlier read, since seekg does nothing while they are set.
  in_.clear();
  in_.seekg(offset);
  in_.read(static_cast<char*>(out), static_cast<std::streamsize>(count));
  return static_cast<std::size_t>(in_.gcount()) == count;
}

bool SupportFile::ReadAt(std::int64_t offset, std::size_t count, std::string& out) {
  // Reads into a temporary buffer, so out is unchanged when the read fails.
  std::string buffer(count, '\0');
  if (!ReadAt(offset, count, buffer.data())) return false;
  out = std::move(buffer);
  return true;
}

bool SupportFile::ReadWord(std::int64_t offset, std::uint16_t& value) {
  unsigned char b[2];
  if (!ReadAt(offset, 2, b)) return false;
  // The first byte is the low one: bytes 34 12 give 0x1234.
  value = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool SupportFile::ReadInt32(std::int64_t offset, std::int32_t& value) {
  unsigned char b[4];
  if (!ReadAt(offset, 4, b)) return false;
  // The bytes are joined as unsigned before the cast, so a set top bit gives a negative value
  // without shifting a signed int.
  value =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

}  // namespace kelvo
