// Bulk index builds: from a key list in memory, or for a whole table with
// the keys held as short sort codes (key_codes.h) in bounded memory (sorted
// runs spilled to a scratch file and merged when they do not fit).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <queue>
#include <string>
#include <system_error>
#include <thread>

#include "datastore/db/dbase.h"
#include "datastore/db/dbf_table.h"
#include "datastore/db/file_io.h"
#include "datastore/db/handles.h"
#include "datastore/db/key_codes.h"
#include "datastore/db/ndx_bulk.h"
#include "datastore/db/ndx_index.h"

namespace kelvo {

namespace {

using db::NdxBulkWriter;
using db::NdxIndex;

// Memory for the keys of one reindex run, shared by its indexes.
std::size_t g_sort_memory = std::size_t(48) << 20;
constexpr std::size_t kReadChunkBytes = std::size_t(256) << 10;
constexpr std::size_t kRunBufferBytes = std::size_t(64) << 10;
// Tables smaller than twice this are scanned by one thread.
constexpr std::uint32_t kParallelRecords = 20000;

// After a failed build the index is left empty but readable.
void LeaveEmpty(NdxIndex& index) {
  if (index.BeginRebuild() != 0) return;
  NdxBulkWriter writer(index, 0);
  if (writer.Begin() == 0) (void)writer.Finish();
}

// Sorts and writes one index that BeginRebuild has emptied; safe to run
// beside the same for other indexes.
int WriteSorted(NdxIndex& index, const DbKeyList& keys) {
  std::vector<std::uint32_t> order;
  db::SortKeyOrder(keys, order);
  NdxBulkWriter writer(index, keys.size());
  int rc = writer.Begin();
  for (std::size_t i = 0; rc == 0 && i < order.size(); ++i) {
    rc = writer.Add(reinterpret_cast<const std::uint8_t*>(keys.key(order[i])), keys.record(order[i]));
  }
  if (rc == 0) rc = writer.Finish();
  return rc;
}

// Sorted runs of fixed-width entries kept in one unlinked scratch file.
class RunFile {
 public:
  RunFile() = default;
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  ~RunFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  void set_directory(std::string dir) { dir_ = std::move(dir); }
  bool empty() const { return runs_.empty(); }

  // Appends n sorted entries of size bytes as one run.
  int Spill(const std::uint8_t* entries, std::size_t n, std::size_t size) {
    if (fd_ < 0) {
      if (int rc = OpenScratch(); rc != 0) return rc;
    }
    if (int rc = db::WriteAt(fd_, entries, n * size, end_); rc != 0) return rc;
    runs_.push_back(Run{end_, n});
    end_ += std::int64_t(n * size);
    return 0;
  }

