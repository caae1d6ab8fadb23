/*
 * Reads and writes one dBASE III table file through a file descriptor, with an optional read-only
 * memory mapping for fast reads. A new table is made by Create, then DefineField for each field,
 * then EndDefinition, which writes the header; Open instead checks an existing header and its
 * field descriptors, and sets a record count that disagrees with the file length. Reads use the
 * mapping when Mapped allows it and fall back to ReadAt otherwise. Writes use WriteAt, and an
 * append writes the record before the count that makes it part of the table. BeginChange,
 * UndoChanges and EndChange keep old record images so a failed operation can be put back, and
 * Reload takes up a header another copy of the program has changed.
 */
#include "datastore/db/dbf_table.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"
#include "datastore/db/save_log.h"

namespace kelvo::db {

namespace {

constexpr std::uint8_t kVersion = 0x03;
constexpr std::uint8_t kTerminator = 0x0D;
constexpr std::uint8_t kEndOfFile = 0x1A;
// Stored in header byte 29 by EndDefinition; Open does not check it.
constexpr std::uint8_t kCodePage437 = 0x01;
constexpr int kMaxFields = 255;
// Highest record count accepted: appends stop here, and Open treats a larger header count as one
// to cut down.
constexpr std::uint32_t kMaxRecords = 0x7FFFFFFF;

// Lengths must match, then bytes compare after toupper; this is how fields are found by name.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Only blanks are stripped, from both ends; tabs and other spaces stay.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

}  // namespace

// The mapping must go before the descriptor closes; Close leaves fd_ at -1, so a closed table is
// not closed twice.
DbfTable::~DbfTable() {
  Unmap();
  if (fd_ >= 0) CloseFile(fd_);
}

void DbfTable::Unmap() {
  if (map_ != nullptr) ::munmap(map_, map_length_);
  map_ = nullptr;
  map_length_ = 0;
  // Zero valid bytes makes the next Mapped measure the file again.
  map_valid_ = 0;
}

// Returns a pointer covering [offset, offset + n), or nullptr so the caller reads with ReadAt
// instead. It refuses while the save log captures or holds writes for this descriptor, because
// those bytes are not in the file yet. It measures again when the range passes the measured length
// or TruncationCount moved, since a cut file must not be read through stale pages.
const char* DbfTable::Mapped(std::int64_t offset, std::size_t n) {
  if (fd_ < 0 || !RealFileAccess() || LogCapturing()) return nullptr;
  if (const WriteOverlay& held = LogOverlay(); !held.empty() && held.Holds(fd_)) return nullptr;
  const std::int64_t end = offset + std::int64_t(n);
  if (end > map_valid_ || map_truncations_ != TruncationCount()) {
    // Measure again (the file grew, or something was cut), and map anew
    // with room to grow when the mapping is too short.
    const std::int64_t size = DiskLength(fd_);
    map_truncations_ = TruncationCount();
    map_valid_ = 0;
    // map_valid_ stays 0 here, so the next call measures again instead of trusting an old length.
    if (size < 0 || end > size) return nullptr;
    // Only a file larger than the mapping causes a remap; a shrunk file keeps its mapping, bounded
    // by map_valid_.
    if (std::size_t(size) > map_length_) {
      Unmap();
      // Room to grow: a 4,000,000-byte file maps 4,000,000 + 1,000,000 + 1,048,576 = 6,048,576
      // bytes, so appends can be read without remapping.
      const std::size_t length = std::size_t(size) + std::size_t(size) / 4 + (std::size_t(1) << 20);
      // Read-only: nothing writes through the mapping, so a stray write
      // cannot reach the table.
      void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
      if (p == MAP_FAILED) return nullptr;
      map_ = static_cast<char*>(p);
      map_length_ = length;
    }
    // Validity stops at the file length, not the mapping length, because pages past the end of the
    // file cannot be read.
    map_valid_ = size;
  }
  return map_ + offset;
}

// Changes only header_ bytes 1 to 3 in memory; the callers decide whether and when they reach the
// file.
void DbfTable::StampDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts years since 1900, so it is stored modulo 256 in one byte.
  header_[1] = static_cast<std::uint8_t>(local.tm_year % 256);  // years since 1900
  header_[2] = static_cast<std::uint8_t>(local.tm_mon + 1);
  header_[3] = static_cast<std::uint8_t>(local.tm_mday);
}

