// One open dBASE III table file: its header, field descriptors and records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo::db {

struct DbfField {
  std::string name;  // upper case, at most 10 characters
  char type = 'C';
  int width = 0;
  int decimals = 0;
  int offset = 0;  // position in the record text (the deletion mark is 0)
};

class DbfTable {
 public:
  ~DbfTable();
  DbfTable(const DbfTable&) = delete;
  DbfTable& operator=(const DbfTable&) = delete;

  static int Create(std::string_view file_name, std::unique_ptr<DbfTable>& out);
  // A header that counts more records than the file holds is taken down to
  // the whole records present, as other dBASE tools do (and written so when
  // the table is writable).
  static int Open(std::string_view file_name, bool writable, std::unique_ptr<DbfTable>& out);

  int DefineField(std::string_view name, std::string_view type, int width, int decimals);
  int EndDefinition();
  // Closes the file (a table being defined gets its header first).
  int Close();
  // Reads the header again: another copy of the program changed the file.
  int Reload();

  bool defining() const { return defining_; }
  int fd() const { return fd_; }
  const std::string& file_name() const { return file_name_; }
  int record_length() const { return record_length_; }
  std::uint32_t record_count() const { return record_count_; }
  const std::vector<DbfField>& fields() const { return fields_; }
  // 0-based index of the field numbered (1-based) or named; -1 if none.
  int FindField(int field_number, std::string_view name) const;

  int ReadRecord(std::uint32_t number, std::string& record);
  // number 0 appends and returns the new number.
  int WriteRecord(std::uint32_t& number, std::string_view record);
  // Reads count whole records starting at first into buffer (bulk scans).
  int ReadRecords(std::uint32_t first, std::uint32_t count, char* buffer);
  // The bytes of count whole records from first on where the file's
  // mapping holds them (bulk scans), else null (then ReadRecords). Valid
  // while the table is neither written nor closed; a first call on one
  // thread lets later calls within its reach on others only read.
  const char* MappedRecords(std::uint32_t first, std::uint32_t count);
  // Reads the numbered records one after another into out (index walks).
  int ReadRecordList(const std::uint32_t* numbers, int count, std::string& out);

  // One operation's changes (see operation.h): BeginChange remembers the
  // record count; each record overwritten during the operation keeps its
  // old text, so that UndoChanges can put the file back as it was.
  void BeginChange();
  bool changing() const { return changing_; }
  int UndoChanges();
  void EndChange();
  int Sync();
  bool unsynced() const { return unsynced_; }
  // What Open found and set right: records the header counted that the
  // file does not hold (a torn last record is dropped).
  std::uint32_t records_dropped() const { return records_dropped_; }
  // Complete records after the header's count that Open counted in.
  std::uint32_t records_recovered() const { return records_recovered_; }

 private:
  DbfTable() = default;
  void StampDate();
  int WriteDate();
  // The bytes [offset, offset + n) of the file through a read-only mapping
  // (reads of many records then cost no system call each); nullptr where
  // reads must go through the file calls (a test's file seam, a save held
  // in the save log's overlay) or the file is shorter.
  const char* Mapped(std::int64_t offset, std::size_t n);
  void Unmap();

  int fd_ = -1;
  std::string file_name_;
  bool writable_ = false;
  bool defining_ = false;
  int header_length_ = 0;
  int record_length_ = 0;
  std::uint32_t record_count_ = 0;
  std::uint8_t header_[32] = {};
  std::vector<DbfField> fields_;
  std::string append_buffer_;
  bool changing_ = false;
  bool unsynced_ = false;
  std::uint32_t undo_count_ = 0;
  std::vector<std::pair<std::uint32_t, std::string>> undo_records_;
  std::uint32_t records_dropped_ = 0;
  std::uint32_t records_recovered_ = 0;
  char* map_ = nullptr;
  std::size_t map_length_ = 0;
  std::int64_t map_valid_ = 0;  // the file's size when last measured
  std::uint64_t map_truncations_ = 0;
};

}  // namespace kelvo::db
