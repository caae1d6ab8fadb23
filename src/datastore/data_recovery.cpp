#include "datastore/data_recovery.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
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

// Every index file of the table checked on its own, as at every start: a
// header that opens, the key the catalogue gives it, and a tree that walks
// whole within the file's blocks with every leaf at one depth. The names of
// those that fail go to damaged.
void CheckIndexTrees(int table, std::vector<std::string>& damaged) {
  // The key length each index must have: its key fields' widths together.
  std::vector<int> widths;
  int table_handle = 0;
  if (DbOpen(table_handle, TableFileName(table), kDbReadOnly) != 0) return;
  for (int field = 1;; ++field) {
    std::string name, type;
    int width = 0, decimals = 0;
    if (DbFieldInfo(table_handle, field, name, type, width, decimals) != 0) break;
    widths.push_back(width);
  }
  DbClose(table_handle);
  for (int index = 1; index <= IndexCount(table); ++index) {
    const IndexState& state = IndexAt(table, index);
    if (!Exists(state.file_name)) continue;  // opening the table creates it
    int handle = 0, key_length = 0;
    bool sound = DbIndexOpen(handle, state.file_name, kDbReadOnly, false, {}, key_length, kDbIndexOpenExisting) == 0;
    if (sound) {
      bool unique = false;
      std::string expression;
      DbIndexInfo(handle, key_length, unique, expression);
      DbIndexShape shape;
      int expected_length = 0;
      for (int field : state.key_fields)
        expected_length += field >= 1 && field <= int(widths.size()) ? widths[std::size_t(field - 1)] : 0;
      sound = unique == state.unique && key_length == expected_length && DbIndexCheck(handle, shape) == 0;
      DbIndexClose(handle);
    }
    if (!sound) damaged.push_back(state.file_name);
  }
}

}  // namespace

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
  int saves = 0;
  if (int code = DbReplayLog(kSaveLogFileName, saves); code != 0) {
    lines.push_back("Saves kept in " + std::string(kSaveLogFileName) + " could not be written to the files (error " +
                    std::to_string(code) + "); it is kept for the next start.");
  } else if (saves > 0) {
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
    std::vector<std::string> damaged;
    CheckIndexTrees(table, damaged);
    if (damaged.empty()) continue;
    rebuild.push_back(table);
    std::string names;
    for (const std::string& name : damaged) names += (names.empty() ? "" : ", ") + name;
    lines.push_back(names + (damaged.size() == 1 ? " was" : " were") + " damaged; rebuilt from " +
                    TableFileName(table) + ".");
  }
  const bool unclean = Exists(kRunMarkerFileName);
  if (unclean) {
    // The last run did not end cleanly.
    for (int table = 1; table <= kTableCount; ++table) {
      if (std::find(rebuild.begin(), rebuild.end(), table) != rebuild.end()) continue;
      bool agrees = true;
      if (TableAgreesWithIndexes(table, agrees) == 0 && !agrees) rebuild.push_back(table);
    }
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