// Truncates any existing file; nothing is written until EndDefinition. record_length_ starts at 1
// for the deletion mark.
int DbfTable::Create(std::string_view file_name, std::unique_ptr<DbfTable>& out) {
  if (file_name.empty()) return dberr::kBadArgument;
  int fd = -1;
  if (int rc = OpenFile(file_name, O_RDWR | O_CREAT | O_TRUNC, fd); rc != 0) return rc;
  std::unique_ptr<DbfTable> table(new DbfTable());
  table->fd_ = fd;
  table->file_name_ = std::string(file_name);
  table->writable_ = true;
  table->defining_ = true;
  table->record_length_ = 1;
  out = std::move(table);
  return 0;
}

// The name is trimmed, must be 1 to 10 letters, digits or underscores starting with a letter, and
// is compared and stored upper case, so "Name" and "NAME" are duplicates.
int DbfTable::DefineField(std::string_view name, std::string_view type, int width, int decimals) {
  if (!defining_) return dberr::kWrongState;
  name = Trimmed(name);
  if (name.empty() || name.size() > 10 || type.size() != 1) return dberr::kBadDefinition;
  for (char c : name) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return dberr::kBadDefinition;
  }
  if (!std::isalpha(static_cast<unsigned char>(name[0]))) return dberr::kBadDefinition;
  char t = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  switch (t) {
    case 'C':
      if (width < 1 || width > 254 || decimals != 0) return dberr::kBadDefinition;
      break;
    case 'N':
      // Decimals leave room for a digit and the point: width 5 allows at most 3 decimals.
      if (width < 1 || width > 19 || decimals < 0 || (decimals > 0 && decimals > width - 2)) {
        return dberr::kBadDefinition;
      }
      break;
    case 'D':
      if (width != 8 || decimals != 0) return dberr::kBadDefinition;
      break;
    case 'L':
      if (width != 1 || decimals != 0) return dberr::kBadDefinition;
      break;
    default:
      return dberr::kBadDefinition;
  }
  // At most 255 fields and a record of at most 4000 bytes, the deletion mark included.
  if (fields_.size() >= kMaxFields || record_length_ + width > 4000) return dberr::kBadDefinition;
  DbfField field;
  for (char c : name) field.name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const DbfField& other : fields_) {
    if (other.name == field.name) return dberr::kBadDefinition;
  }
  field.type = t;
  field.width = width;
  field.decimals = decimals;
  // The running record length is the next free offset, so the first field sits at offset 1, just
  // after the mark.
  field.offset = record_length_;
  record_length_ += width;
  fields_.push_back(field);
  return 0;
}

// The header length is 32 plus 32 per field plus the terminator: 3 fields give 129. The trailing
// 1Ah is written but is not counted in it.
int DbfTable::EndDefinition() {
  if (!defining_) return dberr::kWrongState;
  if (fields_.empty()) return dberr::kBadDefinition;
  header_length_ = 32 + 32 * static_cast<int>(fields_.size()) + 1;
  std::memset(header_, 0, sizeof header_);
  header_[0] = kVersion;
  StampDate();
  Put32(header_ + 4, 0);
  Put16(header_ + 8, static_cast<std::uint16_t>(header_length_));
  Put16(header_ + 10, static_cast<std::uint16_t>(record_length_));
  header_[29] = kCodePage437;
  std::string bytes(reinterpret_cast<const char*>(header_), 32);
  for (const DbfField& field : fields_) {
    std::uint8_t d[32] = {};
    std::memcpy(d, field.name.data(), field.name.size());
    d[11] = static_cast<std::uint8_t>(field.type);
    d[16] = static_cast<std::uint8_t>(field.width);
    d[17] = static_cast<std::uint8_t>(field.decimals);
    bytes.append(reinterpret_cast<const char*>(d), 32);
  }
  bytes.push_back(static_cast<char>(kTerminator));
  bytes.push_back(static_cast<char>(kEndOfFile));
  // On a failed write or truncate, defining_ stays true, so Close tries EndDefinition again.
  if (int rc = WriteAt(fd_, bytes.data(), bytes.size(), 0); rc != 0) return rc;
  // Cutting the file at the new end removes whatever the old file held beyond it.
  if (int rc = TruncateFile(fd_, std::int64_t(bytes.size())); rc != 0) return rc;
  record_count_ = 0;
  defining_ = false;
  unsynced_ = true;
  return 0;
}

