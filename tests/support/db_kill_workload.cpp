/*
 * Crash test for the dBase record layer. Prepare creates an empty table K.DBF with two indexes.
 * Each Round forks a child that makes random appends, updates and deletes as logged saves, kills
 * it after the given delay, repairs the files as start-up does, and checks them against what the
 * child acknowledged. The child reports every operation over a pipe twice: 'I' before it starts
 * and 'A' after DbEndOperation returns. The parent therefore knows each completed change and the
 * one in flight at the kill. The files and the round counter carry over from one round to the
 * next.
 */
#include "support/db_kill_workload.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "datastore/db/dbase.h"
#include "support/dbase_reference.h"

namespace kelvo::test {
namespace {

// ID C8 (unique index K0), NAME C20 (index K1: NAME+ID), QTY N8.
constexpr std::size_t kRecordLength = 1 + 8 + 20 + 8;
// When the repaired table holds more than this many records at the end of a round, Prepare is run
// again on the directory.
constexpr std::uint32_t kFreshAbove = 4000;  // records before the files start over

std::string Path(const std::string& dir, const char* name) { return dir + "/" + name; }

// Keys as the record layer builds them: upper case.
std::string KeyOf(int slot, const std::string& record) {
  // Slot 0 is the 8-byte ID after the one-byte deletion flag; slot 1 is the 20-byte NAME at offset
  // 9 followed by the ID. That gives keys of 8 and 28 bytes, the lengths Prepare gives the two
  // indexes.
  std::string key = slot == 0 ? record.substr(1, 8) : record.substr(9, 20) + record.substr(1, 8);
  for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
  return key;
}

// Field lists used for the agreement check and the rebuild in Round: index 0 on field 1 (ID),
// index 1 on fields 2 then 1 (NAME then ID).
const DbKeyFields kKeys[2] = {{{1}, true}, {{2, 1}, true}};

// What the child reports: 'I' before an operation (the record it will
// touch, 0 for an append), 'A' once it completed.
struct Message {
  // The struct goes raw through the pipe, so the parent reads it back byte for byte into the same
  // layout; kind is 'I' or 'A' and op is 'a', 'u' or 'd'.
  char kind;
  char op;
  std::uint32_t number;
  char record[kRecordLength];
};

// A short write counts as a failure, and the caller then exits the child with its own code.
bool WriteAll(int fd, const void* data, std::size_t n) { return ::write(fd, data, n) == ssize_t(n); }

// Loops until it is killed. Every failure ends it through _exit with a code from 2 to 9, which
// Round reports as the workload ending by itself.
[[noreturn]] void RunWorkload(const std::string& dir, std::uint32_t seed, int report) {
  int table = 0, index[2] = {};
  if (DbOpen(table, Path(dir, "K.DBF"), kDbReadWrite) != 0) ::_exit(2);
  for (int i = 0; i < 2; ++i) {
    int length = 0;
    if (DbIndexOpen(index[i], Path(dir, i == 0 ? "K0.NDX" : "K1.NDX"), kDbReadWrite, false, "", length,
                    kDbIndexOpenExisting) != 0)
      ::_exit(3);
  }
  // The live list is rebuilt from the file, skipping records whose first byte is '*', so updates
  // and deletes pick real record numbers left by earlier rounds.
  double count = 0;
  DbRecordCount(table, count);
  std::vector<std::pair<double, std::string>> live;
  std::string record;
  for (double n = 1; n <= count; ++n) {
    if (DbReadRecord(table, n, record) != 0) ::_exit(4);
    if (record[0] != '*') live.emplace_back(n, record);
  }
  std::set<std::string> ids;  // unique among the live records
  for (const auto& entry : live) ids.insert(entry.second.substr(1, 8));
  std::mt19937 rng(seed);
  for (;;) {
    // Values 0-4 of the draw append, 5-7 update and 8-9 delete; with no live record the choice is
    // always an append.
    int pick = int(rng() % 10);
    char op = live.empty() || pick < 5 ? 'a' : pick < 8 ? 'u' : 'd';
    std::size_t which = live.empty() ? 0 : rng() % live.size();
    char text[64];
    char id[16];
    // New IDs are drawn as 8 hex digits until one is unused, so unique index 0 never gets a
    // duplicate key.
    do {
      std::snprintf(id, sizeof id, "%08X", unsigned(rng()));
    } while (ids.count(id) != 0);
    // Lays out the 37-byte record: a blank deletion flag, the 8-character ID, NAME padded to 20
    // and QTY right-aligned in 8; fresh keeps only those 37 bytes.
    std::snprintf(text, sizeof text, " %s%-20s%8u", id, ("name " + std::to_string(rng() % 500)).c_str(),
                  unsigned(rng() % 100000));
    std::string fresh(text, kRecordLength);
    // An append reports number 0 because its record number is not known yet. A delete reports the
    // old record with '*' in its first byte, which is what the table will then hold.
    Message m{'I', op, op == 'a' ? 0u : std::uint32_t(live[which].first), {}};
    std::memcpy(m.record, op == 'd' ? live[which].second.data() : fresh.data(), kRecordLength);
    if (op == 'd') m.record[0] = '*';
    if (!WriteAll(report, &m, sizeof m)) ::_exit(5);
    // Each operation is a save through the save log, as a user's is.
    if (DbBeginLoggedSave(Path(dir, "K.LOG")) != 0) ::_exit(9);
    DbBeginOperation();
    int rc = 0;
    double number = m.number;
    // With number 0, DbWriteRecord appends and sets number to the new record, and the keys and the
    // 'A' message use it.
    if (op == 'a') {
      rc = DbWriteRecord(table, number, fresh);
      for (int i = 0; i < 2 && rc == 0; ++i) rc = DbKeyAdd(index[i], KeyOf(i, fresh), number);
    } else if (op == 'u') {
      const std::string& old = live[which].second;
      // For each index the old key is removed before the new one is added; the record itself is
      // overwritten only after both indexes are done.
      for (int i = 0; i < 2 && rc == 0; ++i) {
        rc = DbKeyDelete(index[i], KeyOf(i, old), number);
        if (rc == 0) rc = DbKeyAdd(index[i], KeyOf(i, fresh), number);
      }
      if (rc == 0) rc = DbWriteRecord(table, number, fresh);
    } else {
      const std::string& old = live[which].second;
      // A delete writes the '*'-flagged copy over the record, then drops its key from both
      // indexes.
      rc = DbWriteRecord(table, number, std::string(m.record, kRecordLength));
      for (int i = 0; i < 2 && rc == 0; ++i) rc = DbKeyDelete(index[i], KeyOf(i, old), number);
    }
    if (rc != 0) {
      DbAbortOperation();
      ::_exit(6);
    }
    if (DbEndOperation() != 0) ::_exit(7);
    // The ID set and live list change only after DbEndOperation succeeded, so they match what the
    // acknowledgement below reports.
    if (op != 'a') ids.erase(live[which].second.substr(1, 8));
    if (op != 'd') ids.insert(fresh.substr(1, 8));
    if (op == 'a')
      live.emplace_back(number, fresh);
    else if (op == 'u')
      live[which].second = fresh;
    else
      live.erase(live.begin() + std::ptrdiff_t(which));
    // The 'A' message reuses the 'I' message with the final record number, which for an append is
    // now known.
    m.kind = 'A';
    m.number = std::uint32_t(number);
    if (!WriteAll(report, &m, sizeof m)) ::_exit(8);
  }
}

}  // namespace

KillCampaign::KillCampaign(std::string directory, std::uint32_t seed) : dir_(std::move(directory)), seed_(seed) {}

void KillCampaign::Prepare() {
  int h = 0;
  DbCreate(h, Path(dir_, "K.DBF"), kDbReadWrite);
  DbDefineField(h, "ID", "C", 8, 0);
  DbDefineField(h, "NAME", "C", 20, 0);
  DbDefineField(h, "QTY", "N", 8, 0);
  DbEndDefinition(h);
  DbClose(h);
  for (int i = 0; i < 2; ++i) {
    int length = i == 0 ? 8 : 28;
    DbIndexOpen(h, Path(dir_, i == 0 ? "K0.NDX" : "K1.NDX"), kDbReadWrite, i == 0, "K", length, kDbIndexCreate);
    DbIndexClose(h);
  }
}

KillRound KillCampaign::Round(std::uint32_t kill_after_us) {
  KillRound result;
  ++round_;
  // The table as the round begins: the acknowledged operations apply to it.
  RefTable before = ReadReferenceTable(Path(dir_, "K.DBF"));
  // The comma expression sets the failure text and returns result in one statement; the same form
  // is used for every early failure below.
  if (!before.error.empty()) return result.failure = "table before the round: " + before.error, result;
  int fds[2];
  if (::pipe(fds) != 0) return result.failure = "pipe", result;
  pid_t child = ::fork();
  if (child < 0) return result.failure = "fork", result;
  // In the child RunWorkload never returns, so only the parent goes on past this block.
  if (child == 0) {
    ::close(fds[0]);
    RunWorkload(dir_, seed_ * 7919 + round_, fds[1]);
  }
  ::close(fds[1]);
  ::usleep(kill_after_us);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Anything but death by SIGKILL means the child exited with one of RunWorkload's failure codes
  // before the delay ran out.
  if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
    ::close(fds[0]);
    return result.failure = "workload ended by itself, status " + std::to_string(status), result;
  }

