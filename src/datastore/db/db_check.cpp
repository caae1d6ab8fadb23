// Checks of an index: its tree alone (at every start), and its agreement
// with its table (after a crash).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "datastore/db/dbase.h"
#include "datastore/db/dbf_table.h"
#include "datastore/db/handles.h"
#include "datastore/db/ndx_index.h"

namespace kelvo {

namespace {

using Entry = std::pair<std::string, std::uint32_t>;

// The keys the table's live records should have in the index, in index order.
int ExpectedEntries(db::DbfTable& table, const DbKeyFields& key, int key_length, bool skip_deleted,
                    std::vector<Entry>& expected) {
  const auto& fields = table.fields();
  for (int n : key.field_numbers) {
    // Field numbers count from 1. A bad one fails before any record is read.
    if (n < 1 || n > int(fields.size())) return dberr::kNoSuchField;
  }
  const std::uint32_t count = table.record_count();
  const std::size_t length = std::size_t(table.record_length());
  constexpr std::uint32_t kChunk = 512;
  std::vector<char> buffer(kChunk * length);
  expected.clear();
  expected.reserve(count);
  std::string k;
  // With 1000 records the chunks are 1–512 (512 records) and 513–1000 (488 records).
  for (std::uint32_t first = 1; first <= count; first += kChunk) {
    std::uint32_t n = std::min<std::uint32_t>(kChunk, count - first + 1);
    if (int rc = table.ReadRecords(first, n, buffer.data()); rc != 0) return rc;
    for (std::uint32_t i = 0; i < n; ++i) {
      const char* record = buffer.data() + i * length;
      // '*' in the first byte marks a deleted record.
      if (skip_deleted && record[0] == '*') continue;
      k.clear();
      for (int f : key.field_numbers) {
        const db::DbfField& field = fields[std::size_t(f - 1)];
        k.append(record + field.offset, std::size_t(field.width));
      }
      // Pads with spaces or cuts to the key length: fields of widths 10 and 5 under key length 12
      // lose their last 3 bytes.
      k.resize(std::size_t(key_length), ' ');
      if (key.upper_case) {
        for (char& c : k) {
          // Only ASCII letters are raised.
          if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        }
      }
      expected.emplace_back(k, first + i);
    }
  }
  // Sorted by key, then record number, so the list can be compared pair by pair with the entries
  // the index gives.
  std::sort(expected.begin(), expected.end());
  return 0;
}

}  // namespace

// With sample_every 0 only the tree is checked. With 100, entries 0, 100, 200 and so on are also
// copied into samples.
int DbIndexCheck(int index_handle, DbIndexShape& shape, std::uint64_t sample_every) {
  shape = DbIndexShape{};
  db::NdxIndex* index = db::IndexForHandle(index_handle);
  if (index == nullptr) return dberr::kBadHandle;
  if (sample_every == 0) return index->CheckTree(shape.entries, shape.depth, shape.highest_record);
  std::uint64_t seen = 0;
  const std::size_t length = std::size_t(index->key_length());
  const db::NdxIndex::EntryVisitor visit = [&](const std::uint8_t* key, std::uint32_t record) {
    if (seen++ % sample_every == 0)
      shape.samples.emplace_back(std::string(reinterpret_cast<const char*>(key), length), record);
  };
  return index->CheckTree(shape.entries, shape.depth, shape.highest_record, &visit);
}

int DbLiveRecordCount(int table_handle, std::uint64_t& live) {
  live = 0;
  db::DbfTable* table = db::TableForHandle(table_handle);
  if (table == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  const std::uint32_t count = table->record_count();
  const std::size_t length = std::size_t(table->record_length());
  constexpr std::uint32_t kChunk = 2048;
  std::vector<char> buffer;
  for (std::uint32_t first = 1; first <= count; first += kChunk) {
    const std::uint32_t n = std::min<std::uint32_t>(kChunk, count - first + 1);
    // Mapped records are read in place; otherwise the chunk is copied into the buffer.
    const char* records = table->MappedRecords(first, n);
    if (records == nullptr) {
      buffer.resize(std::size_t(n) * length);
      if (int rc = table->ReadRecords(first, n, buffer.data()); rc != 0) return rc;
      records = buffer.data();
    }
    for (std::uint32_t i = 0; i < n; ++i) live += records[std::size_t(i) * length] != '*';
    // Stops after the chunk that ends at count, so first is never advanced past the 32-bit limit
    // when count is near it.
    if (first > count - n) break;
  }
  return 0;
}

int DbIndexAgrees(int table_handle, int index_handle, const DbKeyFields& key, bool skip_deleted, bool& agrees) {
  agrees = false;
  db::DbfTable* table = db::TableForHandle(table_handle);
  db::NdxIndex* index = db::IndexForHandle(index_handle);
  if (table == nullptr || index == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  std::vector<Entry> expected;
  if (int rc = ExpectedEntries(*table, key, index->key_length(), skip_deleted, expected); rc != 0) {
    return rc;
  }
  std::vector<Entry> found;
  // A failure of Entries, given expected.size() as its limit, counts as disagreement: agrees stays
  // false and 0 is returned.
  if (index->Entries(found, expected.size()) != 0) return 0;  // damaged, or too many entries
  // Equal only with the same keys, on the same records, in the same number.
  agrees = found == expected;
  return 0;
}

}  // namespace kelvo
