#include "datastore/db/journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"

namespace kelvo::db {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'O', 'J', 'N', 'L'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeadSize = 16;
// Access denied: a journal that an earlier save left waits for the next
// start, and nothing may overwrite it.
constexpr int kJournalWaiting = 75;

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  static const auto table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Append32(std::string& out, std::uint32_t v) {
  std::uint8_t b[4];
  Put32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

void Append64(std::string& out, std::int64_t v) {
  Append32(out, std::uint32_t(std::uint64_t(v)));
  Append32(out, std::uint32_t(std::uint64_t(v) >> 32));
}

std::int64_t Get64(const std::uint8_t* p) {
  return std::int64_t(std::uint64_t(Get32(p)) | std::uint64_t(Get32(p + 4)) << 32);
}

struct JournaledFile {
  int fd = -1;
  std::string name;
  std::int64_t size = 0;
  std::map<std::int64_t, std::int64_t> kept;  // start -> end of the regions kept
};

struct Journal {
  bool active = false;
  int paused = 0;
  bool waiting = false;  // left for the next start
  std::string name;
  int fd = -1;
  std::int64_t end = 0;  // bytes of the file written
  std::uint32_t salt = 0;
  std::string pending;  // entries not yet written
  bool unsynced = false;
  std::vector<JournaledFile> files;
};

Journal& J() {
  static Journal journal;
  return journal;
}

JournaledFile* FileOf(int fd) {
  if (!J().active || J().paused > 0 || fd < 0) return nullptr;
  for (JournaledFile& f : J().files) {
    if (f.fd == fd) return &f;
  }
  return nullptr;
}

void AddEntry(char kind, const std::string& payload) {
  std::string entry;
  entry.push_back(kind);
  Append32(entry, std::uint32_t(payload.size()));
  entry += payload;
  std::uint8_t salt[4];
  Put32(salt, J().salt);
  std::uint32_t crc = Crc32(0, salt, 4);
  crc = Crc32(crc, reinterpret_cast<const std::uint8_t*>(entry.data()), entry.size());
  Append32(entry, crc);
  J().pending += entry;
}

// Creates the journal file; one left by an earlier run that still holds
// anything is never overwritten.
int CreateJournal() {
  Journal& j = J();
  bool created = true;
  int rc = OpenFile(j.name, O_RDWR | O_CREAT | O_EXCL, j.fd);
  if (rc != 0) {
    created = false;
    if (int again = OpenFile(j.name, O_RDWR, j.fd); again != 0) return rc;
    std::int64_t length = FileLength(j.fd);
    if (length != 0) {
      CloseFile(j.fd);
      j.fd = -1;
      return length < 0 ? IoErrorCode(errno) : kJournalWaiting;
    }
  }
  std::string head(kMagic, sizeof kMagic);
  Append32(head, kVersion);
  Append32(head, j.salt);
  j.pending.insert(0, head);
  j.end = 0;
  // The journal's name must survive a power cut as surely as its content.
  if (created) {
    if (int sync = SyncDirectoryOf(j.name); sync != 0) return sync;
  }
  return 0;
}

// The parts of [from, to) not yet kept.
std::vector<std::pair<std::int64_t, std::int64_t>> Uncovered(const JournaledFile& f, std::int64_t from,
                                                             std::int64_t to) {
  std::vector<std::pair<std::int64_t, std::int64_t>> out;
  auto it = f.kept.upper_bound(from);
  if (it != f.kept.begin()) {
    auto prev = std::prev(it);
    if (prev->second > from) from = prev->second;
  }
  while (from < to) {
    if (it == f.kept.end() || it->first >= to) {
      out.emplace_back(from, to);
      break;
    }
    if (it->first > from) out.emplace_back(from, it->first);
    from = std::max(from, it->second);
    ++it;
  }
  return out;
}

void MarkKept(JournaledFile& f, std::int64_t from, std::int64_t to) {
  auto it = f.kept.upper_bound(from);
  if (it != f.kept.begin()) {
    auto prev = std::prev(it);
    if (prev->second >= from) {
      from = prev->first;
      to = std::max(to, prev->second);
      it = f.kept.erase(prev);
    }
  }
  while (it != f.kept.end() && it->first <= to) {
    to = std::max(to, it->second);
    it = f.kept.erase(it);
  }
  f.kept.emplace(from, to);
}

int KeepRegion(JournaledFile& f, std::int64_t offset, std::size_t n, const std::uint8_t* old) {
  const std::int64_t to = std::min<std::int64_t>(offset + std::int64_t(n), f.size);
  if (offset >= to) return 0;
  std::uint32_t number = std::uint32_t(&f - J().files.data());
  for (auto [from, end] : Uncovered(f, offset, to)) {
    std::string payload;
    Append32(payload, number);
    Append64(payload, from);
    std::size_t length = std::size_t(end - from);
    std::size_t at = payload.size();
    payload.resize(at + length);
    if (old != nullptr) {
      std::memcpy(payload.data() + at, old + (from - offset), length);
    } else if (int rc = ReadAt(f.fd, payload.data() + at, length, from); rc != 0) {
      return rc;
    }
    AddEntry('P', payload);
    MarkKept(f, from, end);
  }
  return 0;
}

}  // namespace

int JournalBegin(std::string_view journal_name) {
  Journal& j = J();
  if (j.waiting) return kJournalWaiting;
  j.active = true;
  j.name = std::string(journal_name);
  j.fd = -1;
  j.end = 0;
  j.pending.clear();
  j.unsynced = false;
  j.files.clear();
  j.salt = std::uint32_t(std::time(nullptr)) ^ (std::uint32_t(::getpid()) << 16) ^ (j.salt * 2654435761u);
  return 0;
}

bool JournalActive() { return J().active; }

void JournalAddFile(int fd, std::string_view file_name) {
  Journal& j = J();
  if (!j.active || fd < 0 || FileOf(fd) != nullptr) return;
  JournaledFile f;
  f.fd = fd;
  f.name = std::string(file_name);
  f.size = std::max<std::int64_t>(FileLength(fd), 0);
  std::string payload;
  Append32(payload, std::uint32_t(j.files.size()));
  Append64(payload, f.size);
  payload += f.name;
  AddEntry('F', payload);
  j.files.push_back(std::move(f));
}

int JournalKeep(int fd, std::int64_t offset, std::size_t n, const void* old) {
  JournaledFile* f = FileOf(fd);
  if (f == nullptr) return 0;
  return KeepRegion(*f, offset, n, static_cast<const std::uint8_t*>(old));
}

int JournalSync() {
  Journal& j = J();
  if (!j.active || j.pending.empty()) return 0;
  if (j.fd < 0) {
    if (int rc = CreateJournal(); rc != 0) return rc;
  }
  if (int rc = WriteAt(j.fd, j.pending.data(), j.pending.size(), j.end); rc != 0) return rc;
  j.end += std::int64_t(j.pending.size());
  j.pending.clear();
  j.unsynced = true;
  if (int rc = SyncFile(j.fd); rc != 0) return rc;
  j.unsynced = false;
  return 0;
}

int JournalBeforeWrite(int fd, std::int64_t offset, std::size_t n) {
  JournaledFile* f = FileOf(fd);
  if (f == nullptr) return 0;
  if (int rc = KeepRegion(*f, offset, n, nullptr); rc != 0) return rc;
  return JournalSync();
}

int JournalBeforeTruncate(int fd, std::int64_t size) {
  JournaledFile* f = FileOf(fd);
  if (f == nullptr) return 0;
  if (size < f->size) {
    if (int rc = KeepRegion(*f, size, std::size_t(f->size - size), nullptr); rc != 0) return rc;
  }
  return JournalSync();
}

JournalPause::JournalPause() { ++J().paused; }
JournalPause::~JournalPause() { --J().paused; }

int JournalCommit() {
  Journal& j = J();
  if (!j.active) return 0;
  int rc = 0;
  if (j.fd >= 0) {
    // Empty and durable: from here on there is nothing to undo.
    rc = TruncateFile(j.fd, 0);
    if (rc == 0) rc = SyncFile(j.fd);
    CloseFile(j.fd);
    j.fd = -1;
    if (rc == 0 && Files().Remove(j.name.c_str()) != 0 && errno != ENOENT) rc = IoErrorCode(errno);
  }
  j.active = false;
  j.files.clear();
  j.pending.clear();
  if (rc != 0) j.waiting = true;
  return rc;
}

void JournalLeave() {
  Journal& j = J();
  if (!j.active) return;
  if (j.fd >= 0) {
    CloseFile(j.fd);
    j.fd = -1;
    j.waiting = true;  // what it holds is needed at the next start
  }
  j.active = false;
  j.files.clear();
  j.pending.clear();
}

int JournalPlayBack(std::string_view journal_name, bool& undone) {
  undone = false;
  std::string name(journal_name);
  int fd = -1;
  if (int rc = OpenFile(name, O_RDWR, fd); rc != 0) return rc == IoErrorCode(ENOENT) ? 0 : rc;
  std::int64_t length = FileLength(fd);
  if (length < 0) {
    CloseFile(fd);
    return IoErrorCode(errno);
  }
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
  if (bytes.size() >= kHeadSize && std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0 &&
      Get32(bytes.data() + 8) == kVersion) {
    const std::uint8_t* salt = bytes.data() + 12;
    std::size_t at = kHeadSize;
    // Whole entries that check, up to the first that does not.
    while (bytes.size() - at >= 9) {
      const std::uint8_t* e = bytes.data() + at;
      std::uint32_t size = Get32(e + 1);
      if (size > bytes.size() - at - 9) break;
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
    note(rc);
    if (rc == 0) fds[number] = file;
  }
  // Latest first, so that the oldest content of a region is what stays.
  for (auto it = regions.rbegin(); it != regions.rend(); ++it) {
    auto file = fds.find(it->file);
    if (file != fds.end()) note(WriteAt(file->second, it->data, it->length, it->offset));
  }
  for (const auto& [number, file] : fds) {
    if (FileLength(file) != targets[number].size) note(TruncateFile(file, targets[number].size));
    note(SyncFile(file));
    CloseFile(file);
  }
  if (first == 0) {
    note(TruncateFile(fd, 0));
    if (first == 0) note(SyncFile(fd));
  }
  CloseFile(fd);
  if (first == 0 && Files().Remove(name.c_str()) != 0 && errno != ENOENT) note(IoErrorCode(errno));
  if (first == 0) {
    undone = !targets.empty();
    J().waiting = false;
  }
  return first;
}

}  // namespace kelvo::db
