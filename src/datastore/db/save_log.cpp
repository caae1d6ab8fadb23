#include "datastore/db/save_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "datastore/db/crc32.h"
#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"
#include "datastore/db/shared_files.h"

namespace kelvo::db {

namespace {

constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'O', 'L', 'O', 'G'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeadSize = 16;
// Entry: kind, unit number, payload length, payload, CRC.
constexpr std::size_t kEntryOverhead = 1 + 4 + 4 + 4;
// A log past this size is checkpointed after the save that grew it.
constexpr std::int64_t kCheckpointBytes = std::int64_t(4) << 20;
// Access denied: saves committed to the log wait to be written in place.
constexpr int kLogWaiting = 75;

using Clock = std::chrono::steady_clock;

struct Log {
  std::string name;  // empty: saves write in place
  int fd = -1;
  std::int64_t end = 0;  // bytes of the log holding entries (0: empty)
  std::uint32_t salt = 0;
  std::uint32_t next_unit = 1;
  bool capturing = false;
  bool stuck = false;  // a committed save could not be written in place
  WriteOverlay overlay;
  std::map<int, std::string> names;  // descriptor -> the name it was opened with
  std::set<int> unsynced;            // written in place since the last checkpoint
  std::set<int> kept;                // descriptors the log keeps of closed files
  Clock::time_point last_commit{};
  std::uint64_t alone_checked = 0;  // the turn alone in which the log was last found empty
  LogCounters counters;
};

Log& L() {
  static Log log;
  return log;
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

std::uint32_t EntryCrc(std::uint32_t salt, const std::uint8_t* entry, std::size_t n) {
  std::uint8_t s[4];
  Put32(s, salt);
  return Crc32(Crc32(0, s, 4), entry, n);
}

void AddEntry(std::string& out, std::uint32_t salt, char kind, std::uint32_t unit, const std::string& payload) {
  const std::size_t at = out.size();
  out.push_back(kind);
  Append32(out, unit);
  Append32(out, std::uint32_t(payload.size()));
  out += payload;
  Append32(out, EntryCrc(salt, reinterpret_cast<const std::uint8_t*>(out.data() + at), out.size() - at));
}

std::uint32_t NewSalt(std::uint32_t old) {
  return std::uint32_t(std::time(nullptr)) ^ (std::uint32_t(::getpid()) << 16) ^ (old * 2654435761u) ^ 0x5A17u;
}

// The log keeps its length from one round of saves to the next: writing
// over blocks the file already holds is much cheaper to make durable than
// growing it. What it holds is its head and the units after it that check
// against the head's salt; an emptied log has no head, and whatever
// follows a unit that does not check is left over from an earlier round.

// Whether the log has a head, and its salt: 0, or the code of a read that
// failed (a file too short for a head has none).
int ReadHead(int fd, bool& head, std::uint32_t& salt) {
  head = false;
  std::uint8_t bytes[kHeadSize];
  if (int rc = DiskReadAt(fd, bytes, sizeof bytes, 0); rc != 0) return rc == dberr::kPastEnd ? 0 : rc;
  if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0 || Get32(bytes + 8) != kVersion) return 0;
  head = true;
  salt = Get32(bytes + 12);
  return 0;
}

// Empties the log: its head is wiped and that made durable.
int WipeHead(int fd) {
  const std::uint8_t zeros[kHeadSize] = {};
  if (int rc = DiskWriteAt(fd, zeros, sizeof zeros, 0); rc != 0) return rc;
  return SyncFileData(fd);
}

// Whether an entry of the given unit begins at the offset (the first thing
// a save that was never said to be in the log would have written there):
// 0, or the code of a read that failed.
int UnitBeginsAt(int fd, std::int64_t at, std::uint32_t unit, bool& begins) {
  begins = false;
  std::uint8_t e[9];
  if (int rc = DiskReadAt(fd, e, sizeof e, at); rc != 0) return rc == dberr::kPastEnd ? 0 : rc;
  begins = Get32(e + 1) == unit;
  return 0;
}

// The entries of the save under way, with the log's head first when the
// log is empty.
std::string UnitBytes(Log& l) {
  std::string out;
  if (l.end == 0) {
    l.salt = NewSalt(l.salt);
    l.next_unit = 1;
    out.append(kMagic, sizeof kMagic);
    Append32(out, kVersion);
    Append32(out, l.salt);
  }
  const std::uint32_t unit = l.next_unit;
  std::uint32_t entries = 0;
  std::uint32_t number = 0;
  for (const auto& [fd, f] : l.overlay.files()) {
    std::string p;
    Append32(p, number);
    auto name = l.names.find(fd);
    p += name != l.names.end() ? name->second : std::string();
    AddEntry(out, l.salt, 'F', unit, p);
    ++entries;
    if (f.cut < f.base_size) {
      p.clear();
      Append32(p, number);
      Append64(p, f.cut);
      AddEntry(out, l.salt, 'C', unit, p);
      ++entries;
    }
    for (const auto& [offset, bytes] : f.extents) {
      p.clear();
      Append32(p, number);
      Append64(p, offset);
      p += bytes;
      AddEntry(out, l.salt, 'W', unit, p);
      ++entries;
    }
    p.clear();
    Append32(p, number);
    Append64(p, f.size);
    AddEntry(out, l.salt, 'Z', unit, p);
    ++entries;
    ++number;
  }
  std::string p;
  Append32(p, entries);
  AddEntry(out, l.salt, 'E', unit, p);
  return out;
}

// Opens the log for this run, creating it (its name made durable) when
// missing. A log that holds anything at this point was never replayed: it
// is left alone and saves wait for the next start.
int OpenLog(Log& l) {
  if (l.fd >= 0) return 0;
  int fd = -1;
  bool created = true;
  int rc = OpenFile(l.name, O_RDWR | O_CREAT | O_EXCL, fd);
  if (rc != 0) {
    created = false;
    if (int again = OpenFile(l.name, O_RDWR, fd); again != 0) return rc;
    // Several copies share the log: what it holds is known from the shared
    // state (and rolled forward before a save begins).
    bool head = false;
    std::uint32_t salt = 0;
    if (!SharedJoined()) {
      const int read = ReadHead(fd, head, salt);
      if (read != 0 || head) {
        CloseFile(fd);
        return read != 0 ? read : kLogWaiting;
      }
    }
  }
  l.names.erase(fd);
  if (created) {
    if (int sync = SyncDirectoryOf(l.name); sync != 0) {
      Files().Close(fd);
      return sync;
    }
  }
  l.fd = fd;
  if (!SharedJoined()) l.end = 0;
  return 0;
}

// The log's position as the copies share it (under the writer lock).
void TakeSharedPosition(Log& l) {
  if (!SharedJoined()) return;
  const SharedLogState st = SharedLog();
  l.end = st.end;
  l.next_unit = st.next_unit;
  if (st.end > 0) l.salt = st.salt;
}

void PublishPosition(const Log& l) {
  if (SharedJoined()) SetSharedLog(SharedLogState{l.end, l.next_unit, l.salt});
}

// Room on the disk for what the save adds to each file, so that writing
// it in place after the commit point cannot find the disk full. Nothing
// writes a file in place while a save is captured, so its size on disk is
// still the size the overlay found.
int ReserveGrowth(const WriteOverlay& overlay) {
  for (const auto& [fd, f] : overlay.files()) {
    const std::int64_t disk = f.base_size;
    if (f.size <= disk) continue;
    for (;;) {
      if (Files().Allocate(fd, off_t(disk), off_t(f.size - disk)) == 0) break;
      if (errno != EINTR) return IoErrorCode(errno);
    }
  }
  return 0;
}

// One file's changes written in place: the cut, the byte ranges, the size.
int ApplyFile(int fd, const FileChanges& f) {
  std::int64_t disk = f.base_size;
  if (f.cut < disk) {
    if (int rc = DiskTruncate(fd, f.cut); rc != 0) return rc;
    disk = f.cut;
  }
  for (const auto& [offset, bytes] : f.extents) {
    if (int rc = DiskWriteAt(fd, bytes.data(), bytes.size(), offset); rc != 0) return rc;
    disk = std::max(disk, offset + std::int64_t(bytes.size()));
  }
  if (disk != f.size) return DiskTruncate(fd, f.size);
  return 0;
}

int ApplyOverlay(Log& l) {
  for (const auto& [fd, f] : l.overlay.files()) {
    l.unsynced.insert(fd);
    if (int rc = ApplyFile(fd, f); rc != 0) return rc;
  }
  return 0;
}

}  // namespace

void LogUseFile(std::string_view name) {
  Log& l = L();
  if (l.name == name) return;
  // A log in use is emptied before another takes its place.
  if (l.fd >= 0) (void)LogCheckpoint();
  l.name = std::string(name);
}

int LogBegin() {
  Log& l = L();
  if (l.stuck) return kLogWaiting;
  if (l.name.empty()) return 0;
  TakeSharedPosition(l);
  l.overlay.Clear();
  l.capturing = true;
  return 0;
}

bool LogCapturing() { return L().capturing; }

WriteOverlay& LogOverlay() { return L().overlay; }

int LogCommit() {
  Log& l = L();
  if (!l.capturing) return 0;
  if (l.overlay.empty()) {
    l.capturing = false;
    return 0;
  }
  if (int rc = OpenLog(l); rc != 0) return rc;
  if (int rc = ReserveGrowth(l.overlay); rc != 0) return rc;
  const std::int64_t end = l.end;
  const std::uint32_t salt = l.salt;
  std::string bytes = UnitBytes(l);
  int rc = DiskWriteAt(l.fd, bytes.data(), bytes.size(), end);
  if (rc == 0) rc = SyncFileData(l.fd);
  if (rc != 0) {
    // Not committed: what got into the log is cut off again, so no later
    // start can mistake it for a save.
    (void)DiskTruncate(l.fd, end);
    if (end == 0) l.salt = salt;
    return rc;
  }
  // The commit point is passed: the save stands.
  l.end = end + std::int64_t(bytes.size());
  ++l.next_unit;
  l.capturing = false;
  ++l.counters.commits;
  l.counters.log_bytes += bytes.size();
  l.last_commit = Clock::now();
  // Other copies read nothing while the save is written in place; the
  // position moves on only once all of it is there, so that a copy killed
  // on the way leaves the save for the next one to write again.
  const bool gated = SharedApplyBegin() == 0;
  if (!gated || ApplyOverlay(l) != 0) {
    // Held in memory (reads see it) and written from the log at the next
    // start (or by the next copy that reads or saves); until then nothing
    // else is written here.
    SharedApplyAbandon();
    l.stuck = true;
    return 0;
  }
  PublishPosition(l);
  SharedApplyEnd();
  l.overlay.Clear();
  if (l.end > kCheckpointBytes) (void)LogCheckpoint();
  return 0;
}

void LogAbandon() {
  Log& l = L();
  if (!l.capturing) return;
  l.capturing = false;
  l.overlay.Clear();
}

bool LogPending() { return L().end > 0; }

namespace {

// The files the log's saves name (a copy syncs every file written through
// the log at a checkpoint, other copies' too).
std::set<std::string> NamedFiles(Log& l);

// The checkpoint under the writer lock.
int CheckpointLocked(Log& l) {
  for (int fd : l.unsynced) {
    if (int rc = SyncFileData(fd); rc != 0) return rc;
  }
  if (SharedJoined() && l.end > 0) {
    for (const std::string& name : NamedFiles(l)) {
      if (int rc = SyncFileByName(name); rc != 0 && rc != IoErrorCode(ENOENT)) return rc;
    }
    if (int rc = OpenLog(l); rc != 0) return rc;
  }
  for (int fd : l.kept) Files().Close(fd);
  l.kept.clear();
  l.unsynced.clear();
  if (l.fd >= 0) {
    if (l.end > 0) {
      if (int rc = WipeHead(l.fd); rc != 0) return rc;
      ++l.counters.checkpoints;
    }
    // Opened again by the next save: the data directory may change between
    // runs of the engine in one process.
    Files().Close(l.fd);
    l.fd = -1;
  }
  l.end = 0;
  l.next_unit = 1;
  PublishPosition(l);
  return 0;
}

}  // namespace

int LogCheckpoint() {
  Log& l = L();
  if (l.stuck) return kLogWaiting;
  if (l.capturing) return 0;
  if (!SharedJoined()) return CheckpointLocked(l);
  if (int rc = SharedWriteBegin(); rc != 0) return rc;
  TakeSharedPosition(l);
  const int rc = CheckpointLocked(l);
  SharedWriteEnd();
  return rc;
}

void LogCheckpointWhenIdle(int idle_ms) {
  Log& l = L();
  if (l.end == 0 || l.capturing || l.stuck) return;
  if (Clock::now() - l.last_commit < std::chrono::milliseconds(idle_ms)) return;
  (void)LogCheckpoint();
}

int LogBeforeDirectWrite() {
  Log& l = L();
  if (l.stuck) return kLogWaiting;
  // A save under way captures its writes (the log is checkpointed after it,
  // not in the middle of it).
  if (l.capturing) return 0;
  if (SharedJoined()) {
    if (SharedWriting()) {
      TakeSharedPosition(l);
    } else if (!SharedAlone() || l.alone_checked != SharedAloneTurn()) {
      // Outside a writer's turn other copies may have filled the log: it
      // is looked at (and emptied) under the writer lock. Alone, once is
      // enough: no other copy writes meanwhile.
      if (int rc = SharedWriteBegin(); rc != 0) return rc;
      TakeSharedPosition(l);
      const int rc = l.end == 0 ? 0 : CheckpointLocked(l);
      SharedWriteEnd();
      if (rc == 0 && SharedAlone()) l.alone_checked = SharedAloneTurn();
      return rc;
    }
  }
  if (l.end == 0) return 0;
  return LogCheckpoint();
}

void LogCloseFile(int fd) {
  Log& l = L();
  const bool unsynced = l.unsynced.count(fd) != 0;
  const bool held = l.overlay.Holds(fd);
  if (unsynced || held) {
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) {
      // No descriptor to keep: the file is synced now instead.
      if (unsynced) (void)SyncFileData(fd);
    } else {
      l.kept.insert(copy);
      if (unsynced) l.unsynced.insert(copy);
      if (held) {
        l.overlay.Rekey(fd, copy);
        l.names[copy] = l.names[fd];
      }
    }
    l.unsynced.erase(fd);
  }
  l.names.erase(fd);
}

