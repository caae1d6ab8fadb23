#include "datastore/db/save_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <map>
#include <optional>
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
// A save's byte ranges go into the log in pieces of at most this size, so
// that no entry is longer than kMaxPayload: a longer length read from a
// log is not believed.
constexpr std::size_t kMaxWriteBytes = std::size_t(256) << 10;
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxPayload = 12 + kMaxWriteBytes;
// No save names more files than this, nor writes a file past this size.
constexpr std::uint32_t kMaxFilesPerUnit = 256;
constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 41;
// A long read of the log asks this often whether the program is to end.
constexpr std::int64_t kStopCheckBytes = std::int64_t(1) << 20;
constexpr int kLogStopped = dberr::kStopped;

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

std::string DirectoryOf(std::string_view name) {
  auto slash = name.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return std::string(name.substr(0, slash));
}

// The name a file is logged under: its bare name, for a file in the log's
// directory (the only files a replay writes). Empty for any other.
std::string LoggedName(std::string_view log_name, const std::string& path) {
  if (DirectoryOf(path) != DirectoryOf(log_name)) return {};
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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
// log is empty. Refused (nothing made) when the save writes a file outside
// the log's directory, which a replay would not write.
int UnitBytes(Log& l, std::string& out) {
  out.clear();
  std::vector<std::string> logged;
  for (const auto& [fd, f] : l.overlay.files()) {
    auto name = l.names.find(fd);
    logged.push_back(name != l.names.end() ? LoggedName(l.name, name->second) : std::string());
    if (logged.back().empty() || logged.back().size() > kMaxNameBytes) return dberr::kBadArgument;
  }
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
    p += logged[number];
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
      for (std::size_t piece = 0; piece < bytes.size(); piece += kMaxWriteBytes) {
        p.clear();
        Append32(p, number);
        Append64(p, offset + std::int64_t(piece));
        p.append(bytes, piece, kMaxWriteBytes);
        AddEntry(out, l.salt, 'W', unit, p);
        ++entries;
      }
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
  return 0;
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
  std::string bytes;
  if (int rc = UnitBytes(l, bytes); rc != 0) {
    l.salt = salt;
    return rc;
  }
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

// Reads a log's bytes through a window of bounded size (the largest entry
// the program writes fits it): a log is never read whole.
class LogReader {
 public:
  explicit LogReader(int fd) : fd_(fd) {}
  // Points p at n bytes from offset at: false when the file ends before
  // them, or a read failed (error()).
  bool Bytes(std::int64_t at, std::size_t n, const std::uint8_t*& p) {
    if (at < start_ || at + std::int64_t(n) > start_ + std::int64_t(filled_)) {
      const std::size_t want = std::max(n, kWindowBytes);
      if (buffer_.size() < want) buffer_.resize(want);
      start_ = at;
      filled_ = 0;
      while (filled_ < want) {
        ssize_t got = Files().Read(fd_, buffer_.data() + filled_, want - filled_, off_t(at + std::int64_t(filled_)));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
          error_ = IoErrorCode(errno);
          return false;
        }
        if (got == 0) break;
        filled_ += std::size_t(got);
      }
      if (filled_ < n) return false;
    }
    p = buffer_.data() + (at - start_);
    return true;
  }
  int error() const { return error_; }

 private:
  static constexpr std::size_t kWindowBytes = std::size_t(64) << 10;
  int fd_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t start_ = 0;
  std::size_t filled_ = 0;
  int error_ = 0;
};

struct LogEntry {
  char kind = 0;
  std::uint32_t unit = 0;
  const std::uint8_t* payload = nullptr;
  std::uint32_t size = 0;
};

// The entry at the offset when it checks against the log's salt; false
// for a torn or damaged tail, an earlier round's bytes, or a length the
// program never writes.
bool ReadEntry(LogReader& reader, std::uint32_t salt, std::int64_t at, LogEntry& entry) {
  const std::uint8_t* p = nullptr;
  if (!reader.Bytes(at, 9, p)) return false;
  const std::uint32_t size = Get32(p + 5);
  if (size > kMaxPayload) return false;
  if (!reader.Bytes(at, kEntryOverhead + size, p)) return false;
  if (EntryCrc(salt, p, 9 + std::size_t(size)) != Get32(p + 9 + size)) return false;
  entry = LogEntry{char(p[0]), Get32(p + 1), p + 9, size};
  return true;
}

// The files the saves may write (empty: any bare name); asked whether the
// program is to end during a long replay.
std::set<std::string>& DataFiles() {
  static std::set<std::string> files;
  return files;
}
bool (*g_stop_check)() = nullptr;

bool BareName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// A name a save of this program may write: a file of the data directory
// (the log's), named without any directory, and one of the data files.
bool WritableName(const std::string& name) {
  return BareName(name) && (DataFiles().empty() || DataFiles().count(name) != 0);
}

// The file a logged name refers to: in the log's directory.
std::string InLogDirectory(std::string_view log_name, const std::string& name) {
  const std::string dir = DirectoryOf(log_name);
  return dir == "." ? name : dir == "/" ? "/" + name : dir + "/" + name;
}

// One entry of a unit that is not its commit record, checked against the
// files the unit named before it: false when it does not belong in a log
// the program wrote. A name that may not be written goes to refused.
bool ChangeChecks(const LogEntry& e, std::map<std::uint32_t, std::string>& files, std::optional<std::string>& refused) {
  const std::uint8_t* p = e.payload;
  if (e.kind == 'F') {
    if (e.size < 4 || e.size - 4 > kMaxNameBytes || Get32(p) >= kMaxFilesPerUnit) return false;
    std::string name(reinterpret_cast<const char*>(p + 4), e.size - 4);
    if (!WritableName(name) && !refused) refused = name;
    files[Get32(p)] = std::move(name);
    return true;
  }
  if (e.size < 12 || files.count(Get32(p)) == 0) return false;
  const std::int64_t value = Get64(p + 4);
  if (value < 0 || value > kMaxFileBytes) return false;
  if (e.kind == 'C' || e.kind == 'Z') return e.size == 12;
  return e.kind == 'W' && value + std::int64_t(e.size - 12) <= kMaxFileBytes;
}

// What one pass over a log found: its complete units from the head on, up
// to the first entry that does not check.
struct LogScan {
  bool head = false;
  std::uint32_t salt = 0;
  std::uint32_t units = 0;
  std::int64_t end = 0;                // where the last complete unit ends (0: none)
  std::optional<std::string> refused;  // a name no save of the program writes, in a complete unit
  std::set<std::string> names;         // the files the complete units write
};

int ScanLog(int fd, std::int64_t limit, LogScan& scan) {
  scan = LogScan{};
  if (int rc = ReadHead(fd, scan.head, scan.salt); rc != 0 || !scan.head) return rc;
  LogReader reader(fd);
  std::map<std::uint32_t, std::string> files;
  std::optional<std::string> refused;
  std::uint32_t entries = 0;
  std::int64_t at = kHeadSize, ask_at = kStopCheckBytes;
  while (at < limit) {
    if (at >= ask_at) {
      if (LogStopRequested()) return kLogStopped;
      ask_at = at + kStopCheckBytes;
    }
    LogEntry e;
    if (!ReadEntry(reader, scan.salt, at, e)) return reader.error();
    if (e.unit != scan.units + 1) break;
    at += std::int64_t(kEntryOverhead + e.size);
    if (e.kind == 'E' && e.size == 4) {
      if (Get32(e.payload) != entries) break;
      ++scan.units;
      scan.end = at;
      if (!scan.refused) scan.refused = refused;
      for (const auto& [number, name] : files) scan.names.insert(name);
      files.clear();
      refused.reset();
      entries = 0;
      continue;
    }
    ++entries;
    if (!ChangeChecks(e, files, refused)) break;
  }
  return 0;
}

// Writes the changes of the units from first_unit (counted from 1) up to
// the end into their files, in order, and syncs the files. The first
// failure's code, and its file and errno in failed (the rest is still
// tried).
int WriteUnits(int log_fd, std::string_view log_name, const LogScan& scan, std::uint32_t first_unit,
               DbLogReplay* failed) {
  int first = 0;
  auto note = [&first, failed](int rc, const std::string& file) {
    if (rc == 0 || first != 0) return;
    first = rc;
    if (failed != nullptr) {
      failed->file = file;
      failed->error_number = errno;
    }
  };
  LogReader reader(log_fd);
  std::map<std::string, int> open;
  std::map<std::uint32_t, std::string> files;
  std::uint32_t unit = 1;
  std::int64_t ask_at = kStopCheckBytes;
  for (std::int64_t at = kHeadSize; at < scan.end;) {
    if (at >= ask_at) {
      if (LogStopRequested()) {
        first = kLogStopped;
        break;
      }
      ask_at = at + kStopCheckBytes;
    }
    LogEntry e;
    if (!ReadEntry(reader, scan.salt, at, e)) {
      // The log changed under the replay (it was checked a moment ago).
      note(reader.error() != 0 ? reader.error() : dberr::kBadArgument, std::string(log_name));
      break;
    }
    at += std::int64_t(kEntryOverhead + e.size);
    const std::uint8_t* p = e.payload;
    if (e.kind == 'E') {
      ++unit;
      files.clear();
      continue;
    }
    if (e.kind == 'F') {
      files[Get32(p)] = std::string(reinterpret_cast<const char*>(p + 4), e.size - 4);
      continue;
    }
    if (unit < first_unit) continue;
    const std::string& file = files[Get32(p)];
    auto it = open.find(file);
    if (it == open.end()) {
      int data = -1;
      // A file that is gone (removed by a utility after the save) has
      // nothing to receive.
      if (int rc = OpenFile(InLogDirectory(log_name, file), O_RDWR, data); rc != 0 && errno != ENOENT) note(rc, file);
      L().names.erase(data);
      it = open.emplace(file, data).first;
    }
    const int data = it->second;
    if (data < 0) continue;
    const std::int64_t value = Get64(p + 4);
    if (e.kind == 'C') {
      if (DiskLength(data) > value) note(DiskTruncate(data, value), file);
    } else if (e.kind == 'W') {
      note(DiskWriteAt(data, p + 12, e.size - 12, value), file);
    } else if (DiskLength(data) != value) {
      note(DiskTruncate(data, value), file);
    }
  }
  for (const auto& [file, data] : open) {
    if (data < 0) continue;
    note(SyncFileData(data), file);
    Files().Close(data);
  }
  return first;
}

// The name a log that cannot be used is kept under beside it: "KELVO.LOG"
// -> "KELVOLOG.001", the first number free.
std::string SetAsideName(std::string_view log_name, int number) {
  std::string base(log_name.substr(log_name.rfind('/') == std::string_view::npos ? 0 : log_name.rfind('/') + 1));
  base.erase(std::remove(base.begin(), base.end(), '.'), base.end());
  if (base.size() > 8) base.resize(8);
  const std::string digits = std::to_string(number);
  return base + "." + std::string(3 - std::min<std::size_t>(3, digits.size()), '0') + digits;
}

// Keeps the log under a name of its own beside it (renamed, so nothing is
// copied however long it is); the next save starts a new log. Earlier logs
// kept so are not written over (but the last number, when all are taken).
int SetAside(std::string_view log_name, std::string& kept_as) {
  int number = 1;
  while (number < 999 && ::access(InLogDirectory(log_name, SetAsideName(log_name, number)).c_str(), F_OK) == 0)
    ++number;
  const std::string name = SetAsideName(log_name, number);
  if (int rc = ReplaceFile(log_name, InLogDirectory(log_name, name)); rc != 0) return rc;
  kept_as = name;
  return 0;
}

}  // namespace

