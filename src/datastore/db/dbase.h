// dBASE III table (.DBF) and single-key index (.NDX) access.
//
// Every operation returns an error code, 0 on success, which the caller
// copies into the error cell. Table and index handles are small positive
// numbers, 0 while closed. Record numbers count from 1 and travel as doubles
// (the data layer keeps them as 8-byte floating-point values). Field values
// and record texts are fixed-width texts; a record text holds the deletion
// mark (' ' or '*') first.
//
// Files written here are plain dBASE III files: version 03h, code page 437,
// 0Dh after the field descriptors, 1Ah after the last record; indexes are
// 512-byte-block B-trees with character keys that compare as bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// Codes the callers test.
namespace dberr {
constexpr int kNoMatch = 122;           // no index entry equals the key
constexpr int kIndexEnd = 123;          // past either end, or the index is empty
constexpr int kDuplicate = 124;         // key already in a unique index
constexpr int kAloneElsewhere = 125;    // another copy works alone in the data directory
constexpr int kLockFileReplaced = 126;  // the lock file was deleted or replaced while copies ran
constexpr int kReadOnlyCopy = 128;      // this copy may only read the data directory
constexpr int kWaitGivenUp = 129;       // a wait for another copy's save was given up
constexpr int kWrongWidth = 110;        // value or record text of the wrong length
constexpr int kNotDbase = 115;          // not a dBASE III table, or its header is inconsistent
// Codes that are data errors to the program.
constexpr int kBadArgument = 5;        // invalid argument (mode, key length, name ...)
constexpr int kOutOfMemory = 7;        // page cache exhausted
constexpr int kBadHandle = 52;         // handle not open
constexpr int kPastEnd = 62;           // file shorter than its header says (truncated)
constexpr int kDiskFull = 61;          // a write found the disk full (DOS's short write)
constexpr int kTooManyFiles = 67;      // no free handle
constexpr int kBadRecordNumber = 111;  // record number outside 1..record count
constexpr int kNoSuchField = 112;      // field number or name not in the table
constexpr int kBadDefinition = 113;    // field definition refused (name, type, width)
constexpr int kWrongState = 114;       // table still being defined, or already defined
constexpr int kBadIndex = 116;         // index file damaged or of an unsupported kind
constexpr int kReadOnly = 117;         // write to a table or index opened for reading
constexpr int kStopped = 126;          // the program was asked to end (a signal) during a long task
}  // namespace dberr

// Access modes for DbOpen / DbIndexOpen: 0 read only, 3 read and write.
constexpr int kDbReadOnly = 0;
constexpr int kDbReadWrite = 3;
// Create codes for DbIndexOpen.
constexpr int kDbIndexOpenExisting = 0;
constexpr int kDbIndexCreate = 5;
// Index move codes.
constexpr int kMoveFirst = -2;
constexpr int kMoveLast = 2;
constexpr int kMoveNext = 1;
constexpr int kMovePrevious = -1;
constexpr int kMoveFind = 0;      // first entry whose key begins with the key text
constexpr int kMoveNotBelow = 3;  // first entry whose key is not below the key text
// Longest index key, as in dBASE III.
constexpr int kDbMaxKeyLength = 100;

// ---- Tables -----------------------------------------------------------------

// Creates (or empties) a table file; fields follow with DbDefineField and the
// table becomes usable after DbEndDefinition.
int DbCreate(int& handle, std::string_view file_name, int mode = kDbReadWrite);
int DbOpen(int& handle, std::string_view file_name, int mode = kDbReadWrite);
// type "C", "N", "D" or "L"; names up to 10 characters, stored upper case.
int DbDefineField(int handle, std::string_view name, std::string_view type, int width, int decimals);
int DbEndDefinition(int handle);
// Writes the header and closes the file.
int DbClose(int handle);

int DbInfo(int handle, int& record_length);
int DbRecordCount(int handle, double& count);
// What opening the table set right in its header: records it counted that
// the file does not hold (a torn tail, dropped), and complete records after
// its count (counted in).
int DbOpenRepairs(int handle, long& dropped, long& recovered);
int DbFieldCount(int handle, int& count);
// field_number 0 looks the field up by name (case-insensitive) and leaves the
// name as given; otherwise name is filled in.
int DbFieldInfo(int handle, int field_number, std::string& name, std::string& type, int& width, int& decimals);
// Where field_number lies in a record text (the deletion mark is offset 0).
int DbFieldPlace(int handle, int field_number, int& offset, int& width);
// Raw text of one field of a record text.
int DbGetField(int handle, int field_number, std::string_view name, std::string& value, std::string_view record);
// Puts a value of exactly the field's width into a record text (else 110).
int DbPutField(int handle, int field_number, std::string_view name, std::string_view value, std::string& record);
int DbReadRecord(int handle, double record_number, std::string& record);
// record_number 0 appends and returns the new number; the record and the new
// record count are in the file when this returns.
int DbWriteRecord(int handle, double& record_number, std::string_view record);

// ---- Indexes -----------------------------------------------------------------

