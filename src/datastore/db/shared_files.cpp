#include "datastore/db/shared_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "datastore/db/file_io.h"

namespace kelvo::db {

namespace {

// The lock bytes, past the shared state (locks may lie past a file's end).
constexpr off_t kPresenceByte = 128;
constexpr off_t kWriterByte = 129;
constexpr off_t kGateByte = 130;

// The shared state at the start of the lock file.
constexpr char kMagic[8] = {'K', 'E', 'L', 'V', 'O', 'S', 'H', 'R'};
constexpr std::size_t kStateSize = 40;
// magic 0..7, in-place mark 8..11, change counter 12..19, log end 20..27,
// next unit 28..31, salt 32..35, reserved 36..39.
struct State {
  bool applying = false;
  std::uint64_t counter = 0;
  SharedLogState log;
};

struct Shared {
  int fd = -1;
  int dir_fd = -1;  // the directory, its byte of the lock file's inode held shared
  pid_t pid = 0;
  std::string path;  // the lock file's name
  dev_t dev = 0;     // the lock file this copy holds
  ino_t ino = 0;
  bool read_only = false;  // the lock file opened for reading only
  bool replaced = false;   // the name no longer leads to the file held
  bool alone = false;
  int write_depth = 0;
  bool reading = false;      // the read gate held shared
  bool was_reading = false;  // reading when the writer's turn began
  bool gate_exclusive = false;
  bool locked_turn = false;  // the writer lock taken for the turn under way
  bool recovering = false;   // writing a killed copy's save before a read
  std::uint64_t seen = 0;    // the change counter the view corresponds to
  State state;
  SharedHooks hooks;
  SharedWaitFunction wait;
  std::uint64_t refreshes = 0;
  std::uint64_t alone_turns = 0;
};

Shared& S() {
  static Shared shared;
  return shared;
}

// Forgets the directory, keeping the hooks, the wait and the count of turns
// alone.
// The files are closed only by the process that opened them (a forked
// child closes its copies of the descriptors, which leaves the parent's
// locks in place).
void Reset(Shared& s) {
  for (int fd : {s.fd, s.dir_fd}) {
    if (fd >= 0) ::close(fd);
  }
  SharedHooks hooks = std::move(s.hooks);
  SharedWaitFunction wait = std::move(s.wait);
  const std::uint64_t turns = s.alone_turns;
  s = Shared();
  s.hooks = std::move(hooks);
  s.wait = std::move(wait);
  s.alone_turns = turns;
}

bool Joined() {
  Shared& s = S();
  return s.fd >= 0 && s.pid == ::getpid();
}

// type F_RDLCK, F_WRLCK or F_UNLCK on the lock file; wait blocks until it
// is granted.
int LockOn(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

int Lock(off_t byte, short type, bool wait) { return LockOn(S().fd, byte, type, wait); }

void Unlock(off_t byte) { (void)Lock(byte, F_UNLCK, false); }

// A lock another copy holds, waited for. With the program's wait function
// the wait is a series of tries, the function told how long it has lasted
// between them (it says so on the screen and may give the wait up: the
// user's Esc, a request to end), and once more with -1 when it ends;
// without one it blocks until granted. 0, kSharedWaitGivenUp, or the
// code of a failing lock.
int LockWaiting(off_t byte, short type, SharedWaitKind kind) {
  Shared& s = S();
  if (!s.wait) {
    const int rc = Lock(byte, type, true);
    return rc == 0 ? 0 : IoErrorCode(rc);
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  bool told = false;
  int pause_us = 500;
  for (;;) {
    const int rc = Lock(byte, type, false);
    if (rc != EAGAIN && rc != EACCES) {
      if (told) (void)s.wait(kind, -1);
      return rc == 0 ? 0 : IoErrorCode(rc);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    told = true;
    if (!s.wait(kind, int(std::min<long long>(waited, 1 << 30)))) {
      (void)s.wait(kind, -1);
      return kSharedWaitGivenUp;
    }
    ::usleep(useconds_t(pause_us));
    pause_us = std::min(pause_us * 2, 20000);
  }
}

// The second lock, on the directory itself (which a clerk tidying "lock
// files" does not delete): every copy holds one byte of it shared, the
// byte numbered by the inode of the lock file it holds. A directory cannot
// be opened for writing, so nothing ever takes it exclusive: a copy asks
// instead whether an exclusive lock on every other byte would be refused,
// that is whether copies holding another lock file (one deleted or
// renamed over since) still run.
off_t DirectoryByte(ino_t ino) { return off_t(std::uint64_t(ino) & 0x3fff'ffff'ffff'ffffULL); }

bool HeldElsewhere(int dir_fd, off_t start, off_t length) {
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = start;
  probe.l_len = length;
  if (::fcntl(dir_fd, F_OFD_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

bool CopiesOnAnotherLockFile() {
  const Shared& s = S();
  if (s.dir_fd < 0) return false;
  const off_t mine = DirectoryByte(s.ino);
  return (mine > 0 && HeldElsewhere(s.dir_fd, 0, mine)) || HeldElsewhere(s.dir_fd, mine + 1, 0);
}

// Whether the lock file's name still leads to the file this copy holds.
bool NameLeadsToHeldFile() {
  const Shared& s = S();
  struct stat now {};
  return ::stat(s.path.c_str(), &now) == 0 && now.st_dev == s.dev && now.st_ino == s.ino;
}

// Checked at every turn: once the name leads elsewhere the copy stays
// refused (other copies may already work on the new file).
bool Replaced() {
  Shared& s = S();
  if (!s.replaced && !NameLeadsToHeldFile()) s.replaced = true;
  return s.replaced;
}

State ReadState() {
  std::uint8_t b[kStateSize] = {};
  State st;
  if (::pread(S().fd, b, kStateSize, 0) != static_cast<ssize_t>(kStateSize) ||
      std::memcmp(b, kMagic, sizeof kMagic) != 0)
    return st;
  st.applying = Get32(b + 8) != 0;
  st.counter = std::uint64_t(Get64(b + 12));
  st.log.end = Get64(b + 20);
  st.log.next_unit = Get32(b + 28);
  st.log.salt = Get32(b + 32);
  if (st.log.end < 0 || st.log.next_unit == 0) st.log = SharedLogState{};
  return st;
}

void WriteState(const State& st) {
  std::uint8_t b[kStateSize] = {};
  std::memcpy(b, kMagic, sizeof kMagic);
  Put32(b + 8, st.applying ? 1 : 0);
  Put32(b + 12, std::uint32_t(st.counter));
  Put32(b + 16, std::uint32_t(st.counter >> 32));
  Put32(b + 20, std::uint32_t(std::uint64_t(st.log.end)));
  Put32(b + 24, std::uint32_t(std::uint64_t(st.log.end) >> 32));
  Put32(b + 28, st.log.next_unit);
  Put32(b + 32, st.log.salt);
  // The state lives as long as the copies run; a start alone sets it anew.
  (void)!::pwrite(S().fd, b, kStateSize, 0);
}

// The view follows the files: another copy saved since it was last brought
// up to date.
void CatchUp(const State& st) {
  Shared& s = S();
  if (st.counter != s.seen) {
    s.seen = st.counter;
    ++s.refreshes;
    if (s.hooks.refresh) s.hooks.refresh();
  }
}

}  // namespace

namespace {

constexpr int kJoinAgain = -1;  // the name moved while joining: once more

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Opens the lock file (for reading only when it may not be written) and
// takes the presence lock and the directory's byte.
int JoinOnce(Shared& s, int wait_ms) {
  int fd = ::open(s.path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  s.read_only = false;
  if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS)) {
    const int denied = errno;
    fd = ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return IoErrorCode(errno == ENOENT ? denied : errno);
    s.read_only = true;
  }
  if (fd < 0) return IoErrorCode(errno);
  s.fd = fd;
  struct stat held {};
  if (::fstat(fd, &held) != 0) return IoErrorCode(errno);
  if (!S_ISREG(held.st_mode)) return IoErrorCode(EISDIR);
  s.dev = held.st_dev;
  s.ino = held.st_ino;
  for (int waited = 0;; waited += 100) {
    int rc = Lock(kPresenceByte, F_RDLCK, false);
    if (rc == 0) break;
    if ((rc != EAGAIN && rc != EACCES) || waited >= wait_ms)
      return rc == EAGAIN || rc == EACCES ? kSharedAloneElsewhere : IoErrorCode(rc);
    ::usleep(100 * 1000);
  }
  s.dir_fd = ::open(DirectoryOf(s.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.dir_fd >= 0 && LockOn(s.dir_fd, DirectoryByte(s.ino), F_RDLCK, false) != 0) {
    // A file system that locks files but not directories: the lock file
    // alone, checked at every turn.
    ::close(s.dir_fd);
    s.dir_fd = -1;
  }
  // Both locks held, then the checks: a copy that passes them holds the
  // file the name leads to, and any copy that joins later sees it.
  if (CopiesOnAnotherLockFile()) return kSharedLockReplaced;
  if (!NameLeadsToHeldFile()) return kJoinAgain;
  return 0;
}

}  // namespace

int SharedJoin(std::string_view lock_file, int wait_ms) {
  Shared& s = S();
  if (Joined()) return 0;
  // A forked child shares its parent's open files (and so their locks): it
  // lets go of them and opens the files itself.
  for (int attempt = 0;; ++attempt) {
    Reset(s);
    s.path = std::string(lock_file);
    s.pid = ::getpid();
    const int rc = JoinOnce(s, wait_ms);
    if (rc == 0) break;
    if (rc == kJoinAgain && attempt < 5) continue;
    Reset(s);
    if (rc == kJoinAgain) return kSharedLockReplaced;
    // A read-only lock file or a file system without locks: the copy may
    // only read.
    s.read_only = rc != kSharedAloneElsewhere && rc != kSharedLockReplaced;
    return rc;
  }
  s.seen = ReadState().counter;
  (void)SharedReadBegin();
  return s.read_only ? kSharedReadOnly : 0;
}

void SharedLeave() {
  Shared& s = S();
  Reset(s);  // the locks go with the files
}

bool SharedJoined() { return Joined(); }

bool SharedTryAlone() {
  Shared& s = S();
  if (s.read_only) return false;
  if (!Joined()) return true;
  if (s.alone) return true;
  if (Replaced() || Lock(kPresenceByte, F_WRLCK, false) != 0) return false;
  // Copies still holding a lock file deleted since: not alone, whatever
  // this file says.
  if (CopiesOnAnotherLockFile() || Replaced()) {
    (void)Lock(kPresenceByte, F_RDLCK, false);
    return false;
  }
  // The view and the shared state brought up to date once (a save a killed
  // copy left written); from here on no other copy writes, and a writer's
  // turn takes no lock.
  if (s.write_depth == 0 && SharedWriteBegin() == 0) SharedWriteEnd();
  s.alone = true;
  ++s.alone_turns;
  return true;
}

void SharedEndAlone() {
  Shared& s = S();
  if (!Joined() || !s.alone) return;
  // Copies that start from now on read the files afresh; the counter moves
  // all the same, for anything that kept a view.
  if (SharedWriteBegin() == 0) {
    s.state.counter = ++s.seen;
    WriteState(s.state);
    SharedWriteEnd();
  }
  (void)Lock(kPresenceByte, F_RDLCK, false);
  s.alone = false;
}

bool SharedAlone() { return !Joined() || S().alone; }

std::uint64_t SharedAloneTurn() { return S().alone_turns; }

int SharedWriteBegin() {
  Shared& s = S();
  if (s.read_only) return kSharedReadOnly;
  if (!Joined()) return 0;
  if (s.write_depth > 0 || s.alone) {
    ++s.write_depth;
    return 0;
  }
  if (Replaced()) return kSharedLockReplaced;
  ++s.write_depth;
  s.locked_turn = true;
  s.was_reading = s.reading;
  if (s.reading) {
    Unlock(kGateByte);
    s.reading = false;
  }
  if (int rc = LockWaiting(kWriterByte, F_WRLCK, SharedWaitKind::kSave); rc != 0) {
    s.write_depth = 0;
    s.locked_turn = false;
    if (s.was_reading) (void)SharedReadBegin();
    return rc;
  }
  // The name checked again under the writer lock: a copy that holds a
  // file deleted since writes nothing more.
  if (Replaced()) {
    SharedWriteEnd();
    return kSharedLockReplaced;
  }
  s.state = ReadState();
  CatchUp(s.state);
  // A copy killed while it wrote a save in place, or after the save was
  // committed but before it was written: the save is written again (or for
  // the first time) from the log before anything is read or written.
  const std::uint64_t counter = s.state.counter;
  if (s.hooks.roll_forward) {
    if (int rc = s.hooks.roll_forward(); rc != 0) {
      SharedWriteEnd();
      return rc;
    }
  }
  if (s.state.applying) {
    // Nothing was left to write (the copy had written all of it before it
    // stopped): the mark goes.
    if (int rc = SharedApplyBegin(); rc != 0) {
      SharedWriteEnd();
      return rc;
    }
    SharedApplyEnd();
  }
  // The files changed under the view (the killed copy's writes, and the
  // save written again): it is brought up to date.
  if (s.state.counter != counter) {
    ++s.refreshes;
    if (s.hooks.refresh) s.hooks.refresh();
  }
  return 0;
}

void SharedWriteEnd() {
  Shared& s = S();
  if (!Joined() || s.write_depth == 0) return;
  if (--s.write_depth > 0) return;
  if (s.gate_exclusive) SharedApplyAbandon();
  if (!s.locked_turn) return;
  s.locked_turn = false;
  Unlock(kWriterByte);
  if (s.was_reading) {
    s.was_reading = false;
    (void)SharedReadBegin();
  }
}

bool SharedWriting() { return Joined() && S().write_depth > 0; }

SharedLogState SharedLog() { return S().state.log; }

void SetSharedLog(const SharedLogState& state) {
  Shared& s = S();
  s.state.log = state;
  if (Joined() && s.write_depth > 0) WriteState(s.state);
}

int SharedApplyBegin() {
  Shared& s = S();
  if (!Joined() || s.gate_exclusive) return 0;
  if (!s.alone) {
    // The save is committed: the wait is given up only to end the program
    // (the save is then written from the log by the next copy).
    if (int rc = LockWaiting(kGateByte, F_WRLCK, SharedWaitKind::kCommitted); rc != 0) return rc;
  }
  s.gate_exclusive = true;
  s.state.applying = true;
  WriteState(s.state);
  return 0;
}

void SharedApplyEnd() {
  Shared& s = S();
  if (!Joined() || !s.gate_exclusive) return;
  s.state.applying = false;
  s.state.counter = ++s.seen;
  WriteState(s.state);
  if (!s.alone) Unlock(kGateByte);
  s.gate_exclusive = false;
}

void SharedApplyAbandon() {
  Shared& s = S();
  if (!Joined() || !s.gate_exclusive) return;
  if (!s.alone) Unlock(kGateByte);
  s.gate_exclusive = false;
}

int SharedReadBegin() {
  Shared& s = S();
  if (!Joined() || s.reading || s.write_depth > 0) return 0;
  if (int rc = LockWaiting(kGateByte, F_RDLCK, SharedWaitKind::kRead); rc != 0) return rc;
  s.reading = true;
  (void)Replaced();
  State st = ReadState();
  if (st.applying && !s.recovering) {
    // The copy that was writing a save in place is gone (it would hold the
    // gate): the save is written in full before anything is read. When it
    // cannot be (a failing disk), the attempt is not repeated from the
    // turn's end, and the failure is the caller's to tell.
    s.recovering = true;
    const int rc = SharedWriteBegin();
    if (rc == 0) SharedWriteEnd();
    s.recovering = false;
    return rc;
  }
  CatchUp(st);
  return 0;
}

void SharedReadEnd() {
  Shared& s = S();
  if (!Joined() || !s.reading || s.write_depth > 0) return;
  Unlock(kGateByte);
  s.reading = false;
}

bool SharedReadOnly() { return S().read_only; }

void SharedSetWait(SharedWaitFunction wait) { S().wait = std::move(wait); }

bool SharedLockReplaced() { return Joined() && S().replaced; }

void SharedSetHooks(SharedHooks hooks) { S().hooks = std::move(hooks); }

std::uint64_t SharedRefreshes() { return S().refreshes; }

}  // namespace kelvo::db
