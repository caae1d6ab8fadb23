#include "datastore/archive_move.h"

#include <fcntl.h>

#include <algorithm>
#include <unordered_map>

#include "core/error_cell.h"
#include "core/file_services.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/data_recovery.h"
#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"
#include "datastore/record_fields.h"
#include "datastore/record_ops.h"
#include "fields/form_fields.h"

namespace kelvo {

const std::array<ArchivePair, 4> kArchivePairs = {{
    {kAcquisitions, kArchivedAcquisitions, 2, 3},
    {kDisposals, kArchivedDisposals, 2, 3},
    {kJobUsage, kArchivedJobUsage, 2, 11},
    {kPhysicalInventories, kArchivedInventories, 1, 2},
}};

namespace {

std::size_t g_batch_size = 4096;

// The inventory fields the closed test and the newest-count rule read.
constexpr int kInventoryDateField = fields::PHYSINVE::DATE;
constexpr int kInventoryTypeField = fields::PHYSINVE::TYPE;

// Refrigerant types compare as their keys do: upper case, trailing blanks
// ignored.
std::string TypeKey(std::string_view type) { return UpperCase(TrimRight(type)); }

std::string GetField(int table, int field, const std::string& record, int& code) {
  std::string value = RecordField(table, record, field);
  code = ErrorCode();
  return value;
}

// Makes everything the run wrote so far durable. Each record operation is
// in its files when it returns; inside the run's bulk work only this sync
// makes them durable.
int MakeDurable() { return DbSyncChanged(); }

// Finds a live record of the table that holds one of the record's keys in
// a unique index: its record number goes to holder (0 = none). Returns a
// failing code.
int UniqueKeyHolder(int table, std::string_view record, double& holder) {
  holder = 0;
  for (int index = 1; index <= IndexCount(table); ++index) {
    if (!IndexAt(table, index).unique) continue;
    std::string key = BuildKey(table, index, record);
    if (int code = ErrorCode()) return code;
    double found = 0;
    int code = DbIndexMove(IndexHandle(table, index), key, found, kMoveFind);
    if (code == 0) {
      holder = found;
      return 0;
    }
    if (code != dberr::kNoMatch && code != dberr::kIndexEnd) return code;
  }
  return 0;
}

// The same record apart from the deletion mark.
bool SameRecord(std::string_view a, std::string_view b) { return a.size() == b.size() && a.substr(1) == b.substr(1); }

// One batch of a move: the source records (by record number) go to the
// target first, the target is synced, then they leave the source.
class BatchMover {
 public:
  BatchMover(int source, int target, bool restore) : source_(source), target_(target), restore_(restore) {}

  // Moves the given source records. Returns false when the table's run
  // ends (result.end tells why).
  bool Move(const std::vector<double>& records, TableMoveResult& result) {
    std::vector<double> leaving;  // source records whose copy is in the target
    bool go_on = true;
    for (double number : records) {
      std::string record;
      if (int code = DbReadRecord(TableHandle(source_), number, record)) {
        Fail(result, code);
        go_on = false;
        break;
      }
      if (record.empty() || record[0] == '*') continue;
      double holder = 0;
      if (int code = UniqueKeyHolder(target_, record, holder)) {
        Fail(result, code);
        go_on = false;
        break;
      }
      if (holder != 0) {
        std::string present;
        if (int code = DbReadRecord(TableHandle(target_), holder, present)) {
          Fail(result, code);
          go_on = false;
          break;
        }
        if (SameRecord(present, record)) {
          // Left by an interrupted move: the target already has it.
          leaving.push_back(number);
          continue;
        }
        if (restore_) {
          // A different live record holds the key: the archived record
          // stays where it is rather than being lost.
          ++result.kept;
          continue;
        }
        result.end = MoveEnd::kDuplicate;
        go_on = false;
        break;
      }
      AppendRecord(target_, record);
      if (int code = ErrorCode()) {
        if (code == dberr::kDuplicate && restore_) {
          ++result.kept;
          SetError(0);
          continue;
        }
        if (code == dberr::kDuplicate) {
          result.end = MoveEnd::kDuplicate;
        } else {
          Fail(result, code);
        }
        go_on = false;
        break;
      }
      leaving.push_back(number);
    }
    // What reached the target is made durable before anything leaves the
    // source; if that fails, nothing leaves (the records are then in both
    // tables or in the source only).
    if (int code = MakeDurable()) {
      Fail(result, code);
      return false;
    }
    for (double number : leaving) {
      SetRecordNumber(source_, number);
      std::string record = ReadCurrent(source_);
      if (!IsError()) DeleteRecord(source_, record);
      if (int code = ErrorCode()) {
        Fail(result, code);
        go_on = false;
        break;
      }
      ++result.moved;
    }
    SetError(0);
    return go_on;
  }