  // Hands every entry of the runs, merged in order, to emit (which returns
  // an error code).
  template <class Emit>
  int Merge(std::size_t size, Emit&& emit) {
    struct Reader {
      std::int64_t next = 0;   // file offset of the next unread entry
      std::uint64_t left = 0;  // entries not yet read from the file
      std::vector<std::uint8_t> buffer;
      std::size_t pos = 0, filled = 0;
      const std::uint8_t* current() const { return buffer.data() + pos; }
    };
    std::vector<Reader> readers(runs_.size());
    const std::size_t per_read = std::max<std::size_t>(1, kRunBufferBytes / size);
    auto refill = [&](Reader& r) -> int {
      std::size_t n = std::size_t(std::min<std::uint64_t>(r.left, per_read));
      r.buffer.resize(n * size);
      if (n > 0) {
        if (int rc = db::ReadAt(fd_, r.buffer.data(), n * size, r.next); rc != 0) return rc;
      }
      r.next += std::int64_t(n * size);
      r.left -= n;
      r.pos = 0;
      r.filled = n * size;
      return 0;
    };
    // Entries hold distinct record numbers, so no two compare equal.
    auto after = [&](std::size_t a, std::size_t b) {
      return db::EntryLess(readers[b].current(), readers[a].current(), size);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(after)> heap(after);
    for (std::size_t i = 0; i < runs_.size(); ++i) {
      readers[i].next = runs_[i].offset;
      readers[i].left = runs_[i].count;
      if (int rc = refill(readers[i]); rc != 0) return rc;
      if (readers[i].filled > 0) heap.push(i);
    }
    while (!heap.empty()) {
      std::size_t i = heap.top();
      heap.pop();
      Reader& r = readers[i];
      if (int rc = emit(r.current()); rc != 0) return rc;
      r.pos += size;
      if (r.pos == r.filled) {
        if (int rc = refill(r); rc != 0) return rc;
      }
      if (r.pos < r.filled) heap.push(i);
    }
    return 0;
  }

 private:
  struct Run {
    std::int64_t offset;
    std::uint64_t count;
  };
  int OpenScratch() {
    std::string pattern = (dir_.empty() ? std::string(".") : dir_) + "/KVSORTXXXXXX";
    fd_ = ::mkstemp(pattern.data());
    if (fd_ < 0) return db::IoErrorCode(errno);
    ::unlink(pattern.c_str());
    return 0;
  }
  int fd_ = -1;
  std::int64_t end_ = 0;
  std::string dir_;
  std::vector<Run> runs_;
};
}  // namespace

void DbSetSortMemory(std::size_t bytes) { g_sort_memory = bytes; }

void DbKeyList::Reserve(std::size_t entries) {
  keys_.reserve(entries * std::size_t(key_length_));
  records_.reserve(entries);
}

char* DbKeyList::AddSlot(std::uint32_t record_number) {
  std::size_t at = keys_.size();
  keys_.resize(at + std::size_t(key_length_));
  records_.push_back(record_number);
  return keys_.data() + at;
}

void DbKeyList::Add(std::string_view key, std::uint32_t record_number) {
  std::size_t n = std::min<std::size_t>(key.size(), std::size_t(key_length_));
  keys_.insert(keys_.end(), key.data(), key.data() + n);
  keys_.insert(keys_.end(), std::size_t(key_length_) - n, ' ');
  records_.push_back(record_number);
}

int DbIndexBuild(int handle, const DbKeyList& entries) {
  NdxIndex* index = db::IndexForHandle(handle);
  if (index == nullptr) return dberr::kBadHandle;
  if (entries.key_length() != index->key_length()) return dberr::kBadArgument;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries.record(i) == 0 || entries.record(i) > 0x7FFFFFFFu) return dberr::kBadRecordNumber;
  }
  int rc = index->BeginRebuild();
  if (rc == 0) rc = WriteSorted(*index, entries);
  if (rc != 0) LeaveEmpty(*index);
  return rc;
}

namespace {

// Where the keys of a reindex come from: a key function, or field lists.
struct KeySource {
  const DbKeyFunction* function = nullptr;
  struct Part {
    std::size_t offset, width;
  };
  std::vector<std::vector<Part>> parts;
  std::vector<bool> upper;
};

int Reindex(int table_handle, const std::vector<int>& index_handles, const KeySource& source, bool skip_deleted);

}  // namespace

int DbReindex(int table_handle, const std::vector<int>& index_handles, const DbKeyFunction& key_of, bool skip_deleted) {
  KeySource source;
  source.function = &key_of;
  return Reindex(table_handle, index_handles, source, skip_deleted);
}