// create_code 5 creates a new index (replacing any file of that name) with
// the given unique flag, key expression and key length; 0 opens an existing
// one, whose unique flag and key length (returned) come from the file.
int DbIndexOpen(int& handle, std::string_view file_name, int mode, bool unique, std::string_view key_expression,
                int& key_length, int create_code);
// Writes every changed block and the header, then closes.
int DbIndexClose(int handle);
// Moves as the move code says; record_number gets the record reached.
int DbIndexMove(int handle, std::string_view key, double& record_number, int move_code);
// Up to `most` kMoveNext steps of the index in one call, reading the
// records reached from the table one after another into `records`, their
// numbers into `numbers`. 123 when no entry was left; an error met after
// some steps keeps those (the next call reports it).
int DbIndexReadNext(int index_handle, int table_handle, int most, std::vector<std::uint32_t>& numbers,
                    std::string& records);
// Keys shorter than the key length are blank-padded, longer ones cut.
int DbKeyAdd(int handle, std::string_view key, double record_number);
// Whether an entry with exactly this key is in the index; the index's
// position stays where it was.
int DbKeyExists(int handle, std::string_view key, bool& exists);
// Removes the entry with this key and this record number (0 if there is none).
int DbKeyDelete(int handle, std::string_view key, double record_number);

int DbIndexInfo(int handle, int& key_length, bool& unique, std::string& key_expression);

// Keys gathered for a bulk index build: fixed-width keys stored contiguously.
class DbKeyList {
 public:
  explicit DbKeyList(int key_length) : key_length_(key_length) {}
  void Reserve(std::size_t entries);
  // Blank-pads or cuts the key to the key length.
  void Add(std::string_view key, std::uint32_t record_number);
  std::size_t size() const { return records_.size(); }
  int key_length() const { return key_length_; }
  const char* key(std::size_t i) const { return keys_.data() + i * key_length_; }
  std::uint32_t record(std::size_t i) const { return records_[i]; }
  void Clear() {
    keys_.clear();
    records_.clear();
  }
  // Room for one more key (key_length bytes, to be filled by the caller).
  char* AddSlot(std::uint32_t record_number);

 private:
  int key_length_;
  std::vector<char> keys_;
  std::vector<std::uint32_t> records_;
};

// Replaces the whole content of an open index with the given entries, sorted
// by key and record number and written bottom up. A unique index refuses
// duplicate keys with 124 and is then left empty.
int DbIndexBuild(int handle, const DbKeyList& entries);

// Convenience for reindexing: reads every record of the table in order and
// builds each listed index from the keys that key_of gives; records whose
// deletion mark is '*' are skipped when skip_deleted is set.
// index_slot is the position of the index in index_handles. The table is
// read twice (the first pass learns the byte ranges of the keys), so key_of
// is called twice for each record and index and must give the same key both
// times (else 5); it is only ever called from the calling thread.
using DbKeyFunction = std::function<void(std::size_t index_slot, std::string_view record, std::string& key)>;
int DbReindex(int table_handle, const std::vector<int>& index_handles, const DbKeyFunction& key_of, bool skip_deleted);

// The same with the keys given as field lists: each index's key is the
// concatenation of the raw texts of its fields (numbered from 1), blank
// padded or cut to the key length, with the letters a-z upper-cased when
// upper_case is set. Faster than a key function for large tables: the
// table is read by two threads at once when it is large and the machine has
// a second processor.
struct DbKeyFields {
  std::vector<int> field_numbers;
  bool upper_case = true;
};
int DbReindex(int table_handle, const std::vector<int>& index_handles, const std::vector<DbKeyFields>& keys,
              bool skip_deleted);

// Checks an open index against its table: each live record's key (made
// from the field list as DbReindex makes it) exactly once with its record
// number, nothing else, in a sound tree. agrees is false when anything
// differs, a damaged tree included; the returned code is non-zero only when
// the table itself cannot be read. The index's position is lost.
// The shape of an index tree as DbIndexCheck found it.
struct DbIndexShape {
  std::uint64_t entries = 0;
  int depth = 0;                     // every leaf at this depth
  std::uint32_t highest_record = 0;  // the highest record number an entry names
  // Every sample_every-th entry (the first included), when asked for.
  std::vector<std::pair<std::string, std::uint32_t>> samples;
};
// Walks the whole tree once, bounded by the file's blocks: kBadIndex for a
// damaged tree (a loop, a block out of the file, leaves at different
// depths, keys out of order). sample_every > 0 keeps entries as samples.
int DbIndexCheck(int index_handle, DbIndexShape& shape, std::uint64_t sample_every = 0);
// The records of a table not marked deleted.
int DbLiveRecordCount(int table_handle, std::uint64_t& live);
int DbIndexAgrees(int table_handle, int index_handle, const DbKeyFields& key, bool skip_deleted, bool& agrees);

// Memory that DbReindex may use for keys before it sorts them in runs on a
// scratch file beside the index (default 48 MB).
void DbSetSortMemory(std::size_t bytes);

