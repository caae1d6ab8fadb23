// The one way reports walk a table: a cursor over a table in the order of
// one of its indexes. Moves report whether a record is there; the end of
// the index (123) is not an error, any other failure is left in the error
// cell and makes Failed() true. The record is read once per move; a walk
// forward reads the records ahead in batches (one index look-up per leaf,
// one look at the table's mapping per batch).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvo {

class TableCursor {
 public:
  // Makes the index current (when given) and stands before the first record.
  explicit TableCursor(int table, int index = 0);

  // Each gives Valid().
  bool Top();
  // The first record whose key is not below the record's key; past every
  // key, the last record (as SeekRecord). False only when the index is empty.
  bool Seek(std::string_view record);
  // Seek with a record whose given fields hold the given texts.
  struct FieldValue {
    int field;
    std::string_view text;
  };
  bool SeekWith(std::initializer_list<FieldValue> fields);
  // One record on; at the end Valid() becomes false.
  bool Next() {
    if (valid_ && ahead_served_ < ahead_numbers_.size()) {
      current_ = std::string_view(ahead_).substr(ahead_served_ * ahead_length_, ahead_length_);
      ++ahead_served_;
      return true;
    }
    return ReadAhead();
  }
  // One record back; at the first record the cursor stays there and the
  // result is false.
  bool Previous();

  bool Valid() const { return valid_; }
  bool Failed() const { return failed_; }
  int Table() const { return table_; }
  std::string_view Record() const { return current_; }
  // Field n of the current record, raw at its full width.
  std::string Field(int n) const;
  // The same without a copy, valid until the cursor moves.
  std::string_view View(int n) const {
    // Field 0 and fields not looked up yet have width 0; a negative n
    // wraps past the end.
    if (valid_ && std::size_t(n) < places_.size()) {
      const Place& place = places_[std::size_t(n)];
      if (place.width > 0 && current_.size() >= std::size_t(place.offset + place.width))
        return std::string_view(current_.data() + place.offset, std::size_t(place.width));
    }
    return LookUpView(n);
  }
  std::string Trimmed(int n) const;

 private:
  bool Settle(bool end_keeps_record);
  // View the first time a field is asked for, or with an error.
  std::string_view LookUpView(int n) const;
  bool Read();
  // Next() once the records read ahead are used up.
  bool ReadAhead();
  // Forgets the records read ahead, stepping the table's index back to
  // the current record; false when a step failed (left in the error cell).
  bool DropReadAhead();

  int table_;
  bool valid_ = false;
  bool failed_ = false;
  // The current record: record_ or one of the records read ahead.
  std::string_view current_;
  std::string record_;
  // Records read ahead by Next(), one after another, and how many of them
  // have been handed out (the table's index stands on the last one).
  std::string ahead_;
  std::vector<std::uint32_t> ahead_numbers_;
  std::size_t ahead_served_ = 0;
  std::size_t ahead_length_ = 0;  // bytes of each
  // Where each field lies in the record (width 0: not looked up yet); the
  // layout of an open table does not change under a cursor.
  struct Place {
    int offset = 0, width = 0;
  };
  mutable std::vector<Place> places_;
};

}  // namespace kelvo
