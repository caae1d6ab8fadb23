/*
 * Plays back a rollback journal. It reads the whole file, keeps the entries whose salted CRC
 * checks, and collects 'F' targets (name, size) and 'P' regions. It then writes the regions back
 * into each target, cuts each target to its size and syncs it. Only when every step succeeded is
 * the journal emptied, synced and removed. The first error code met is the one returned, and the
 * remaining steps still run.
 */
#include "datastore/db/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "datastore/db/crc32.h"
#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"

namespace kelvo::db {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'O', 'J', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeadSize = 16;

}  // namespace

int JournalPlayBack(std::string_view journal_name, bool& undone) {
  undone = false;
  std::string name(journal_name);
  int fd = -1;
  // No journal file means nothing to do: the result is 0 and undone stays false.
  if (int rc = OpenFile(name, O_RDWR, fd); rc != 0) return rc == IoErrorCode(ENOENT) ? 0 : rc;
  std::int64_t length = FileLength(fd);
  if (length < 0) {
    CloseFile(fd);
    return IoErrorCode(errno);
  }
  // Each region's data points into this buffer, which must outlive the write-back loop.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  if (int rc = ReadAt(fd, bytes.data(), bytes.size(), 0); rc != 0) {
    CloseFile(fd);
    return rc;
  }
  struct Region {
    std::uint32_t file;
    std::int64_t offset;
    const std::uint8_t* data;
    std::size_t length;
  };
  struct Target {
    std::string name;
    std::int64_t size = 0;
  };
  std::map<std::uint32_t, Target> targets;
  std::vector<Region> regions;
  // A short file, or one with a different head or version, yields no targets; it is still emptied
  // and removed, with undone false.
  if (bytes.size() >= kHeadSize && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0 &&
      Get32(bytes.data() + 8) == kVersion) {
    const std::uint8_t* salt = bytes.data() + 12;
    std::size_t at = kHeadSize;
    // Whole entries that check, up to the first that does not.
    while (bytes.size() - at >= 9) {
      const std::uint8_t* e = bytes.data() + at;
      std::uint32_t size = Get32(e + 1);
      // Compared against what remains after the framing, so at + 9 + size cannot overflow.
      if (size > bytes.size() - at - 9) break;
      // The CRC runs over the salt's 4 bytes, then over kind, length and payload.
      std::uint32_t crc = Crc32(Crc32(0, salt, 4), e, 5 + std::size_t(size));
      if (crc != Get32(e + 5 + size)) break;
      const std::uint8_t* p = e + 5;
      if (e[0] == 'F' && size >= 12) {
        targets[Get32(p)] = Target{std::string(reinterpret_cast<const char*>(p + 12), size - 12), Get64(p + 4)};
      } else if (e[0] == 'P' && size >= 12 && targets.count(Get32(p)) != 0 && Get64(p + 4) >= 0) {
        regions.push_back(Region{Get32(p), Get64(p + 4), p + 12, std::size_t(size - 12)});
      } else {
        break;
      }
      at += 9 + std::size_t(size);
    }
  }
  int first = 0;
  auto note = [&first](int rc) {
    if (rc != 0 && first == 0) first = rc;
  };
  std::map<std::uint32_t, int> fds;
  for (const auto& [number, target] : targets) {
    int file = -1;
    int rc = OpenFile(target.name, O_RDWR, file);
    // A file that is gone has nothing to put back.
    if (rc == IoErrorCode(ENOENT)) continue;
    // Other open failures are noted, but the remaining targets are still played back.
    note(rc);
    if (rc == 0) fds[number] = file;
  }
  // Latest first, so that the oldest content of a region is what stays.
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    auto file = fds.find(it->file);
    if (file != fds.end()) note(WriteAt(file->second, it->data, it->length, it->offset));
  }
  for (const auto& [number, file] : fds) {
    // FileLength returning -1 never equals a size, so it leads to a truncation attempt.
    if (FileLength(file) != targets[number].size) note(TruncateFile(file, targets[number].size));
    note(SyncFile(file));
    CloseFile(file);
  }
  // After any failure the journal is left untouched, so the next start plays it back again.
  if (first == 0) {
    note(TruncateFile(fd, 0));
    if (first == 0) note(SyncFile(fd));
  }
  CloseFile(fd);
  if (first == 0 && Files().Remove(name.c_str()) != 0 && errno != ENOENT) note(IoErrorCode(errno));
  if (first == 0) {
    undone = !targets.empty();
  }
  return first;
}

}  // namespace kelvo::db