void LogDataFiles(const std::vector<std::string>& names) {
  DataFiles().clear();
  DataFiles().insert(names.begin(), names.end());
}

void LogSetStopCheck(bool (*stop)()) { g_stop_check = stop; }

bool LogStopRequested() { return g_stop_check != nullptr && g_stop_check(); }

int LogReplay(std::string_view name, DbLogReplay& result) {
  result = DbLogReplay{};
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
  auto failed = [&result, name](int rc, int error_number) {
    result.outcome = DbLogReplay::kNotWritten;
    if (result.file.empty()) {
      result.file = std::string(name);
      result.error_number = error_number;
    }
    return rc;
  };
  int fd = -1;
  if (int rc = OpenFile(name, O_RDWR, fd); rc != 0) {
    if (errno == ENOENT) return 0;
    // A log that cannot be written (a read-only directory): only a log
    // that holds saves is a failure.
    const int error_number = errno;
    if (OpenFile(name, O_RDONLY, fd) != 0) return failed(rc, error_number);
    bool head = false;
    std::uint32_t salt = 0;
    (void)ReadHead(fd, head, salt);
    Files().Close(fd);
    return head ? failed(rc, error_number) : 0;
  }
  L().names.erase(fd);
  LogScan scan;
  int rc = ScanLog(fd, std::numeric_limits<std::int64_t>::max(), scan);
  if (rc == kLogStopped) {
    Files().Close(fd);
    result.outcome = DbLogReplay::kStopped;
    return rc;
  }
  if (rc != 0) {
    const int error_number = errno;
    Files().Close(fd);
    return failed(rc, error_number);
  }
  if (scan.head && (scan.units == 0 || scan.refused)) {
    // Saves that cannot be believed: none is written. The log is kept
    // beside it as it is, for a look at what it holds.
    Files().Close(fd);
    result.outcome = scan.units == 0 ? DbLogReplay::kUnreadable : DbLogReplay::kRefusedName;
    result.file = scan.refused.value_or(std::string());
    if (int set_aside = SetAside(name, result.kept_as); set_aside != 0) {
      result.file.clear();
      return failed(set_aside, errno);
    }
    return 0;
  }
  rc = scan.units > 0 ? WriteUnits(fd, name, scan, 1, &result) : 0;
  if (rc == kLogStopped) {
    // What was written is written again by the next start.
    Files().Close(fd);
    result.outcome = DbLogReplay::kStopped;
    return rc;
  }
  // Everything is in the files and synced: the log is emptied.
  const std::int64_t length = DiskLength(fd);
  if (rc == 0 && length != 0) {
    rc = DiskTruncate(fd, 0);
    if (rc == 0) rc = SyncFileData(fd);
    if (rc != 0 && result.file.empty()) {
      result.file = std::string(name);
      result.error_number = errno;
    }
  }
  Files().Close(fd);
  if (rc != 0) return failed(rc, result.error_number);
  result.saves = int(scan.units);
  result.outcome = scan.units > 0 ? DbLogReplay::kWritten : DbLogReplay::kNothing;
  // The copies' shared position starts afresh with the empty log.
  if (SharedJoined() && SharedWriteBegin() == 0) SharedWriteEnd();
  return 0;
}