void LogNameFile(int fd, std::string_view name) { L().names[fd] = std::string(name); }

namespace {

// One change of a logged save, pointing into the log's bytes.
struct LoggedChange {
  char kind;  // 'C' cut, 'W' write, 'Z' final size
  std::uint32_t file;
  std::int64_t value;  // offset, cut or size
  const std::uint8_t* data = nullptr;
  std::size_t length = 0;
};

struct LoggedSave {
  std::map<std::uint32_t, std::string> files;  // number -> name
  std::vector<LoggedChange> changes;
};

struct ParsedLog {
  std::vector<LoggedSave> saves;
  std::int64_t end = 0;  // the bytes the complete saves take, head included
  std::uint32_t salt = 0;
};

// The complete saves of a log's bytes, up to the first entry that does not
// check (a save cut short, a torn or damaged tail).
ParsedLog ParseLog(const std::vector<std::uint8_t>& bytes) {
  ParsedLog parsed;
  std::vector<LoggedSave>& saves = parsed.saves;
  if (bytes.size() < kHeadSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      Get32(bytes.data() + 8) != kVersion)
    return parsed;
  const std::uint32_t salt = Get32(bytes.data() + 12);
  parsed.salt = salt;
  std::size_t at = kHeadSize;
  LoggedSave save;
  std::uint32_t entries = 0;
  while (bytes.size() - at >= kEntryOverhead) {
    const std::uint8_t* e = bytes.data() + at;
    const std::uint32_t unit = Get32(e + 1);
    const std::uint32_t size = Get32(e + 5);
    if (size > bytes.size() - at - kEntryOverhead) break;
    if (EntryCrc(salt, e, 9 + std::size_t(size)) != Get32(e + 9 + size)) break;
    if (unit != saves.size() + 1) break;
    const std::uint8_t* p = e + 9;
    const char kind = char(e[0]);
    at += kEntryOverhead + size;
    if (kind == 'E' && size == 4) {
      if (Get32(p) != entries) break;
      saves.push_back(std::move(save));
      parsed.end = std::int64_t(at);
      save = LoggedSave{};
      entries = 0;
      continue;
    }
    ++entries;
    const bool named = size >= 12 && save.files.count(Get32(p)) != 0 && Get64(p + 4) >= 0;
    if (kind == 'F' && size >= 4)
      save.files[Get32(p)] = std::string(reinterpret_cast<const char*>(p + 4), size - 4);
    else if ((kind == 'C' || kind == 'Z') && size == 12 && named)
      save.changes.push_back(LoggedChange{kind, Get32(p), Get64(p + 4)});
    else if (kind == 'W' && named)
      save.changes.push_back(LoggedChange{kind, Get32(p), Get64(p + 4), p + 12, std::size_t(size - 12)});
    else
      break;
  }
  return parsed;
}

std::vector<LoggedSave> CompleteSaves(const std::vector<std::uint8_t>& bytes) { return ParseLog(bytes).saves; }

// The log's first length bytes.
int ReadLog(int fd, std::int64_t length, std::vector<std::uint8_t>& bytes) {
  bytes.assign(static_cast<std::size_t>(std::max<std::int64_t>(length, 0)), 0);
  if (length <= 0) return 0;
  return DiskReadAt(fd, bytes.data(), bytes.size(), 0);
}

// Writes the saves into their files, in order, and syncs the files. The
// first failure's code (the rest is still tried).
int WriteSaves(const std::vector<LoggedSave>& saves) {
  int first = 0;
  auto note = [&first](int rc) {
    if (rc != 0 && first == 0) first = rc;
  };
  std::map<std::string, int> open;
  for (const LoggedSave& save : saves) {
    for (const LoggedChange& c : save.changes) {
      const std::string& file = save.files.at(c.file);
      auto it = open.find(file);
      if (it == open.end()) {
        int data = -1;
        // A file that is gone (removed by a utility after the save) has
        // nothing to receive.
        if (int rc = OpenFile(file, O_RDWR, data); rc != 0 && rc != IoErrorCode(ENOENT)) note(rc);
        L().names.erase(data);
        it = open.emplace(file, data).first;
      }
      const int data = it->second;
      if (data < 0) continue;
      if (c.kind == 'C') {
        if (DiskLength(data) > c.value) note(DiskTruncate(data, c.value));
      } else if (c.kind == 'W') {
        note(DiskWriteAt(data, c.data, c.length, c.value));
      } else if (DiskLength(data) != c.value) {
        note(DiskTruncate(data, c.value));
      }
    }
  }
  for (const auto& [file, data] : open) {
    if (data < 0) continue;
    note(SyncFileData(data));
    Files().Close(data);
  }
  return first;
}

}  // namespace

