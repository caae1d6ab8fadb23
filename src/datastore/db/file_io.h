// The engine's file helpers over the program's file seam (core/file_access.h):
// they retry interrupted calls, loop over short transfers, send a save's
// writes through the save log and turn failures into the engine's result
// codes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/file_access.h"

namespace kelvo::db {

// The file seam and the errno table live in core, shared with the file
// services of the screens above.
using kelvo::FileAccess;
using kelvo::Files;
using kelvo::RealFileAccess;
using kelvo::SetFileAccess;

// The engine's result code for a failed system call's errno.
int IoErrorCode(int posix_errno);

// Opens with O_CLOEXEC added; fd is -1 on failure.
int OpenFile(std::string_view name, int flags, int& fd, int mode = 0666);
// Reads exactly n bytes at offset; a short read gives dberr::kPastEnd.
// A file the save log holds changes for is read with them.
int ReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset);
// Writes exactly n bytes at offset; a write that makes no progress counts
// as a full disk. While a save is captured (save_log.h) the bytes go to its
// overlay; otherwise the log is checkpointed first when it holds saves.
int WriteAt(int fd, const void* buffer, std::size_t n, std::int64_t offset);
// fsync, and fdatasync (the data and the size).
int SyncFile(int fd);
int SyncFileData(int fd);
int TruncateFile(int fd, std::int64_t size);
int CloseFile(int fd);
// Renames over any file of the new name, then syncs the directory so the
// new name survives a power cut.
int ReplaceFile(std::string_view from, std::string_view to);
// fsync of a file by name (one the caller does not hold open).
int SyncFileByName(std::string_view name);
// Makes the directory entries of the folder holding name durable.
int SyncDirectoryOf(std::string_view name);
// Size of an open file (as a save under way makes it), or -1.
std::int64_t FileLength(int fd);

// Counts every truncation made through the engine: a mapping of a file
// measured before a truncation is measured again (a page past the end of
// a file must never be touched).
std::uint64_t TruncationCount();

// The same on the disk itself, past the save log: the log's own work.
int DiskReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset);
int DiskWriteAt(int fd, const void* buffer, std::size_t n, std::int64_t offset);
int DiskTruncate(int fd, std::int64_t size);
std::int64_t DiskLength(int fd);

inline std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
inline std::int64_t Get64(const std::uint8_t* p) {
  return std::int64_t(std::uint64_t(Get32(p)) | std::uint64_t(Get32(p + 4)) << 32);
}
inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
  p[2] = static_cast<std::uint8_t>(v >> 16);
  p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace kelvo::db
