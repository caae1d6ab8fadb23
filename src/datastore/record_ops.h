// Record operations over the catalogue's tables: every record is appended,
// changed or deleted together with its keys in all of the table's indexes,
// and moves go through the table's current index. A record text is the
// whole fixed-length record, deletion mark first.
//
// Every operation takes the table number first and leaves its result code
// in the error cell (0 = success); 124 is the duplicate-key answer of a
// unique index, 123 the end of an index or an empty index.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

// The key of a record in one index of its table: the key fields' raw
// texts, joined and upper-cased.
std::string BuildKey(int table, int index, std::string_view record);
// Blanks of the table's record length.
std::string BlankRecord(int table);
// A blank record with one field set (value cut or blank-padded to the
// field's width).
std::string RecordWithField(int table, int field, std::string_view value);
// The engine handle of the open table, for DbGetField / DbPutField.
int TableHandle(int table);
// Re-reads the current record and gives one field's raw text.
std::string FieldText(int table, int field);
// Reads the current record (empty text when there is none) and takes its
// keys as every index's current key.
std::string ReadCurrent(int table);

// Each of the three operations below is on disk, table and indexes in
// agreement, when it returns, and durable (synced) unless bulk work is
// under way. A failing write (a full disk) leaves the table and every
// index as they were before the operation and reports its code.

// Adds the record and its keys; the new record becomes current. A key
// refused as a duplicate (124) leaves the new record in the table marked
// deleted and in no index.
void AppendRecord(int table, std::string_view record);
// Writes the current record with new contents and replaces its keys. On a
// duplicate (124), or any other failure, the record on disk and every
// index stay as they were.
void UpdateRecord(int table, std::string_view record);
// Marks the current record deleted (the given record text with "*" first)
// and removes its keys from every index. It stays current.
void DeleteRecord(int table, std::string_view record);

// Bulk work (compress, archive, restore): while one of these lives, record
// operations are not synced one by one; the last one to go syncs every
// changed file once.
class BulkWork {
 public:
  BulkWork();
  ~BulkWork();
  BulkWork(const BulkWork&) = delete;
  BulkWork& operator=(const BulkWork&) = delete;
  // Syncs now; the code of the first failing sync (0 = all durable).
  int Finish();
};

// A user's save or delete as one unit: the record operations made while
// it lives (the record itself, the copies it carries into other tables,
// the levels it moves) reach the files together when it finishes, and a
// failure anywhere in it puts every file back as it was before the unit
// began. After the first failure the unit's further record operations are
// refused with the same code, so work that goes on after a failure it does
// not report (a quiet cascade) changes nothing. Units do not nest; record
// operations outside a unit are units of their own.
//
// A unit goes through the save log (kSaveLogFileName in the data
// directory): nothing reaches the tables and indexes until the unit is
// durable in the log, with one sync, so that a kill or a power cut leaves
// either none of it or, at the next start (RecoverDataFiles), all of it.
// A rollback journal an older version left (kJournalFileName) is still
// played back at the start.
inline constexpr const char* kSaveLogFileName = "KELVO.LOG";
inline constexpr const char* kJournalFileName = "KELVO.JNL";

class SaveUnit {
 public:
  SaveUnit();
  // Not finished: everything the unit changed is put back.
  ~SaveUnit();
  SaveUnit(const SaveUnit&) = delete;
  SaveUnit& operator=(const SaveUnit&) = delete;
  // Writes what the unit changed and makes it durable. 0 when all of it is
  // stored; otherwise the code of the first failure, nothing of the unit
  // in the files and everything put back (the positions and current keys
  // of the tables too), so that the program can go on and the user try
  // again.
  int Finish();
  // Puts back everything the unit changed.
  void Abandon();

 private:
  bool open_ = true;
};

// Counts the times other copies of the program saved while this one
// waited (its view then brought up to date): a record read before the
// count moved may have been changed since.
std::uint64_t OtherCopiesSaves();

// True for a code a failing write gives (a full disk, a failing or
// write-protected device), as opposed to damaged files.
bool IsWriteFailure(int code);

// Positions on the first entry of the current index whose key begins with
// the record's key (trailing blanks dropped), else the first one above it,
// else the last entry. 123 only when the index is empty.
void SeekRecord(int table, std::string_view record);
void GoTop(int table);
void GoBottom(int table);
// One entry on; at the end the table stays on the last entry and 123 is
// reported.
void NextRecord(int table);
// One entry back; at the start it stays on the first entry with 123.
void PreviousRecord(int table);
// Up to `most` entries on at once (a long walk): their records read one
// after another into `records`, their numbers into `numbers`; the table
// ends on the last of them. At the end it stays where it was and 123 is
// reported.
void ReadNextRecords(int table, int most, std::vector<std::uint32_t>& numbers, std::string& records);

}  // namespace kelvo