int DbReindex(int table_handle, const std::vector<int>& index_handles, const std::vector<DbKeyFields>& keys,
              bool skip_deleted) {
  db::DbfTable* table = db::TableForHandle(table_handle);
  if (table == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  if (keys.size() != index_handles.size()) return dberr::kBadArgument;
  KeySource source;
  for (const DbKeyFields& fields : keys) {
    std::vector<KeySource::Part> parts;
    for (int number : fields.field_numbers) {
      int f = table->FindField(number, "");
      if (number < 1 || f < 0) return dberr::kNoSuchField;
      const db::DbfField& field = table->fields()[std::size_t(f)];
      parts.push_back({std::size_t(field.offset), std::size_t(field.width)});
    }
    source.parts.push_back(std::move(parts));
    source.upper.push_back(fields.upper_case);
  }
  return Reindex(table_handle, index_handles, source, skip_deleted);
}

namespace {

using db::KeyCoder;

// Hands the records numbered first to last, in order and in chunks of
// consecutive records, to visit(records, number of the first, count), which
// returns an error code. The chunks are read straight from the file's
// mapping where there is one: no copy.
template <class Visit>
int ScanChunks(db::DbfTable& table, std::uint32_t first_record, std::uint32_t last_record, Visit&& visit) {
  if (last_record < first_record) return 0;
  const std::size_t record_length = std::size_t(table.record_length());
  const std::uint32_t chunk = std::uint32_t(std::max<std::size_t>(1, kReadChunkBytes / record_length));
  const auto* mapped =
      reinterpret_cast<const std::uint8_t*>(table.MappedRecords(first_record, last_record - first_record + 1));
  std::vector<std::uint8_t> buffer;
  if (mapped == nullptr) buffer.resize(std::size_t(std::min(chunk, last_record - first_record + 1)) * record_length);
  for (std::uint32_t first = first_record; first <= last_record; first += chunk) {
    std::uint32_t n = std::min(chunk, last_record - first + 1);
    const std::uint8_t* records = buffer.data();
    if (mapped != nullptr)
      records = mapped + std::size_t(first - first_record) * record_length;
    else if (int rc = table.ReadRecords(first, n, reinterpret_cast<char*>(buffer.data())); rc != 0)
      return rc;
    if (int rc = visit(records, first, n); rc != 0) return rc;
    if (first > last_record - n) break;  // the last chunk (and no wrap past the top number)
  }
  return 0;
}

// Hands every live record numbered first to last, in order, to
// visit(record, number), which returns an error code.
template <class Visit>
int ScanTable(db::DbfTable& table, std::uint32_t first_record, std::uint32_t last_record, bool skip_deleted,
              Visit&& visit) {
  const std::size_t record_length = std::size_t(table.record_length());
  return ScanChunks(table, first_record, last_record,
                    [&](const std::uint8_t* records, std::uint32_t first, std::uint32_t n) {
                      for (std::uint32_t i = 0; i < n; ++i) {
                        const std::uint8_t* record = records + std::size_t(i) * record_length;
                        if (skip_deleted && record[0] == '*') continue;
                        if (int rc = visit(record, first + i); rc != 0) return rc;
                      }
                      return 0;
                    });
}

// Runs part(0) here and part(1) on a second thread when there are two
// processors; the first failing code is returned.
template <class Part>
int InTwoParts(bool two, Part&& part) {
  if (!two) return part(0);
  int second = 0;
  std::thread helper;
  try {
    helper = std::thread([&] { second = part(1); });
  } catch (const std::system_error&) {
    // No thread to be had: the second part after the first.
    int first = part(0);
    return first != 0 ? first : part(1);
  }
  int first = part(0);
  helper.join();
  return first != 0 ? first : second;
}

// The key function's key for one record, blank-padded or cut to length.
void FunctionKey(const KeySource& source, std::size_t slot, const std::uint8_t* record, std::size_t record_length,
                 std::string& key, std::uint8_t* out, std::size_t length) {
  key.clear();
  (*source.function)(slot, std::string_view(reinterpret_cast<const char*>(record), record_length), key);
  std::size_t n = std::min(key.size(), length);
  std::memcpy(out, key.data(), n);
  std::memset(out + n, ' ', length - n);
}

// One index being rebuilt.
struct Build {
  NdxIndex* index = nullptr;
  std::size_t key_length = 0;
  std::unique_ptr<KeyCoder> coder;
  std::size_t size = 0;                     // bytes per entry
  std::unique_ptr<std::uint8_t[]> entries;  // entries not yet in a run (not cleared first)
  std::size_t held = 0;
  RunFile runs;
  int result = 0;
};

// Writes the sorted entries of one build into its index: keys rebuilt from
// their codes, and equal codes (equal keys) refused by a unique index.
class EntryWriter {
 public:
  EntryWriter(Build& build, std::uint64_t total)
      : coder_(*build.coder), writer_(*build.index, total), previous_(coder_.code_bytes()) {}
  int Begin() { return writer_.Begin(); }
  int Add(const std::uint8_t* entry) {
    // Keys that are all alike have no code bytes at all (and no buffer to
    // compare with): every entry after the first is then the same key.
    const std::size_t code = coder_.code_bytes();
    const bool same = has_previous_ && (code == 0 || std::memcmp(previous_.data(), entry, code) == 0);
    if (code != 0) std::memcpy(previous_.data(), entry, code);
    has_previous_ = true;
    return writer_.AddInOrder(coder_.Record(entry), same, [&](std::uint8_t* key) { coder_.Decode(entry, key); });
  }
  int Finish() { return writer_.Finish(); }

 private:
  const KeyCoder& coder_;
  NdxBulkWriter writer_;
  std::vector<std::uint8_t> previous_;
  bool has_previous_ = false;
};

int WriteBuild(Build& b, std::uint64_t total) {
  EntryWriter writer(b, total);
  int rc = writer.Begin();
  if (rc != 0) return rc;
  if (b.runs.empty()) {
    db::SortEntries(b.entries.get(), b.held, b.size);
    for (std::size_t i = 0; rc == 0 && i < b.held; ++i) rc = writer.Add(&b.entries[i * b.size]);
  } else {
    if (b.held > 0) {
      db::SortEntries(b.entries.get(), b.held, b.size);
      rc = b.runs.Spill(b.entries.get(), b.held, b.size);
    }
    b.entries.reset();
    if (rc == 0) rc = b.runs.Merge(b.size, [&](const std::uint8_t* e) { return writer.Add(e); });
  }
  b.entries.reset();
  if (rc == 0) rc = writer.Finish();
  return rc;
}

// The state one build shares between its steps.
struct Rebuild {
  db::DbfTable* table = nullptr;
  const KeySource* source = nullptr;
  bool skip_deleted = false;
  std::vector<Build> builds;
  std::size_t record_length = 0;
  std::size_t longest_key = 0;
  // The table in two halves, scanned side by side when there is a second
  // processor and the keys come from field lists (a key function may not
  // be safe to call from two threads).
  std::uint32_t count = 0, half = 0;
  bool two = false;
  std::uint64_t live[2] = {0, 0};  // live records of each half
  std::uint64_t total = 0;
  std::size_t held_max = 0;  // entries each index holds in memory
  std::uint32_t FirstOf(int part) const { return part == 0 ? 1u : half + 1; }
  std::uint32_t LastOf(int part) const { return part == 0 ? half : count; }
  bool KeysFromFunction() const { return source->function != nullptr; }
  // The key of index s for a record, where its coder reads it: the record
  // itself (field lists) or the function's key padded into `padded`.
  const std::uint8_t* KeyBytes(std::size_t s, const std::uint8_t* record, std::string& key,
                               std::uint8_t* padded) const {
    if (!KeysFromFunction()) return record;
    FunctionKey(*source, s, record, record_length, key, padded, builds[s].key_length);
    return padded;
  }
};

// First pass: the byte ranges of the records' key fields (or of the
// function's keys), and the number of live records in each half.
int MeasureKeys(Rebuild& r, std::vector<db::ByteRanges>& ranges) {
  std::string key;
  std::vector<std::uint8_t> padded(r.longest_key + 1);
  if (!r.KeysFromFunction()) {
    // Only the bytes from the first key field to the end of the last.
    std::size_t span_first = r.record_length, span_end = 0;
    for (const auto& parts : r.source->parts) {
      for (const KeySource::Part& part : parts) {
        span_first = std::min(span_first, part.offset);
        span_end = std::max(span_end, part.offset + part.width);
      }
    }
    if (span_end <= span_first) span_first = span_end = 0;
    ranges.assign(2, db::ByteRanges(span_first, span_end - span_first));
    // Deleted records are measured too: wider ranges still code every key.
    int rc = InTwoParts(r.two, [&](int part) {
      return ScanChunks(*r.table, r.FirstOf(part), r.LastOf(part),
                        [&](const std::uint8_t* records, std::uint32_t, std::uint32_t n) {
                          ranges[std::size_t(part)].AddMany(records, n, r.record_length);
                          std::uint32_t live = n;
                          if (r.skip_deleted) {
                            for (std::uint32_t i = 0; i < n; ++i) live -= records[i * r.record_length] == '*';
                          }
                          r.live[part] += live;
                          return 0;
                        });
    });
    ranges[0].Merge(ranges[1]);
    return rc;
  }
  for (const Build& b : r.builds) ranges.emplace_back(0, b.key_length);
  return ScanTable(*r.table, 1, r.count, r.skip_deleted, [&](const std::uint8_t* record, std::uint32_t) {
    for (std::size_t s = 0; s < r.builds.size(); ++s) ranges[s].Add(r.KeyBytes(s, record, key, padded.data()));
    ++r.live[0];
    return 0;
  });
}

// Each index's key coder from the measured ranges; the sum of their entry
// sizes.
std::size_t MakeCoders(Rebuild& r, const std::vector<db::ByteRanges>& ranges) {
  std::size_t all_sizes = 0;
  for (std::size_t s = 0; s < r.builds.size(); ++s) {
    Build& b = r.builds[s];
    std::vector<int> from(b.key_length, -1);
    if (!r.KeysFromFunction()) {
      std::size_t p = 0;
      for (const KeySource::Part& part : r.source->parts[s]) {
        for (std::size_t k = 0; k < part.width && p < b.key_length; ++k) from[p++] = int(part.offset + k);
      }
      b.coder = std::make_unique<KeyCoder>(std::move(from), r.source->upper[s], ranges[0]);
    } else {
      for (std::size_t p = 0; p < b.key_length; ++p) from[p] = int(p);
      b.coder = std::make_unique<KeyCoder>(std::move(from), false, ranges[s]);
    }
    b.size = b.coder->entry_bytes();
    all_sizes += b.size;
    std::filesystem::path dir = std::filesystem::path(b.index->file_name()).parent_path();
    b.runs.set_directory(dir.string());
  }
  return all_sizes;
}

// Second pass: the codes. When they all fit, the two halves fill their own
// parts of the entry lists side by side; otherwise one scan sorts and
// spills a run whenever the lists fill. A key the first pass did not see
// (a key function that changed its mind) is refused.
int GatherKeys(Rebuild& r) {
  if (r.held_max == r.total) {
    int rc = InTwoParts(r.two, [&](int part) {
      std::vector<std::size_t> at(r.builds.size(), part == 0 ? 0 : std::size_t(r.live[0]));
      std::string key;
      std::vector<std::uint8_t> padded(r.longest_key + 1);
      return ScanTable(*r.table, r.FirstOf(part), r.LastOf(part), r.skip_deleted,
                       [&](const std::uint8_t* record, std::uint32_t number) {
                         for (std::size_t s = 0; s < r.builds.size(); ++s) {
                           Build& b = r.builds[s];
                           const std::uint8_t* from = r.KeyBytes(s, record, key, padded.data());
                           if (at[s] == r.held_max || !b.coder->Encode(from, number, &b.entries[at[s]++ * b.size]))
                             return int(dberr::kBadArgument);
                         }
                         return 0;
                       });
    });
    for (Build& b : r.builds) b.held = r.held_max;
    return rc;
  }
  std::string key;
  std::vector<std::uint8_t> padded(r.longest_key + 1);
  return ScanTable(*r.table, 1, r.count, r.skip_deleted, [&](const std::uint8_t* record, std::uint32_t number) {
    for (std::size_t s = 0; s < r.builds.size(); ++s) {
      Build& b = r.builds[s];
      if (b.held == r.held_max) {
        db::SortEntries(b.entries.get(), b.held, b.size);
        if (int rc = b.runs.Spill(b.entries.get(), b.held, b.size); rc != 0) return rc;
        b.held = 0;
      }
      if (!b.coder->Encode(r.KeyBytes(s, record, key, padded.data()), number, &b.entries[b.held * b.size]))
        return int(dberr::kBadArgument);
      ++b.held;
    }
    return 0;
  });
}

// Each index sorted and written on its own, the largest first, on at most
// two threads; each build's result in it.
void WriteIndexes(Rebuild& r) {
  // Dropping an index's cached blocks belongs to this thread; emptying its
  // file (which may take a while for a large one) to the worker.
  for (Build& b : r.builds) b.result = b.index->BeginRebuildKeepingFile();
  std::vector<std::size_t> order(r.builds.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return r.builds[a].index->group_length() > r.builds[b].index->group_length();
  });
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < order.size(); i = next++) {
      Build& b = r.builds[order[i]];
      if (b.result == 0) b.result = b.index->TruncateForRebuild();
      if (b.result == 0) b.result = WriteBuild(b, r.total);
      b.entries.reset();
    }
  };
  const std::size_t workers =
      std::min<std::size_t>({r.builds.size(), 2, std::max(1u, std::thread::hardware_concurrency())});
  std::vector<std::thread> threads;
  try {
    for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(worker);
  } catch (const std::system_error&) {
    // Fewer helpers: this thread takes what they would have.
  }
  worker();
  for (std::thread& t : threads) t.join();
}

