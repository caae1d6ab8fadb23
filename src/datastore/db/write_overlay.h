// What a save writes, held in memory until its log entry is durable: per
// file, the byte ranges written, a truncation and the size the file is to
// have. Reads of a file the overlay holds see the file with the overlay's
// changes over it, so the save reads back what it wrote.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>

namespace kelvo::db {

struct FileChanges {
  std::int64_t base_size = 0;                                   // the file's size when first touched
  std::int64_t cut = std::numeric_limits<std::int64_t>::max();  // bytes from here on are gone
  std::int64_t size = 0;                                        // the size it is to have
  std::map<std::int64_t, std::string> extents;                  // offset -> bytes, disjoint
};

class WriteOverlay {
 public:
  bool empty() const { return files_.empty(); }
  bool Holds(int fd) const { return files_.count(fd) != 0; }
  // base_size: the file's size on disk now, when the overlay does not yet
  // hold it.
  void Write(int fd, std::int64_t base_size, const void* data, std::size_t n, std::int64_t offset);
  void Truncate(int fd, std::int64_t base_size, std::int64_t size);
  std::int64_t Size(int fd) const;
  // Fills data with the file's bytes as the overlay makes them, the disk's
  // part read by read_disk(buffer, n, offset); kPastEnd past the size.
  template <typename DiskRead>
  int Read(int fd, void* data, std::size_t n, std::int64_t offset, DiskRead read_disk) const;
  const std::map<int, FileChanges>& files() const { return files_; }
  // The changes of one descriptor moved to another of the same file.
  void Rekey(int from, int to);
  void Clear() { files_.clear(); }

 private:
  FileChanges& Touch(int fd, std::int64_t base_size);
  std::map<int, FileChanges> files_;
};

// The code ReadAt gives for a read past the end (dberr::kPastEnd).
inline constexpr int kOverlayPastEnd = 62;

template <typename DiskRead>
int WriteOverlay::Read(int fd, void* data, std::size_t n, std::int64_t offset, DiskRead read_disk) const {
  const FileChanges& f = files_.at(fd);
  if (offset < 0 || offset + std::int64_t(n) > f.size) return kOverlayPastEnd;
  auto* out = static_cast<char*>(data);
  const std::int64_t end = offset + std::int64_t(n);
  // What the disk still holds of the range; nothing after a truncation.
  const std::int64_t disk_end = std::min({end, f.cut, f.base_size});
  std::int64_t filled = offset;
  if (disk_end > offset) {
    if (int rc = read_disk(out, std::size_t(disk_end - offset), offset); rc != 0) return rc;
    filled = disk_end;
  }
  for (std::int64_t at = filled; at < end; ++at) out[at - offset] = 0;
  auto it = f.extents.upper_bound(offset);
  if (it != f.extents.begin()) --it;
  for (; it != f.extents.end() && it->first < end; ++it) {
    const std::int64_t from = std::max(offset, it->first);
    const std::int64_t to = std::min(end, it->first + std::int64_t(it->second.size()));
    for (std::int64_t at = from; at < to; ++at) out[at - offset] = it->second[std::size_t(at - it->first)];
  }
  return 0;
}

}  // namespace kelvo::db
