/*
 * Walks a table in index order, keeping the current record as a view into either record_, filled
 * by Read, or the batch ahead_, filled by ReadAhead. Every move leaves its outcome in the error
 * cell and goes through Settle, which turns the index-end code into a plain false result and any
 * other code into Failed(). A forward walk leaves the table's index on the last record of the
 * batch, so Previous must first step it back with DropReadAhead. Field places are looked up once
 * per field and cached in places_.
 */
#include "data_screens/report/table_cursor.h"

#include "core/error_cell.h"
#include "core/text.h"
#include "datastore/catalogue.h"
#include "datastore/db/dbase.h"
#include "datastore/record_ops.h"

namespace kelvo {
namespace {

// Records read ahead at once by a walk forward.
constexpr int kReadAhead = 64;

}  // namespace

// Only a positive index changes the table's index; the cursor starts invalid either way.
TableCursor::TableCursor(int table, int index) : table_(table) {
  if (index > 0) SetIndex(table, index);
}

bool TableCursor::Read() {
  // Read in place: a long walk reuses one buffer for every record.
  int code = DbReadRecord(TableHandle(table_), RecordNumber(table_), record_);
  // A failed read leaves the cursor both invalid and failed, with the code in the error cell.
  if (code != 0) {
    SetError(code);
    failed_ = true;
    valid_ = false;
    return false;
  }
  current_ = record_;
  valid_ = true;
  return true;
}

bool TableCursor::DropReadAhead() {
  bool stepped_back = true;
  // Steps back once per record read but not handed out: 64 read and 10 served gives 54 steps. The
  // loop stops at the first failing step, yet the batch is forgotten anyway.
  for (std::size_t i = ahead_served_; i < ahead_numbers_.size() && stepped_back; ++i) {
    PreviousRecord(table_);
    stepped_back = !IsError();
  }
  ahead_numbers_.clear();
  ahead_served_ = 0;
  return stepped_back;
}

// After a move: a record to read, the end of the index, or a failure.
bool TableCursor::Settle(bool end_keeps_record) {
  int code = ErrorCode();
  if (code == err::kIndexEnd) {
    SetError(0);
    // Only Previous passes true: stepping back from the first record keeps that record current.
    if (end_keeps_record && valid_) return false;
    valid_ = false;
    return false;
  }
  if (code != 0) {
    failed_ = true;
    valid_ = false;
    return false;
  }
  return Read();
}

bool TableCursor::Top() {
  // An absolute move repositions the index itself, so the batch is dropped without stepping back.
  ahead_numbers_.clear();
  ahead_served_ = 0;
  GoTop(table_);
  return Settle(false);
}

bool TableCursor::Seek(std::string_view record) {
  ahead_numbers_.clear();
  ahead_served_ = 0;
  SeekRecord(table_, record);
  return Settle(false);
}

bool TableCursor::SeekWith(std::initializer_list<FieldValue> fields) {
  std::string record = BlankRecord(table_);
  for (const FieldValue& f : fields) {
    // The first failure ends the loop and marks the cursor failed before any seek.
    if (IsError()) break;
    std::string name, type;
    int width = 0, decimals = 0;
    int code = DbFieldInfo(TableHandle(table_), f.field, name, type, width, decimals);
    if (code == 0)
      code = DbPutField(TableHandle(table_), f.field, name, PadRight(f.text, static_cast<std::size_t>(width)), record);
    SetError(code);
  }
  if (IsError()) {
    failed_ = true;
    valid_ = false;
    return false;
  }
  return Seek(record);
}

bool TableCursor::ReadAhead() {
  if (!valid_) return false;
  ahead_served_ = 0;
  ReadNextRecords(table_, kReadAhead, ahead_numbers_, ahead_);
  if (ahead_numbers_.empty()) {
    // An empty batch with no code counts as the end of the index, which Settle turns into an
    // invalid cursor.
    if (!IsError()) SetError(err::kIndexEnd);
    return Settle(false);
  }
  // Every record in a batch has the same length: 6400 bytes for 64 records gives 100 bytes each.
  ahead_length_ = ahead_.size() / ahead_numbers_.size();
  return Next();
}

bool TableCursor::Previous() {
  if (!valid_) return false;
  // If a step back failed, the table is not moved again, and Settle reports the failing code.
  if (DropReadAhead()) PreviousRecord(table_);
  return Settle(true);
}

std::string TableCursor::Field(int n) const {
  std::string value;
  if (!valid_) return value;
  int code = DbGetField(TableHandle(table_), n, {}, value, current_);
  if (code != 0) {
    SetError(code);
    value.clear();
  }
  return value;
}

std::string_view TableCursor::LookUpView(int n) const {
  if (!valid_) return {};
  // Below 1 the place is asked for only so that its code reaches the error cell; the result is
  // empty.
  if (n < 1) {
    int offset = 0, width = 0;
    SetError(DbFieldPlace(TableHandle(table_), n, offset, width));
    return {};
  }
  if (places_.size() <= std::size_t(n)) places_.resize(std::size_t(n) + 1);
  Place& place = places_[std::size_t(n)];
  if (place.width == 0) {
    if (int code = DbFieldPlace(TableHandle(table_), n, place.offset, place.width); code != 0) {
      SetError(code);
      place = {};
      return {};
    }
  }
  // A record shorter than the cached place gives kWrongWidth instead of a cut view.
  if (current_.size() < std::size_t(place.offset + place.width)) {
    SetError(dberr::kWrongWidth);
    return {};
  }
  return current_.substr(std::size_t(place.offset), std::size_t(place.width));
}

std::string TableCursor::Trimmed(int n) const { return TrimRight(Field(n)); }

}  // namespace kelvo
