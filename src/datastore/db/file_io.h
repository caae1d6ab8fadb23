// Whole-buffer positioned reads and writes for the table and index files,
// with failures turned into error-cell codes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

namespace kelvo::db {

// The error code for a failed system call's errno.
int IoErrorCode(int posix_errno);

// Reads exactly n bytes at offset; a short read gives dberr::kPastEnd.
int ReadAt(int fd, void* buffer, std::size_t n, std::int64_t offset);
// Writes exactly n bytes at offset; a short write counts as a full disk.
int WriteAt(int fd, const void* buffer, std::size_t n, std::int64_t offset);
// Size of an open file, or -1.
std::int64_t FileLength(int fd);

inline std::uint32_t Get32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}
inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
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
