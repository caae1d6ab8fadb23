#include "datastore/data_recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "datastore/archive_move.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"
#include "datastore/reindex.h"
#include "datastore/set_aside.h"

namespace kelvo {
namespace {

bool Exists(const std::string& name) {
  int saved = ErrorCode();
  bool exists = ::access(name.c_str(), F_OK) == 0;
  SetError(saved);
  return exists;
}

// Renames over the target; the error cell is left alone.
int Replace(const std::string& from, const std::string& to) { return DbReplaceFile(from, to); }

std::vector<std::string> IndexNames(int table) {
  std::vector<std::string> names;
  for (int index = 1; index <= IndexCount(table); ++index) names.push_back(IndexFileName(table, index));
  return names;
}

bool IsEntryTable(int table) {
  return std::find(kEntryTables.begin(), kEntryTables.end(), table) != kEntryTables.end();
}

// Tables whose header does not agree with the file: a count below the
// complete records present, or above them (a torn tail), is set right on
// opening, and the table's indexes are then rebuilt; a header that does not
// describe the file at all is refused, its bytes left alone.
void CheckTableHeaders(std::vector<std::string>& lines, std::vector<int>& rebuild, bool& refused) {
  for (int table = 1; table <= kTableCount; ++table) {
    const std::string name = TableFileName(table);
    if (!Exists(name)) continue;
    int handle = 0;
    int code = DbOpen(handle, name, kDbReadOnly);
    long dropped = 0, recovered = 0;
    if (code == 0) {
      DbOpenRepairs(handle, dropped, recovered);
      DbClose(handle);
    }
    if (code == dberr::kNotDbase) {
      lines.push_back(name +
                      " cannot be read: its header does not describe the file. It was left as it is; "
                      "restore it from a backup.");
      refused = true;
      continue;
    }
    if (code != 0 || (dropped == 0 && recovered == 0)) continue;
    // Opened for writing, the table's header is set right in the file.
    if (DbOpen(handle, name, kDbReadWrite) != 0) continue;
    DbClose(handle);
    DbSyncFileByName(name);
    if (std::find(rebuild.begin(), rebuild.end(), table) == rebuild.end()) rebuild.push_back(table);
    if (recovered > 0) {
      lines.push_back(name + ": its header counted " + std::to_string(recovered) + " record" +
                      (recovered == 1 ? "" : "s") +
                      " fewer than the file holds; they were kept and its indexes rebuilt.");
    } else {
      lines.push_back(name + ": its header counted " + std::to_string(dropped) + " record" + (dropped == 1 ? "" : "s") +
                      " more than the file holds whole; the count was set right (a torn last record dropped) and "
                      "its indexes rebuilt.");
    }
  }
}

// Whether two key expressions name the same fields (letter case and
// blanks aside).
bool SameExpression(const std::string& a, const std::string& b) {
  auto plain = [](const std::string& text) {
    std::string out;
    for (char c : text) {
      if (c != ' ') out.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    }
    return out;
  };
  return plain(a) == plain(b);
}

// Every index file of the table checked, as at every start: a header that
// opens with sound fields, the key the catalogue gives it (length, unique
// flag, expression), and a tree that walks whole within the file's blocks
// with every leaf at one depth. From the same walk, against its table: one
// entry per live record, none past the record count, and a sample of
// entries holding their records' keys. The names of damaged indexes go to
// damaged, those of another table or of another state of this one (a
// table restored without its indexes) to foreign.
void CheckIndexTrees(int table, std::vector<std::string>& damaged, std::vector<std::string>& foreign) {
  int table_handle = 0;
  if (DbOpen(table_handle, TableFileName(table), kDbReadOnly) != 0) return;
  double count = 0;
  DbRecordCount(table_handle, count);
  std::uint64_t live = 0;
  const bool live_known = DbLiveRecordCount(table_handle, live) == 0;
  // About this many entries of each index are compared with their records.
  constexpr std::uint64_t kSamples = 64;
  const std::uint64_t sample_every = std::max<std::uint64_t>(1, std::uint64_t(count) / kSamples);
  for (int index = 1; index <= IndexCount(table); ++index) {
    const IndexState& state = IndexAt(table, index);
    if (!Exists(state.file_name)) continue;  // opening the table creates it
    int handle = 0, key_length = 0;
    bool sound = DbIndexOpen(handle, state.file_name, kDbReadOnly, false, {}, key_length, kDbIndexOpenExisting) == 0;
    bool belongs = true;
    if (sound) {
      bool unique = false;
      std::string expression, expected_expression;
      DbIndexInfo(handle, key_length, unique, expression);
      int expected_length = 0;
      if (KeyExpression(table_handle, state.key_fields, expected_expression, expected_length) != 0) expected_length = 0;
      DbIndexShape shape;
      sound = unique == state.unique && key_length == expected_length && DbIndexCheck(handle, shape, sample_every) == 0;
      if (sound) {
        belongs = SameExpression(expression, expected_expression) && (!live_known || shape.entries == live) &&
                  shape.highest_record <= count;
        std::string record;
        for (const auto& [key, number] : shape.samples) {
          if (!belongs) break;
          int code = 0;
          std::string expected;
          if (DbReadRecord(table_handle, number, record) == 0 && !record.empty() && record[0] != '*')
            expected = KeyFromFields(table_handle, state.key_fields, record, code);
          expected.resize(std::size_t(key_length), ' ');
          belongs = code == 0 && !record.empty() && record[0] != '*' && expected == key;
        }
      }
      DbIndexClose(handle);
    }
    if (!sound)
      damaged.push_back(state.file_name);
    else if (!belongs)
      foreign.push_back(state.file_name);
  }
  DbClose(table_handle);
}

int g_log_left = 0;  // the code with which the last start left saves in the log unwritten

// Why the saves in the log could not be written, and what the user can do.
std::string LogNotWrittenText(const DbLogReplay& replay, int code) {
  const std::string log = kSaveLogFileName;
  const std::string file = replay.file.empty() ? log : replay.file;
  std::string cause, remedy;
  switch (replay.error_number) {
    case EACCES:
    case EPERM:
      cause = "this user may not write " + file;
      remedy = "Give this user the right to write " + file + " (or start KELVO as a user who has it)";
      break;
    case EISDIR:
      cause = file + " is a directory, not a data file";
      remedy = "Move that directory out of the way";
      break;
    case EROFS:
      cause = "the data directory is read-only";
      remedy = "Make the data directory writable (a mount for reading and writing)";
      break;
    case ENOSPC:
    case EDQUOT:
      cause = "the disk is full";
      remedy = "Make room on the disk";
      break;
    default:
      cause =
          replay.error_number != 0 ? std::string(std::strerror(replay.error_number)) : "error " + std::to_string(code);
      remedy = "Put right what stops " + file + " from being written";
      break;
  }
  return "Saves kept in " + log + " could not be written to " + (file == log ? std::string("the files") : file) + ": " +
         cause + ". " + remedy + ", then start KELVO again; until then it does not start, and " + log +
         " keeps the saves (do not delete it).";
}

// A name read from a file, as the console can show it.
std::string Shown(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return name;
}

std::string LogSetAsideText(const DbLogReplay& replay) {
  const std::string log = kSaveLogFileName;
  if (replay.outcome == DbLogReplay::kRefusedName) {
    return log + " names \"" + Shown(replay.file) + "\", which is not one of KELVO's data files in this directory: " +
           "nothing was written from it. It was set aside as " + replay.kept_as + ".";
  }
  return "Saves in " + log + " could not be read (the file is damaged, or the last run stopped while writing it): " +
         "nothing was written from it, and the last saves may be missing. It was kept as " + replay.kept_as +
         " for recovery.";
}

}  // namespace

int SavesLeftInLog() { return g_log_left; }

std::string TemporaryFileName(std::string_view name) {
  std::string temp(name);
  if (!temp.empty()) temp.back() = '$';
  return temp;
}

int RecoverUtilityFiles(int table, std::vector<std::string>& lines, bool& rebuild) {
  rebuild = false;
  if (!IsEntryTable(table)) return 0;
  const std::string name = TableFileName(table);
  const std::string old_name = OldFileName(name);
  const std::string temp = TemporaryFileName(name);
  const std::vector<std::string> indexes = IndexNames(table);
  bool old_indexes = false;  // index files set aside as ".OLD" by an earlier version
  for (const std::string& index : indexes) old_indexes = old_indexes || Exists(OldFileName(index));
  auto remove_temporaries = [&] {
    bool any = Exists(temp);
    RemoveIfPresent(temp);
    for (const std::string& index : indexes) {
      any = any || Exists(TemporaryFileName(index));
      RemoveIfPresent(TemporaryFileName(index));
    }
    return any;
  };
  int code = 0;
  auto note = [&code](int rc) {
    if (rc != 0 && code == 0) code = rc;
  };

  if (Exists(old_name) && old_indexes) {
    // A compress that set the whole table aside and was cut short: the
    // ".OLD" files are the complete table from before it.
    note(Replace(old_name, name));
    for (const std::string& index : indexes) {
      if (Exists(OldFileName(index))) note(Replace(OldFileName(index), index));
    }
    remove_temporaries();
    rebuild = true;
    lines.push_back("Compression of " + name + " was interrupted: the files from before it were put back.");
  } else if (old_indexes) {
    // A reindex cut short: the table was never changed; its indexes are
    // built anew from it.
    for (const std::string& index : indexes) RemoveIfPresent(OldFileName(index));
    remove_temporaries();
    rebuild = true;
    lines.push_back("Reindexing of " + name + " was interrupted: its indexes are built anew.");
  } else if (Exists(old_name)) {
    if (Exists(temp) || Exists(name)) {
      // Past the point where the new files were complete and durable:
      // finish putting them in place.
      for (const std::string& index : indexes) {
        if (Exists(TemporaryFileName(index))) note(Replace(TemporaryFileName(index), index));
      }
      if (Exists(temp)) note(Replace(temp, name));
      if (code == 0) RemoveIfPresent(old_name);
      lines.push_back("Compression of " + name + " was interrupted at its end and has been completed.");
    } else {
      // Only the old table is left: it comes back.
      note(Replace(old_name, name));
      remove_temporaries();
      rebuild = true;
      lines.push_back("Compression of " + name + " was interrupted: the table from before it was put back.");
    }
  } else if (remove_temporaries()) {
    lines.push_back("An interrupted compress or reindex of " + name +
                    " left unfinished files; they were removed and the table is as before.");
  }
  return code;
}

int TableAgreesWithIndexes(int table, bool& agrees) {
  agrees = true;
  const std::string name = TableFileName(table);
  if (!Exists(name)) return 0;
  int handle = 0;
  if (int code = DbOpen(handle, name, kDbReadOnly)) return code;
  int code = 0;
  for (int index = 1; index <= IndexCount(table) && agrees && code == 0; ++index) {
    const IndexState& state = IndexAt(table, index);
    if (!Exists(state.file_name)) continue;
    int index_handle = 0, key_length = 0;
    if (DbIndexOpen(index_handle, state.file_name, kDbReadOnly, false, {}, key_length, kDbIndexOpenExisting) != 0) {
      agrees = false;  // a damaged header
      continue;
    }
    bool unique = false;
    std::string expression;
    DbIndexInfo(index_handle, key_length, unique, expression);
    if (unique != state.unique) agrees = false;
    bool same = false;
    if (agrees) code = DbIndexAgrees(handle, index_handle, DbKeyFields{state.key_fields, true}, true, same);
    if (!same) agrees = false;
    DbIndexClose(index_handle);
  }
  DbClose(handle);
  return code;
}

std::string SharedKeysText(int table, int index) {
  const IndexState& state = IndexAt(table, index);
  int handle = 0;
  if (DbOpen(handle, TableFileName(table), kDbReadOnly) != 0) return {};
  double count = 0;
  DbRecordCount(handle, count);
  std::map<std::string, double> first;
  std::string text, record;
  for (double n = 1; n <= count && text.empty(); ++n) {
    if (DbReadRecord(handle, n, record) != 0) break;
    if (record.empty() || record[0] == '*') continue;
    int code = 0;
    std::string key = KeyFromFields(handle, state.key_fields, record, code);
    if (code != 0) break;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    auto [at, added] = first.emplace(key, n);
    if (!added) {
      text = TableFileName(table) + ": records " + std::to_string(int(at->second)) + " and " + std::to_string(int(n)) +
             " share the key \"" + key + "\" (" + state.file_name +
             ", keys differing only in letter case count as one)";
    }
  }
  DbClose(handle);
  return text;
}

std::vector<std::string> RecoverDataFiles() {
  std::vector<std::string> lines;
  int saved = ErrorCode();
  // Saves the last run committed to the save log but may not have written
  // to the files in full: written now, before anything reads the files.
  g_log_left = 0;
  DbLogReplay replay;
  const int replayed = DbReplayLog(kSaveLogFileName, replay);
  if (replay.outcome == DbLogReplay::kStopped) {
    SetError(saved);
    return lines;
  }
  if (replayed != 0 || replay.outcome == DbLogReplay::kNotWritten) {
    g_log_left = replayed != 0 ? replayed : dberr::kBadArgument;
    lines.push_back(LogNotWrittenText(replay, replayed));
    // Nothing else is done: the files are behind the saves in the log.
    SetError(saved);
    return lines;
  }
  if (!replay.kept_as.empty()) lines.push_back(LogSetAsideText(replay));
  if (replay.saves > 0) {
    const int saves = replay.saves;
    lines.push_back("The last run stopped before " +
                    std::string(saves == 1 ? "its last save was" : "its last saves were") + " in the files; " +
                    std::to_string(saves) + (saves == 1 ? " save was" : " saves were") + " written from the save log.");
  }
  // A save an older version cut short leaves its journal: every file it
  // had begun to change goes back to what it held before the save.
  bool undone = false;
  if (int code = DbPlayBackJournal(kJournalFileName, undone); code != 0) {
    lines.push_back("An unfinished save could not be undone (error " + std::to_string(code) + "); " + kJournalFileName +
                    " is kept for the next start.");
  } else if (undone) {
    lines.push_back("The last run stopped in the middle of a save; that save was undone.");
  }
  std::vector<int> rebuild;
  for (int table : kEntryTables) {
    bool again = false;
    RecoverUtilityFiles(table, lines, again);
    if (again) rebuild.push_back(table);
  }
  bool refused = false;
  CheckTableHeaders(lines, rebuild, refused);
  for (int table = 1; table <= kTableCount; ++table) {
    if (!Exists(TableFileName(table)) || std::find(rebuild.begin(), rebuild.end(), table) != rebuild.end()) continue;
    if (DbStopRequested()) break;
    std::vector<std::string> damaged, foreign;
    CheckIndexTrees(table, damaged, foreign);
    if (damaged.empty() && foreign.empty()) continue;
    rebuild.push_back(table);
    auto names = [](const std::vector<std::string>& files) {
      std::string text;
      for (const std::string& name : files) text += (text.empty() ? "" : ", ") + name;
      return text;
    };
    if (!damaged.empty()) {
      lines.push_back(names(damaged) + (damaged.size() == 1 ? " was" : " were") + " damaged; rebuilt from " +
                      TableFileName(table) + ".");
    }
    if (!foreign.empty()) {
      lines.push_back(names(foreign) + (foreign.size() == 1 ? " does" : " do") + " not match " + TableFileName(table) +
                      " (an index of an older or newer copy of it, or of another table); " + "rebuilt from " +
                      TableFileName(table) + ".");
    }
  }
  const bool unclean = Exists(kRunMarkerFileName);
  if (unclean) {
    // The last run did not end cleanly.
    for (int table = 1; table <= kTableCount && !DbStopRequested(); ++table) {
      if (std::find(rebuild.begin(), rebuild.end(), table) != rebuild.end()) continue;
      bool agrees = true;
      if (TableAgreesWithIndexes(table, agrees) == 0 && !agrees) rebuild.push_back(table);
    }
  }
  // Asked to end meanwhile: nothing is repaired now (the next start checks
  // again), and no marker is set for a run that does not take place.
  if (DbStopRequested()) {
    SetError(saved);
    return lines;
  }
  std::string repaired, failed;
  for (int table : rebuild) {
    if (ReindexTable(table) == 0) {
      repaired += (repaired.empty() ? "" : ", ") + TableFileName(table);
      continue;
    }
    failed += (failed.empty() ? "" : ", ") + TableFileName(table);
    for (int index = 1; index <= IndexCount(table); ++index) {
      if (!IndexAt(table, index).unique) continue;
      std::string shared = SharedKeysText(table, index);
      if (!shared.empty()) lines.push_back(shared);
    }
  }
  if (!repaired.empty()) {
    lines.push_back(std::string(unclean ? "The last run ended without closing its files; i" : "I") +
                    "ndexes rebuilt for " + repaired + ".");
  }
  if (!failed.empty()) {
    lines.push_back("The indexes of " + failed + " could not be rebuilt; their old indexes were kept.");
  }
  // An archive or restore cut short is run to its end, with the tables and
  // indexes in order first, so that no record stays in both tables.
  if (failed.empty() && !refused) {
    std::string finished = FinishInterruptedMove();
    if (!finished.empty()) lines.push_back(finished);
  }
  // This run's marker, durable before any record is written.
  int fd = ::open(kRunMarkerFileName, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0) ::close(fd);
  DbSyncFileByName(kRunMarkerFileName);
  SetError(saved);
  return lines;
}

void MarkCleanShutdown() {
  if (DbNeedsCheck()) return;
  ::unlink(kRunMarkerFileName);
}

}  // namespace kelvo