// On every early return the half-built table is destroyed, and its destructor closes the
// descriptor.
int DbfTable::Open(std::string_view file_name, bool writable, std::unique_ptr<DbfTable>& out) {
  if (file_name.empty()) return dberr::kBadArgument;
  int fd = -1;
  if (int rc = OpenFile(file_name, writable ? O_RDWR : O_RDONLY, fd); rc != 0) return rc;
  std::unique_ptr<DbfTable> table(new DbfTable());
  table->fd_ = fd;
  table->file_name_ = std::string(file_name);
  table->writable_ = writable;
  std::int64_t size = FileLength(fd);
  if (size < 0) return IoErrorCode(errno);
  if (size < 32) return dberr::kNotDbase;
  if (int rc = ReadAt(fd, table->header_, 32, 0); rc != 0) return rc;
  const std::uint8_t* h = table->header_;
  // The mask ignores bits 4 and 7, so 0x83 (0x83 & 0x6F = 0x03) passes as well as 0x03.
  if ((h[0] & 0x6F) != 0x03) return dberr::kNotDbase;
  std::uint32_t count = Get32(h + 4);
  int header_length = Get16(h + 8);
  int record_length = Get16(h + 10);
  // 65 bytes is the smallest header: 32 bytes, one descriptor and the terminator.
  if (header_length < 32 + 32 + 1 || record_length < 2 || header_length > size) {
    return dberr::kNotDbase;
  }
  std::vector<std::uint8_t> descriptors(static_cast<std::size_t>(header_length - 32));
  if (int rc = ReadAt(fd, descriptors.data(), descriptors.size(), 32); rc != 0) return rc;
  int offset = 1;
  std::size_t pos = 0;
  bool terminated = false;
  // Descriptors are read 32 bytes at a time until 0Dh appears at a descriptor boundary; running
  // out of bytes first leaves terminated false.
  while (pos < descriptors.size()) {
    if (descriptors[pos] == kTerminator) {
      terminated = true;
      break;
    }
    if (pos + 32 > descriptors.size()) break;
    const std::uint8_t* d = descriptors.data() + pos;
    DbfField field;
    // The name takes up to 11 bytes and stops at the first NUL.
    for (int i = 0; i < 11 && d[i] != 0; ++i) field.name.push_back(static_cast<char>(d[i]));
    while (!field.name.empty() && field.name.back() == ' ') field.name.pop_back();
    field.type = static_cast<char>(d[11]);
    field.width = d[16];
    field.decimals = d[17];
    // Character fields wider than 255 keep the high byte of the width in
    // the decimals byte (a common extension); dBASE III itself never does.
    if (field.type == 'C' && d[17] != 0 && field.width + 256 * d[17] <= 4000 &&
        offset + field.width + 256 * d[17] <= record_length) {
      field.width += 256 * d[17];
      field.decimals = 0;
    }
    // F and M are accepted from existing files, although DefineField never creates them.
    if (std::strchr("CNDLFM", field.type) == nullptr || field.type == '\0' || field.width < 1 || field.name.empty()) {
      return dberr::kNotDbase;
    }
    field.offset = offset;
    offset += field.width;
    table->fields_.push_back(std::move(field));
    pos += 32;
    if (table->fields_.size() > kMaxFields) return dberr::kNotDbase;
  }
  // The field widths plus the mark must add up exactly to the header's record length.
  if (!terminated || table->fields_.empty() || offset != record_length) return dberr::kNotDbase;
  // The header length must end right after the descriptors' terminator (a
  // filler byte after it is allowed): a header length that does not
  // describe the file would have the records read, and cut, in the wrong
  // place.
  const std::size_t header_end = pos + 1;
  if (header_end != descriptors.size() && !(header_end + 1 == descriptors.size() && descriptors.back() == 0))
    return dberr::kNotDbase;
  // Only whole records count, so a torn tail is left out.
  std::int64_t present = (size - header_length) / record_length;
  // A header counting fewer records than the file holds complete (a copy
  // from another program, a kill between a record and its count in bulk
  // work): every complete record after the count that begins with a
  // deletion mark is kept, so that the next append never overwrites it.
  if (count < present && count < kMaxRecords) {
    std::uint32_t whole = count;
    std::string record(static_cast<std::size_t>(record_length), '\0');
    while (whole < present && whole < kMaxRecords &&
           ReadAt(fd, record.data(), record.size(), header_length + std::int64_t(whole) * record_length) == 0 &&
           (record[0] == ' ' || record[0] == '*'))
      ++whole;
    if (whole > count) {
      table->records_recovered_ = whole - count;
      count = whole;
      Put32(table->header_ + 4, count);
      // A read-only open keeps the corrected count in memory only.
      if (writable) {
        if (int rc = WriteAt(fd, table->header_ + 4, 4, 4); rc != 0) return rc;
        table->unsynced_ = true;
      }
    }
  }
  // A header counting more records than the file holds (a power cut in the
  // middle of an append, or a copy cut short) is read as the whole records
  // present; a torn last record is dropped.
  if (count > present || count > kMaxRecords) {
    std::uint32_t whole = std::uint32_t(std::min<std::int64_t>(present, kMaxRecords));
    table->records_dropped_ = count - whole;
    count = whole;
    Put32(table->header_ + 4, count);
    if (writable) {
      if (int rc = WriteAt(fd, table->header_ + 4, 4, 4); rc != 0) return rc;
      std::int64_t end = header_length + std::int64_t(count) * record_length;
      if (int rc = TruncateFile(fd, end); rc != 0) return rc;
      std::uint8_t eof = kEndOfFile;
      if (int rc = WriteAt(fd, &eof, 1, end); rc != 0) return rc;
      table->unsynced_ = true;
    }
  }
  table->header_length_ = header_length;
  table->record_length_ = record_length;
  table->record_count_ = count;
  out = std::move(table);
  return 0;
}