namespace {

std::set<std::string> NamedFiles(Log& l) {
  if (OpenLog(l) != 0) return {};
  LogScan scan;
  if (ScanLog(l.fd, l.end, scan) != 0) return {};
  std::set<std::string> names;
  for (const std::string& name : scan.names) names.insert(InLogDirectory(l.name, name));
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
  LogScan scan;
  if (int rc = ScanLog(l.fd, std::numeric_limits<std::int64_t>::max(), scan); rc != 0) return rc;
  // Saves that name a file no save of the program writes are not written.
  if (scan.refused) return dberr::kBadArgument;
  const std::uint32_t done = std::min<std::uint32_t>(scan.units, st.end > 0 ? st.next_unit - 1 : 0);
  if (done == scan.units) {
    TakeSharedPosition(l);
    return 0;
  }
  if (int rc = SharedApplyBegin(); rc != 0) return rc;
  if (int rc = WriteUnits(l.fd, l.name, scan, done + 1, nullptr); rc != 0) {
    SharedApplyAbandon();
    return rc;
  }
  l.end = scan.end;
  l.next_unit = scan.units + 1;
  l.salt = scan.salt;
  PublishPosition(l);
  SharedApplyEnd();
  return 0;
}

LogCounters LogStats() { return L().counters; }

}  // namespace kelvo::db
