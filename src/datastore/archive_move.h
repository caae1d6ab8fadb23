// Moving transactions between the live tables and their archive tables.
//
// Archiving moves, for each of the tables 2, 3, 4 and 8 in that order, the
// records of a date range into the matching archive table (12 to 15):
// acquisitions, disposals and job usage once a physical inventory of their
// refrigerant is dated on or after them (closed), physical inventories
// once a newer count of the same refrigerant exists (the newest count of a
// refrigerant always stays). Restoring moves every archived record of a
// date range back.
//
// A move never loses a record. Records travel in batches: each batch is
// appended to the target table, the target's files are synced to disk,
// and only then are the records deleted from the source, which is synced
// in turn. Whatever stops a run (a failure, a full disk, the process being
// killed), every record is in the source, the target or both. A record
// found in both is put right by running the move again: the copy already
// in the target is recognised (same key, same contents) and the source
// copy is deleted without a second copy being made.
//
// A run is recorded in a marker file (kMoveMarkerFileName), durable before
// the first record moves and removed once the run ended with every record
// in one table. A marker found at start-up means the run was cut short:
// FinishInterruptedMove runs it again to its end, so that no record stays
// in both tables.
//
// No screen: results are returned; the caller shows the messages.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// A live table with its archive table and the fields the moves look at.
struct ArchivePair {
  int data_table;
  int archive_table;
  int date_field;
  int type_field;  // refrigerant type
};
// In the order of a run.
extern const std::array<ArchivePair, 4> kArchivePairs;

// Record dates (YYYYMMDD, compared as texts) standing for "no limit".
inline constexpr std::string_view kNoFirstDate = "00000000";
inline constexpr std::string_view kNoLastDate = "99999999";

// How the work on one table ended.
enum class MoveEnd {
  kDone,         // every record of the range that qualified was moved
  kDuplicate,    // archiving met a different archived record with the same
                 // key: the records before it in the scan were moved, this
                 // table's run ends there and the next table follows
  kOpenData,     // the live table (or the inventory table) did not open
  kOpenArchive,  // the archive table did not open
  kFailed,       // any other failure; records already moved stay moved
};

struct TableMoveResult {
  ArchivePair pair{};
  MoveEnd end = MoveEnd::kDone;
  int code = 0;           // the failing code for kOpenData, kOpenArchive, kFailed
  std::size_t moved = 0;  // records now in the target only
  std::size_t kept = 0;   // restore: archived records left in the archive
                          // because a different live record holds their key
};

struct MoveRunResult {
  std::vector<TableMoveResult> tables;  // the tables worked on, in order
  // True when the last table's end stopped the whole run (open failures
  // and kFailed); the tables after it were not looked at.
  bool stopped = false;
  std::size_t moved() const;
  std::size_t kept() const;
};

// Archives the records dated first..last (inclusive, record form). Opens
// and closes the tables itself; every table is closed afterwards.
MoveRunResult ArchiveRecords(std::string_view first_date, std::string_view last_date);
// Restores the archived records dated first..last.
MoveRunResult RestoreRecords(std::string_view first_date, std::string_view last_date);

// The marker of a move under way: "ARCHIVE" or "RESTORE", the first and
// the last date, one line.
inline constexpr const char* kMoveMarkerFileName = "KELVO.MOV";

// Start-up, after the tables and indexes are in order: finishes a move a
// kill or a power cut stopped. Returns the console line saying what it
// did; empty when no move was waiting.
std::string FinishInterruptedMove();

// Records moved between two syncs (at least 1). Tests and measurements
// change it; the default keeps the syncs rare in a run of a million records.
void SetMoveBatchSize(std::size_t records);
std::size_t MoveBatchSize();

}  // namespace kelvo