// Returns a zero-based index, or -1: positive numbers count from 1, 0 searches by trimmed name
// without case, and negative numbers never match.
int DbfTable::FindField(int field_number, std::string_view name) const {
  if (field_number > 0) {
    return field_number <= static_cast<int>(fields_.size()) ? field_number - 1 : -1;
  }
  if (field_number < 0) return -1;
  name = Trimmed(name);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (EqualNoCase(fields_[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

int DbfTable::ReadRecord(std::uint32_t number, std::string& record) {
  if (defining_) return dberr::kWrongState;
  if (number < 1 || number > record_count_) return dberr::kBadRecordNumber;
  // Header 129 and record length 51 put record 3 at 129 + 2 * 51 = 231.
  const std::int64_t at = header_length_ + std::int64_t(number - 1) * record_length_;
  if (const char* p = Mapped(at, std::size_t(record_length_))) {
    record.assign(p, std::size_t(record_length_));
    return 0;
  }
  record.resize(static_cast<std::size_t>(record_length_));
  return ReadAt(fd_, record.data(), record.size(), at);
}

int DbfTable::ReadRecords(std::uint32_t first, std::uint32_t count, char* buffer) {
  if (defining_) return dberr::kWrongState;
  // The test is written as first - 1 > record_count_ - count, so it cannot overflow as first - 1 +
  // count could.
  if (first < 1 || count > record_count_ || first - 1 > record_count_ - count) {
    return dberr::kBadRecordNumber;
  }
  const std::size_t n = std::size_t(count) * std::size_t(record_length_);
  const std::int64_t at = header_length_ + std::int64_t(first - 1) * record_length_;
  if (const char* p = Mapped(at, n)) {
    std::memcpy(buffer, p, n);
    return 0;
  }
  return ReadAt(fd_, buffer, n, at);
}

// Returns nullptr for a bad range, while defining, or when the mapping is refused; callers then
// read another way.
const char* DbfTable::MappedRecords(std::uint32_t first, std::uint32_t count) {
  if (defining_ || first < 1 || count > record_count_ || first - 1 > record_count_ - count) return nullptr;
  return Mapped(header_length_ + std::int64_t(first - 1) * record_length_, std::size_t(count) * record_length_);
}

// out is resized first, and every number is checked before any byte is copied.
int DbfTable::ReadRecordList(const std::uint32_t* numbers, int count, std::string& out) {
  if (defining_) return dberr::kWrongState;
  const std::size_t length = std::size_t(record_length_);
  out.resize(std::size_t(count < 0 ? 0 : count) * length);
  for (int i = 0; i < count; ++i) {
    if (numbers[i] < 1 || numbers[i] > record_count_) return dberr::kBadRecordNumber;
  }
  // One look at the mapping covers every record on file.
  if (const char* records = count > 0 ? Mapped(header_length_, std::size_t(record_count_) * length) : nullptr) {
    for (int i = 0; i < count; ++i)
      std::memcpy(out.data() + std::size_t(i) * length, records + (numbers[i] - 1) * length, length);
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const std::int64_t at = header_length_ + std::int64_t(numbers[i] - 1) * record_length_;
    if (int rc = ReadAt(fd_, out.data() + std::size_t(i) * length, length, at); rc != 0) return rc;
  }
  return 0;
}

// Number 0 appends and returns the new number in number; otherwise the record must already exist.
int DbfTable::WriteRecord(std::uint32_t& number, std::string_view record) {
  if (defining_) return dberr::kWrongState;
  if (!writable_) return dberr::kReadOnly;
  if (record.size() != static_cast<std::size_t>(record_length_)) return dberr::kWrongWidth;
  unsynced_ = true;
  if (number != 0) {
    if (number > record_count_) return dberr::kBadRecordNumber;
    // Inside a change bracket, each record that existed at BeginChange keeps its first old image
    // once, so an undo restores the state from before the bracket. Records appended during the
    // bracket are not kept, because the undo cuts them off.
    if (changing_ && number <= undo_count_) {
      bool kept = false;
      for (const auto& entry : undo_records_) kept = kept || entry.first == number;
      if (!kept) {
        std::string old;
        if (int rc = ReadRecord(number, old); rc != 0) return rc;
        undo_records_.emplace_back(number, std::move(old));
      }
    }
    int rc = WriteAt(fd_, record.data(), record.size(), header_length_ + std::int64_t(number - 1) * record_length_);
    if (rc == 0) rc = WriteDate();
    return rc;
  }
  if (record_count_ >= kMaxRecords) return dberr::kBadRecordNumber;
  // The record and the end byte first, then the count that makes it part of
  // the table: a crash in between leaves the table as it was.
  std::int64_t at = header_length_ + std::int64_t(record_count_) * record_length_;
  append_buffer_.assign(record);
  append_buffer_.push_back(static_cast<char>(kEndOfFile));
  if (int rc = WriteAt(fd_, append_buffer_.data(), append_buffer_.size(), at); rc != 0) {
    // Put the end byte back where it was and drop what got past it; the
    // count is unchanged.
    std::uint8_t eof = kEndOfFile;
    // The count was never raised, so putting the end byte back and cutting after it restores the
    // old file.
    if (WriteAt(fd_, &eof, 1, at) == 0) (void)TruncateFile(fd_, at + 1);
    return rc;
  }
  // The date and the count are adjacent at bytes 1 to 7, so one write updates both; header_ and
  // record_count_ change only after it succeeds.
  std::uint8_t new_header[7];
  StampDate();
  std::memcpy(new_header, header_ + 1, 3);
  Put32(new_header + 3, record_count_ + 1);
  if (int rc = WriteAt(fd_, new_header, sizeof new_header, 1); rc != 0) return rc;
  ++record_count_;
  std::memcpy(header_ + 1, new_header, sizeof new_header);
  number = record_count_;
  return 0;
}

// undo_count_ is the count to go back to: records past it are appends made inside this bracket.
void DbfTable::BeginChange() {
  changing_ = true;
  undo_count_ = record_count_;
  undo_records_.clear();
}

void DbfTable::EndChange() {
  changing_ = false;
  undo_records_.clear();
}

// The kept images are written back in reverse, and every step runs even after a failure; the first
// failing code is returned. A read-only or still-defining table only ends the bracket.
int DbfTable::UndoChanges() {
  if (!writable_ || defining_) {
    EndChange();
    return 0;
  }
  int first = 0;
  auto note = [&first](int rc) {
    if (rc != 0 && first == 0) first = rc;
  };
  for (auto it = undo_records_.rbegin(); it != undo_records_.rend(); ++it) {
    note(WriteAt(fd_, it->second.data(), it->second.size(),
                 header_length_ + std::int64_t(it->first - 1) * record_length_));
  }
  std::int64_t end = header_length_ + std::int64_t(undo_count_) * record_length_;
  // A file longer than the old end plus its 1Ah still holds appended bytes, even when the count
  // already matches.
  if (record_count_ != undo_count_ || FileLength(fd_) > end + 1) {
    record_count_ = undo_count_;
    std::uint8_t count[4];
    Put32(count, record_count_);
    note(WriteAt(fd_, count, 4, 4));
    std::memcpy(header_ + 4, count, 4);
    std::uint8_t eof = kEndOfFile;
    note(WriteAt(fd_, &eof, 1, end));
    note(TruncateFile(fd_, end + 1));
  }
  EndChange();
  return first;
}

// Skips the fsync when nothing was written since the last one.
int DbfTable::Sync() {
  if (!unsynced_) return 0;
  if (int rc = SyncFile(fd_); rc != 0) return rc;
  unsynced_ = false;
  return 0;
}

// The date of the last change, written with the change itself (part of its
// operation), so that closing a table writes nothing: another copy of the
// program may have changed the header since.
int DbfTable::WriteDate() {
  std::uint8_t date[3];
  std::memcpy(date, header_ + 1, 3);
  StampDate();
  // When the day has not changed, nothing is written.
  if (std::memcmp(date, header_ + 1, 3) == 0) return 0;
  if (int rc = WriteAt(fd_, header_ + 1, 3, 1); rc != 0) {
    // The old date goes back into header_ so the memory copy still matches the file.
    std::memcpy(header_ + 1, date, 3);
    return rc;
  }
  return 0;
}

// Only the count and the 32-byte header are read again; header_length_, record_length_ and the
// fields are kept as they were.
int DbfTable::Reload() {
  // The mapping stays; what it may be read up to is measured again.
  map_valid_ = 0;
  std::uint8_t header[32];
  if (int rc = ReadAt(fd_, header, sizeof header, 0); rc != 0) return rc;
  const std::uint32_t count = Get32(header + 4);
  const std::int64_t size = FileLength(fd_);
  // A count the file does not hold is not taken (the start-up check sets
  // such a table right).
  if (size < 0 || header_length_ + std::int64_t(count) * record_length_ > size) return dberr::kPastEnd;
  std::memcpy(header_, header, sizeof header);
  record_count_ = count;
  return 0;
}

// A table still being defined gets its header written here; otherwise closing writes nothing. fd_
// is set to -1 so the destructor does not close it again.
int DbfTable::Close() {
  int rc = 0;
  if (defining_) rc = EndDefinition();
  Unmap();
  if (int close_rc = CloseFile(fd_); close_rc != 0 && rc == 0) rc = close_rc;
  fd_ = -1;
  return rc;
}

}  // namespace kelvo::db
