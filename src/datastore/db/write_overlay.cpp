/*
 * Holds a save's changes per descriptor in memory until they reach disk. Touch records the file's
 * disk size the first time a descriptor appears. Write merges new bytes into a map of disjoint
 * extents, and Truncate drops or shortens extents and lowers the cut. Rekey moves one descriptor's
 * changes to another.
 */
#include "datastore/db/write_overlay.h"

#include <algorithm>
#include <cstring>

namespace kelvo::db {

// Only the first touch sets the sizes; later base_size arguments are ignored, so base_size stays
// the size the file had before the save changed it.
FileChanges& WriteOverlay::Touch(int fd, std::int64_t base_size) {
  auto [it, added] = files_.try_emplace(fd);
  if (added) {
    it->second.base_size = base_size;
    it->second.size = base_size;
  }
  return it->second;
}

void WriteOverlay::Write(int fd, std::int64_t base_size, const void* data, std::size_t n, std::int64_t offset) {
  FileChanges& f = Touch(fd, base_size);
  if (n == 0) return;
  std::int64_t from = offset;
  std::int64_t to = offset + std::int64_t(n);
  std::string bytes(static_cast<const char*>(data), n);
  // Merge with every extent the new one overlaps or touches: the new bytes
  // win where they overlap.
  auto it = f.extents.upper_bound(from);
  // Example: with extents [0,4) and [6,10), a write of [4,6) starts at the extent at 0 because it
  // ends at 4 >= 4; both neighbours then fold in, leaving one extent [0,10).
  if (it != f.extents.begin()) {
    auto prev = std::prev(it);
    if (prev->first + std::int64_t(prev->second.size()) >= from) it = prev;
  }
  while (it != f.extents.end() && it->first <= to) {
    const std::int64_t e_from = it->first;
    const std::int64_t e_to = e_from + std::int64_t(it->second.size());
    if (e_from < from) {
      bytes.insert(0, it->second, 0, std::size_t(from - e_from));
      from = e_from;
    }
    if (e_to > to) {
      bytes.append(it->second, std::size_t(to - e_from), std::string::npos);
      to = e_to;
    }
    it = f.extents.erase(it);
  }
  f.extents.emplace(from, std::move(bytes));
  // Writing never shrinks the size; only Truncate does.
  f.size = std::max(f.size, to);
}

void WriteOverlay::Truncate(int fd, std::int64_t base_size, std::int64_t size) {
  FileChanges& f = Touch(fd, base_size);
  // cut keeps the lowest truncation, so growing the file again later never brings back disk bytes
  // past it: Read zero-fills them instead.
  f.cut = std::min(f.cut, size);
  f.size = size;
  for (auto it = f.extents.begin(); it != f.extents.end();) {
    const std::int64_t e_to = it->first + std::int64_t(it->second.size());
    if (it->first >= size) {
      it = f.extents.erase(it);
    } else {
      if (e_to > size) it->second.resize(std::size_t(size - it->first));
      ++it;
    }
  }
}

// A descriptor the overlay does not hold changes nothing.
void WriteOverlay::Rekey(int from, int to) {
  auto node = files_.extract(from);
  if (node.empty()) return;
  node.key() = to;
  files_.insert(std::move(node));
}

// Only for held descriptors: at throws std::out_of_range otherwise.
std::int64_t WriteOverlay::Size(int fd) const { return files_.at(fd).size; }

}  // namespace kelvo::db