  std::vector<Message> messages;
  Message m{};
  std::size_t got = 0;
  char* p = reinterpret_cast<char*>(&m);
  // The child is dead and both copies of the write end are closed, so read ends at end-of-file. A
  // trailing partial message, cut off by the kill, stays in got and is dropped.
  for (;;) {
    ssize_t n = ::read(fds[0], p + got, sizeof m - got);
    if (n <= 0) break;
    got += std::size_t(n);
    if (got == sizeof m) {
      messages.push_back(m);
      got = 0;
    }
  }
  ::close(fds[0]);

  // Repair as the start-up does: the saves in the log written, a torn count
  // cut to whole records by a writable open, indexes that disagree built
  // anew.
  DbLogReplay replay;
  DbLogDataFiles({"K.DBF", "K0.NDX", "K1.NDX"});
  if (DbReplayLog(Path(dir_, "K.LOG"), replay) != 0) return result.failure = "the log could not be replayed", result;
  result.replayed = replay.saves > 0;
  int table = 0;
  if (DbOpen(table, Path(dir_, "K.DBF"), kDbReadWrite) != 0) return result.failure = "table does not open", result;
  for (int i = 0; i < 2; ++i) {
    std::string name = Path(dir_, i == 0 ? "K0.NDX" : "K1.NDX");
    int index = 0, length = 0;
    bool agrees = false;
    // An index that does not open, or whose agreement check fails, counts as disagreeing and is
    // created anew and rebuilt from the table.
    if (DbIndexOpen(index, name, kDbReadOnly, false, "", length, kDbIndexOpenExisting) == 0) {
      if (DbIndexAgrees(table, index, kKeys[i], true, agrees) != 0) agrees = false;
      DbIndexClose(index);
    }
    if (agrees) continue;
    result.repaired = true;
    length = i == 0 ? 8 : 28;
    if (DbIndexOpen(index, name, kDbReadWrite, i == 0, "K", length, kDbIndexCreate) != 0 ||
        DbReindex(table, {index}, {kKeys[i]}, true) != 0 || DbIndexClose(index) != 0) {
      DbClose(table);
      return result.failure = "index " + std::to_string(i) + " could not be rebuilt", result;
    }
  }
  DbClose(table);