int LogReplay(std::string_view name, int& saves) {
  saves = 0;
  // A start: whatever this process held of a log is gone, as in a new one.
  {
    Log& l = L();
    if (l.fd >= 0) Files().Close(l.fd);
    for (int kept : l.kept) Files().Close(kept);
    const LogCounters counters = l.counters;
    l = Log{};
    l.counters = counters;
  }
  L().name = std::string(name);
  int fd = -1;
  if (int rc = OpenFile(name, O_RDWR, fd); rc != 0) return rc == IoErrorCode(ENOENT) ? 0 : rc;
  L().names.erase(fd);
  const std::int64_t length = DiskLength(fd);
  std::vector<std::uint8_t> bytes;
  int rc = length < 0 ? IoErrorCode(errno) : ReadLog(fd, length, bytes);
  const std::vector<LoggedSave> complete = rc == 0 ? CompleteSaves(bytes) : std::vector<LoggedSave>{};
  if (rc == 0) rc = WriteSaves(complete);
  // Everything is in the files and synced: the log is emptied.
  if (rc == 0 && length > 0) {
    rc = DiskTruncate(fd, 0);
    if (rc == 0) rc = SyncFileData(fd);
  }
  Files().Close(fd);
  if (rc == 0) saves = int(complete.size());
  // The copies' shared position starts afresh with the empty log.
  if (rc == 0 && SharedJoined() && SharedWriteBegin() == 0) SharedWriteEnd();
  return rc;
}