// ---- Operations ----------------------------------------------------------------

// A record operation (a record written with all its key changes) reaches
// the files as one: the table is written at once, the index blocks it
// changes stay in the cache and are written together at its end, blocks
// that grow a file first. Every DbWriteRecord, DbKeyAdd and DbKeyDelete
// called outside such a bracket is an operation of its own. Brackets nest;
// the outermost end writes.
int DbBeginOperation();
// Writes what the operation changed. When a write fails (a full disk, a
// failing device) every file the operation touched is put back as it was
// before it began, in the files and in memory, and the code is returned.
int DbEndOperation();
// Puts back everything the operation changed so far and ends it.
void DbAbortOperation();
// Makes every file written since its last sync durable (fsync): the end of
// a user's save, and once at the end of bulk work.
int DbSyncChanged();
// True once a failed operation could not be put back in the files: the
// indexes may disagree with their tables until they are rebuilt.
bool DbNeedsCheck();

// A user's save goes through the save log (save_log.h): from
// DbBeginLoggedSave on, what the operations write is held back; the end
// of the outermost operation is the commit point (one fdatasync of the
// log), after which the writes reach the files unsynced. A failure before
// it stores nothing. The log is named once (the data directory's file).
int DbBeginLoggedSave(std::string_view log_name);
// The end of a logged save (after its outermost operation).
void DbEndLoggedSave();
// Syncs the files written through the log and empties it: at a clean exit,
// and when the program has been idle for idle_ms after a save.
int DbCheckpoint();
void DbCheckpointWhenIdle(int idle_ms);
// What the start made of the save log.
struct DbLogReplay {
  enum Outcome {
    kNothing,      // the log held no save
    kWritten,      // saves were written to the files from it
    kRefusedName,  // a save names a file no save writes (file): nothing written
    kUnreadable,   // the log has a head, but its first save does not check: nothing written
    kNotWritten,   // the saves could not be written (file, error_number): the log is kept
    kStopped,      // the program was asked to end first: the log is kept
  };
  Outcome outcome = kNothing;
  int saves = 0;
  std::string file;
  int error_number = 0;  // errno of the failure
  std::string kept_as;   // a log not written from is kept beside it under this name
};
// At start-up: the saves a run that stopped left in the log are written
// to the files, and the log emptied. Only the files named by
// DbLogDataFiles are written, in the log's directory; a log naming any
// other, or whose first save does not check, is set aside whole and
// nothing is written from it.
int DbReplayLog(std::string_view log_name, DbLogReplay& result);
// The bare file names saves may write (the data files of the directory).
void DbLogDataFiles(const std::vector<std::string>& names);
// Asked now and then during long start-up work (a replay, checks); true
// ends it with kStopped.
void DbSetStopCheck(bool (*stop)());
bool DbStopRequested();
// A rollback journal left by an older version is played back at start-up
// (undone is set when it put a cut save back).
int DbPlayBackJournal(std::string_view journal_name, bool& undone);
// Renames a file over any file of the new name and makes the rename
// durable; the utilities put finished files in place with it.
int DbReplaceFile(std::string_view from, std::string_view to);
// fsync of a closed file by name (a file finished by other means).
int DbSyncFileByName(std::string_view name);

// ---- Several copies on one directory ----------------------------------------

// Joins the copies of the program working on this directory, through its
// lock file (see shared_files.h); log_name is the directory's save log.
// kDbAloneElsewhere when another copy works there alone (after waiting
// wait_ms for it); another code when the lock file cannot be used (the
// copy then works unlocked, as the only one).
constexpr int kDbAloneElsewhere = dberr::kAloneElsewhere;
int DbShareDirectory(std::string_view lock_file, std::string_view log_name, int wait_ms = 3000);
void DbLeaveDirectory();
// What the program does while it waits for another copy (see
// SharedSetWait in shared_files.h): kind 0 a save's wait for its turn
// (Esc may give it up), 1 a committed save's, 2 a read's.
void DbSetWaitFunction(std::function<bool(int kind, int waited_ms)> wait);
// See SharedReadOnly and SharedLockReplaced.
bool DbReadOnlyCopy();
bool DbLockFileReplaced();
// Work that needs the directory alone: false when other copies are there.
bool DbTryAlone();
void DbEndAlone();
// Between two key waits a copy reads; DbReadBegin brings its view up to
// date when another copy saved meanwhile.
void DbReadBegin();
void DbReadEnd();
// How many times this copy's view was brought up to date after other
// copies saved: a record read before the count moved may be out of date.
std::uint64_t DbOtherCopiesSaves();

// ---- Whole engine -------------------------------------------------------------

// Writes every changed index block and header of all open files.
int DbFlushAll();
// Closes every open table and index; the first failing code is returned.
int DbCloseAll();
// Size of the shared index block cache in 512-byte blocks (at least 64).
// Takes effect for blocks cached from now on; flushes first.
int DbSetCacheBlocks(std::size_t blocks);
std::size_t DbCacheBlocks();

}  // namespace kelvo