 private:
  static void Fail(TableMoveResult& result, int code) {
    if (result.end == MoveEnd::kDone || result.end == MoveEnd::kDuplicate) {
      result.end = MoveEnd::kFailed;
      result.code = code;
    }
  }

  int source_;
  int target_;
  bool restore_;
};

// Moves the candidates in batches until they are done or the table's run ends.
void MoveInBatches(int source, int target, bool restore, const std::vector<double>& candidates,
                   TableMoveResult& result) {
  BatchMover mover(source, target, restore);
  std::vector<double> batch;
  for (std::size_t at = 0; at < candidates.size(); at += g_batch_size) {
    std::size_t end = std::min(candidates.size(), at + g_batch_size);
    batch.assign(candidates.begin() + static_cast<std::ptrdiff_t>(at),
                 candidates.begin() + static_cast<std::ptrdiff_t>(end));
    if (!mover.Move(batch, result)) break;
  }
  // The deletions need no sync of their own before the next batch: one
  // lost to a crash leaves its record in both tables, which the next run
  // puts right. The source is synced once at the end.
  if (int code = MakeDurable()) {
    if (result.end == MoveEnd::kDone || result.end == MoveEnd::kDuplicate) {
      result.end = MoveEnd::kFailed;
      result.code = code;
    }
  }
  SetError(0);
}

// Walks an index of the table from its first entry (or from the first
// entry not below `start`), handing each record to `visit` until it returns
// false or the index ends. Returns the failing code, 0 otherwise.
template <typename Visit>
int WalkIndex(int table, int index, std::string_view start, Visit visit) {
  int index_handle = IndexHandle(table, index);
  double number = 0;
  int code = start.empty() ? DbIndexMove(index_handle, {}, number, kMoveFirst)
                           : DbIndexMove(index_handle, start, number, kMoveNotBelow);
  std::string record;
  while (code == 0) {
    if (int read = DbReadRecord(TableHandle(table), number, record)) return read;
    if (record[0] != '*' && !visit(number, record)) return 0;
    code = DbIndexMove(index_handle, {}, number, kMoveNext);
  }
  return code == dberr::kIndexEnd ? 0 : code;
}

// The date of the newest physical inventory of each refrigerant type; a
// count without a type closes nothing and is never superseded.
int NewestCounts(std::unordered_map<std::string, std::string>& newest) {
  newest.clear();
  int code = 0;
  int walk = WalkIndex(kPhysicalInventories, 1, {}, [&](double, const std::string& record) {
    std::string type = GetField(kPhysicalInventories, kInventoryTypeField, record, code);
    if (code == 0 && !IsBlank(type)) {
      std::string date = GetField(kPhysicalInventories, kInventoryDateField, record, code);
      std::string& known = newest[TypeKey(type)];
      if (date > known) known = date;
    }
    return code == 0;
  });
  return code != 0 ? code : walk;
}

bool InRange(std::string_view date, std::string_view first, std::string_view last) {
  return date >= first && date <= last;
}

TableMoveResult ArchiveTable(const ArchivePair& pair, std::string_view first, std::string_view last) {
  TableMoveResult result;
  result.pair = pair;
  const int data = pair.data_table;
  const bool inventories = data == kPhysicalInventories;
  if (int code = OpenTable(data)) {
    result.end = MoveEnd::kOpenData;
    result.code = code;
    return result;
  }
  if (!inventories) {
    if (int code = OpenTable(kPhysicalInventories)) {
      result.end = MoveEnd::kOpenData;
      result.code = code;
      return result;
    }
  }
  if (int code = OpenTable(pair.archive_table)) {
    result.end = MoveEnd::kOpenArchive;
    result.code = code;
    return result;
  }

  // Transactions are closed by an inventory dated on or after them; an
  // inventory is superseded by a newer one of the same refrigerant. Either
  // way the newest count of each refrigerant decides.
  //
  // The records of the range are found through the index that begins with
  // the date, from the first date to past the last, and are then moved in
  // the order of index 1 (as a walk of index 1 would meet them), so that a
  // duplicate in the archive stops the table at the same record.
  std::unordered_map<std::string, std::string> newest;
  std::vector<std::pair<std::string, double>> found;  // key in index 1, record number
  int field_code = 0;
  const int date_index = IndexBeginningWith(data, pair.date_field);
  const std::vector<int>& first_key = IndexAt(data, 1).key_fields;
  int code = NewestCounts(newest);
  if (code == 0) {
    code = WalkIndex(data, date_index > 0 ? date_index : 1, date_index > 0 ? first : "",
                     [&](double number, const std::string& record) {
                       std::string date = GetField(data, pair.date_field, record, field_code);
                       std::string type = field_code == 0 ? GetField(data, pair.type_field, record, field_code) : "";
                       if (field_code != 0) return false;
                       if (date_index > 0 && date > last) return false;  // past the range
                       if (!InRange(date, first, last)) return true;
                       auto newest_count = newest.find(TypeKey(type));
                       if (newest_count == newest.end()) return true;
                       bool moves = inventories ? date < newest_count->second : date <= newest_count->second;
                       if (moves) {
                         std::string key = KeyFromFields(TableHandle(data), first_key, record, field_code);
                         if (field_code != 0) return false;
                         found.emplace_back(std::move(key), number);
                       }
                       return true;
                     });
  }
  if (code == 0) code = field_code;
  if (code != 0) {
    result.end = MoveEnd::kFailed;
    result.code = code;
    return result;
  }
  std::sort(found.begin(), found.end());
  std::vector<double> candidates;
  candidates.reserve(found.size());
  for (const auto& entry : found) candidates.push_back(entry.second);
  MoveInBatches(data, pair.archive_table, false, candidates, result);
  return result;
}

TableMoveResult RestoreTable(const ArchivePair& pair, std::string_view first, std::string_view last) {
  TableMoveResult result;
  result.pair = pair;
  if (int code = OpenTable(pair.data_table)) {
    result.end = MoveEnd::kOpenData;
    result.code = code;
    return result;
  }
  if (int code = OpenTable(pair.archive_table)) {
    result.end = MoveEnd::kOpenArchive;
    result.code = code;
    return result;
  }
  // The archive's first index begins with the date: the walk starts at the
  // first date and ends past the last.
  std::vector<double> candidates;
  int field_code = 0;
  const int archive = pair.archive_table;
  int code = WalkIndex(archive, 1, first, [&](double number, const std::string& record) {
    std::string date = GetField(archive, pair.date_field, record, field_code);
    if (field_code != 0 || date > last) return false;
    if (InRange(date, first, last)) candidates.push_back(number);
    return true;
  });
  if (code == 0) code = field_code;
  if (code != 0) {
    result.end = MoveEnd::kFailed;
    result.code = code;
    return result;
  }
  MoveInBatches(archive, pair.data_table, true, candidates, result);
  return result;
}

bool StopsRun(MoveEnd end) { return end != MoveEnd::kDone && end != MoveEnd::kDuplicate; }

constexpr std::string_view kArchiveWord = "ARCHIVE";
constexpr std::string_view kRestoreWord = "RESTORE";

// The marker, durable (its contents and its name) before a record moves.
int WriteMoveMarker(bool restore, std::string_view first, std::string_view last) {
  const std::string line =
      std::string(restore ? kRestoreWord : kArchiveWord) + " " + std::string(first) + " " + std::string(last) + "\n";
  const std::string temp = TemporaryFileName(kMoveMarkerFileName);
  int fd = -1;
  if (int code = db::OpenFile(temp, O_WRONLY | O_CREAT | O_TRUNC, fd)) return code;
  int code = db::WriteAt(fd, line.data(), line.size(), 0);
  if (code == 0) code = db::SyncFile(fd);
  const int closed = db::CloseFile(fd);
  if (code == 0) code = closed;
  if (code == 0) code = db::ReplaceFile(temp, kMoveMarkerFileName);
  if (code != 0) db::Files().Remove(temp.c_str());
  return code;
}

// Removes the marker once no record is in both tables; the removal is made
// durable, so that a power cut cannot bring back a finished run.
void RemoveMoveMarker() {
  if (db::Files().Remove(kMoveMarkerFileName) == 0) db::SyncDirectoryOf(kMoveMarkerFileName);
}

// Whether every record the run touched is in one table only: a run that
// failed in the middle of a batch may leave records in both.
bool LeftNothingInBoth(const MoveRunResult& run) {
  for (const TableMoveResult& t : run.tables)
    if (t.end == MoveEnd::kFailed) return false;
  return true;
}

MoveRunResult RunMoves(std::string_view first, std::string_view last, bool restore) {
  MoveRunResult run;
  CloseAllTables();  // every table is opened afresh for the run
  if (int code = WriteMoveMarker(restore, first, last)) {
    // Nothing has moved; the first table reports the failure.
    TableMoveResult result;
    result.pair = kArchivePairs[0];
    result.end = MoveEnd::kFailed;
    result.code = code;
    run.tables.push_back(result);
    run.stopped = true;
    SetError(code);
    return run;
  }
  BulkWork bulk;  // the moves sync once a batch, not once a record
  for (const ArchivePair& pair : kArchivePairs) {
    TableMoveResult result = restore ? RestoreTable(pair, first, last) : ArchiveTable(pair, first, last);
    int close_code = CloseAllTables();
    if (close_code != 0 && !StopsRun(result.end)) {
      result.end = MoveEnd::kFailed;
      result.code = close_code;
    }
    SetError(StopsRun(result.end) ? result.code : 0);
    run.tables.push_back(result);
    if (StopsRun(result.end)) {
      run.stopped = true;
      break;
    }
  }
  CloseAllTables();
  // Durable first: the marker may go only once every move is on disk.
  const int synced = bulk.Finish();
  if (synced == 0 && LeftNothingInBoth(run)) RemoveMoveMarker();
  if (run.stopped) SetError(run.tables.back().code);
  return run;
}

}  // namespace

std::size_t MoveRunResult::moved() const {
  std::size_t n = 0;
  for (const TableMoveResult& t : tables) n += t.moved;
  return n;
}

std::size_t MoveRunResult::kept() const {
  std::size_t n = 0;
  for (const TableMoveResult& t : tables) n += t.kept;
  return n;
}

MoveRunResult ArchiveRecords(std::string_view first_date, std::string_view last_date) {
  return RunMoves(first_date, last_date, false);
}

MoveRunResult RestoreRecords(std::string_view first_date, std::string_view last_date) {
  return RunMoves(first_date, last_date, true);
}

std::string FinishInterruptedMove() {
  const int saved = ErrorCode();
  int fd = -1;
  if (db::OpenFile(kMoveMarkerFileName, O_RDONLY, fd) != 0) {
    SetError(saved);
    return {};
  }
  char text[64] = {};
  const std::int64_t length = std::min<std::int64_t>(db::FileLength(fd), sizeof text - 1);
  const bool read = length > 0 && db::ReadAt(fd, text, static_cast<std::size_t>(length), 0) == 0;
  db::CloseFile(fd);
  std::string line = read ? std::string(text, static_cast<std::size_t>(length)) : std::string();
  while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
  // "ARCHIVE 00000000 99999999": a word and two record dates.
  const bool restore = line.rfind(kRestoreWord, 0) == 0;
  const bool well_formed = line.size() == 7 + 1 + 8 + 1 + 8 && (restore || line.rfind(kArchiveWord, 0) == 0) &&
                           line[7] == ' ' && line[16] == ' ';
  if (!well_formed) {
    // A marker cut short by a crash before it was durable: its run never
    // moved a record.
    RemoveMoveMarker();
    SetError(saved);
    return {};
  }
  const std::string first = line.substr(8, 8), last = line.substr(17, 8);
  MoveRunResult run = RunMoves(first, last, restore);
  const std::string what = restore ? "A restore from the archive" : "An archive run";
  std::string text_line;
  if (run.stopped || !LeftNothingInBoth(run)) {
    text_line = what + " was cut short and could not be finished now (error " +
                std::to_string(run.tables.empty() ? 0 : run.tables.back().code) +
                "); it will be tried again at the next start.";
  } else {
    text_line = what + " was cut short; it has been finished (" + std::to_string(run.moved()) +
                " more records moved, none left in both tables).";
  }
  SetError(saved);
  return text_line;
}

void SetMoveBatchSize(std::size_t records) { g_batch_size = records < 1 ? 1 : records; }
std::size_t MoveBatchSize() { return g_batch_size; }

}  // namespace kelvo