// The build in four steps: a first pass over the table finds the byte
// ranges of the keys, the key coders follow from them, a second pass
// gathers every key as a short code (sorting and spilling runs when the
// memory allowance fills), and then each index is sorted and written on
// its own, two at a time.
int Reindex(int table_handle, const std::vector<int>& index_handles, const KeySource& source, bool skip_deleted) {
  Rebuild r;
  r.table = db::TableForHandle(table_handle);
  if (r.table == nullptr) return dberr::kBadHandle;
  if (r.table->defining()) return dberr::kWrongState;
  r.source = &source;
  r.skip_deleted = skip_deleted;
  r.builds = std::vector<Build>(index_handles.size());
  for (std::size_t i = 0; i < r.builds.size(); ++i) {
    r.builds[i].index = db::IndexForHandle(index_handles[i]);
    if (r.builds[i].index == nullptr) return dberr::kBadHandle;
    r.builds[i].key_length = std::size_t(r.builds[i].index->key_length());
    r.longest_key = std::max(r.longest_key, r.builds[i].key_length);
  }
  if (r.builds.empty()) return 0;
  r.record_length = std::size_t(r.table->record_length());
  r.count = r.table->record_count();
  r.two = !r.KeysFromFunction() && r.count >= 2 * kParallelRecords && std::thread::hardware_concurrency() >= 2;
  r.half = r.two ? r.count / 2 : r.count;

  // A build that cannot go on leaves every index empty, as a failed one does.
  auto fail = [&](int code) {
    for (Build& b : r.builds) LeaveEmpty(*b.index);
    return code;
  };
  // The table's mapping is made here, before the scans' two threads look
  // at it: theirs then only read it.
  if (r.count > 0) (void)r.table->MappedRecords(1, r.count);
  std::vector<db::ByteRanges> ranges;
  if (int rc = MeasureKeys(r, ranges); rc != 0) return fail(rc);
  r.total = r.live[0] + r.live[1];
  const std::size_t all_sizes = MakeCoders(r, ranges);
  ranges.clear();

  // The entries of every index within the allowance (they sort in place).
  const std::size_t limit = std::max<std::size_t>(64, g_sort_memory / std::max<std::size_t>(1, all_sizes));
  r.held_max = std::size_t(std::min<std::uint64_t>(limit, r.total));
  for (Build& b : r.builds) {
    b.entries.reset(new (std::nothrow) std::uint8_t[std::max<std::size_t>(1, r.held_max * b.size)]);
    if (b.entries == nullptr) return fail(dberr::kOutOfMemory);
  }

  int rc = GatherKeys(r);
  for (Build& b : r.builds) b.result = rc;
  if (rc == 0) WriteIndexes(r);
  for (Build& b : r.builds) {
    if (b.result != 0) {
      LeaveEmpty(*b.index);
      if (rc == 0) rc = b.result;
    }
  }
  return rc;
}

}  // namespace

}  // namespace kelvo