  // Every acknowledged operation is in the table; the one in flight may or
  // may not be.
  RefTable t = ReadReferenceTable(Path(dir_, "K.DBF"));
  if (!t.error.empty()) return result.failure = "table: " + t.error, result;
  // Starts from the records before the round and applies each acknowledged change at its record
  // number. For example, with 3 records before the round, an acknowledged append at 4 grows the
  // list to 4 entries.
  std::vector<std::string> expected(before.records);
  const Message* in_flight = nullptr;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const Message& msg = messages[i];
    // An 'I' with no 'A' after it is the operation cut off by the kill; each 'A' clears it again.
    if (msg.kind == 'I') {
      in_flight = &msg;
      continue;
    }
    ++result.acknowledged;
    in_flight = nullptr;
    std::string text(msg.record, kRecordLength);
    if (msg.number == 0) continue;
    if (msg.number > expected.size()) expected.resize(msg.number);
    expected[msg.number - 1] = text;
  }
  // Acknowledged records beyond the end of the repaired table count as lost.
  if (t.records.size() < expected.size()) {
    result.lost += expected.size() - t.records.size();
  }
  for (std::size_t n = 0; n < expected.size() && n < t.records.size(); ++n) {
    if (t.records[n] == expected[n]) continue;
    // A record that differs from the expected one is accepted only when it equals the in-flight
    // record at the same number, i.e. that update or delete did reach the table.
    if (in_flight != nullptr && in_flight->number == n + 1 &&
        t.records[n] == std::string(in_flight->record, kRecordLength))
      continue;
    ++result.lost;
  }
  // At most one extra record is allowed, and only when the in-flight operation was an append.
  std::size_t extra = t.records.size() > expected.size() ? t.records.size() - expected.size() : 0;
  if (extra > 1 || (extra == 1 && (in_flight == nullptr || in_flight->op != 'a'))) {
    result.failure = "records appeared that nothing acknowledged";
  }
  if (result.lost != 0 && result.failure.empty()) result.failure = "acknowledged records lost";

  // Every index agrees with the table, read independently.
  for (int i = 0; i < 2 && result.failure.empty(); ++i) {
    RefIndex x = ReadReferenceIndex(Path(dir_, i == 0 ? "K0.NDX" : "K1.NDX"));
    if (!x.error.empty()) {
      result.failure = "index " + std::to_string(i) + ": " + x.error;
      break;
    }
    std::vector<std::pair<std::string, std::uint32_t>> keys;
    // Expected index entries are the keys of the records not flagged '*', each with its 1-based
    // record number, sorted to compare with the independent reader's entries.
    for (std::size_t n = 0; n < t.records.size(); ++n) {
      if (t.records[n][0] == '*') continue;
      std::string key = KeyOf(i, t.records[n]);
      for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
      keys.emplace_back(key, std::uint32_t(n + 1));
    }
    std::sort(keys.begin(), keys.end());
    if (keys != x.entries) result.failure = "index " + std::to_string(i) + " disagrees after the repair";
  }
  // Prepare runs only after the checks, so the next round starts from a fresh table rather than
  // one over kFreshAbove records.
  if (t.records.size() > kFreshAbove) Prepare();
  return result;
}

}  // namespace kelvo::test