namespace {

std::set<std::string> NamedFiles(Log& l) {
  std::set<std::string> names;
  if (OpenLog(l) != 0) return names;
  std::vector<std::uint8_t> bytes;
  if (ReadLog(l.fd, l.end, bytes) != 0) return names;
  for (const LoggedSave& save : CompleteSaves(bytes)) {
    for (const auto& [number, name] : save.files) names.insert(name);
  }
  return names;
}

}  // namespace

int LogRollForward() {
  Log& l = L();
  if (l.name.empty() || !SharedJoined() || l.capturing) return 0;
  const SharedLogState st = SharedLog();
  if (int rc = OpenLog(l); rc != 0) return rc;
  bool head = false;
  std::uint32_t salt = 0;
  if (int rc = ReadHead(l.fd, head, salt); rc != 0) return rc;
  if (st.end > 0 && (!head || salt != st.salt)) {
    // A checkpoint emptied the log and stopped before it said so.
    l.end = 0;
    l.next_unit = 1;
    PublishPosition(l);
    return 0;
  }
  // Nothing past the shared end but what an earlier round left: a head
  // with the log said empty, or a unit at the end, is a save a copy began
  // and was never said to be in the log.
  bool pending = head;
  if (st.end > 0) {
    if (int rc = UnitBeginsAt(l.fd, st.end, st.next_unit, pending); rc != 0) return rc;
  }
  if (!pending) {
    TakeSharedPosition(l);
    return 0;
  }
  // A save cut short (left as it is: the next save writes over it), or one
  // a copy committed and was killed before writing in place in full
  // (written now).
  const std::int64_t length = DiskLength(l.fd);
  if (length < 0) return IoErrorCode(errno);
  std::vector<std::uint8_t> bytes;
  if (int rc = ReadLog(l.fd, length, bytes); rc != 0) return rc;
  ParsedLog parsed = ParseLog(bytes);
  const std::size_t done = std::min<std::size_t>(parsed.saves.size(), st.end > 0 ? st.next_unit - 1 : 0);
  std::vector<LoggedSave> unwritten(std::make_move_iterator(parsed.saves.begin() + std::ptrdiff_t(done)),
                                    std::make_move_iterator(parsed.saves.end()));
  if (unwritten.empty()) {
    TakeSharedPosition(l);
    return 0;
  }
  if (int rc = SharedApplyBegin(); rc != 0) return rc;
  if (int rc = WriteSaves(unwritten); rc != 0) {
    SharedApplyAbandon();
    return rc;
  }
  l.end = parsed.end;
  l.next_unit = std::uint32_t(parsed.saves.size()) + 1;
  l.salt = parsed.salt;
  PublishPosition(l);
  SharedApplyEnd();
  return 0;
}

LogCounters LogStats() { return L().counters; }

}  // namespace kelvo::db
