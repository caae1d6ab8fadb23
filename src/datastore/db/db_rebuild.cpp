// Bulk index builds: from a key list in memory, or for a whole table with
// the keys sorted in bounded memory (sorted runs spilled to a scratch file
// and merged).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <queue>
#include <string>
#include <thread>

#include "datastore/db/dbase.h"
#include "datastore/db/dbf_table.h"
#include "datastore/db/file_io.h"
#include "datastore/db/handles.h"
#include "datastore/db/ndx_bulk.h"
#include "datastore/db/ndx_index.h"

namespace kelvo {

namespace {

using db::NdxBulkWriter;
using db::NdxIndex;

// Memory for the keys of one reindex run, shared by its indexes.
std::size_t g_sort_memory = std::size_t(48) << 20;
constexpr std::size_t kReadChunkBytes = std::size_t(1) << 20;
constexpr std::size_t kRunBufferBytes = std::size_t(64) << 10;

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
    rc = writer.Add(reinterpret_cast<const std::uint8_t*>(keys.key(order[i])),
                    keys.record(order[i]));
  }
  if (rc == 0) rc = writer.Finish();
  return rc;
}

// Sorted runs of [key, record number] kept in one unlinked scratch file.
class RunFile {
 public:
  RunFile() = default;
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  RunFile(RunFile&& other) noexcept
      : fd_(other.fd_), end_(other.end_), dir_(std::move(other.dir_)),
        runs_(std::move(other.runs_)) {
    other.fd_ = -1;
  }
  ~RunFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Spill(const DbKeyList& keys) {
    if (fd_ < 0) {
      if (int rc = OpenScratch(); rc != 0) return rc;
    }
    std::vector<std::uint32_t> order;
    db::SortKeyOrder(keys, order);
    const std::size_t len = std::size_t(keys.key_length());
    const std::size_t item = len + 4;
    std::vector<std::uint8_t> buffer;
    buffer.reserve(kRunBufferBytes + item);
    Run run{end_, keys.size()};
    for (std::uint32_t i : order) {
      const auto* k = reinterpret_cast<const std::uint8_t*>(keys.key(i));
      buffer.insert(buffer.end(), k, k + len);
      std::uint8_t r[4];
      db::Put32(r, keys.record(i));
      buffer.insert(buffer.end(), r, r + 4);
      if (buffer.size() >= kRunBufferBytes) {
        if (int rc = db::WriteAt(fd_, buffer.data(), buffer.size(), end_); rc != 0) return rc;
        end_ += std::int64_t(buffer.size());
        buffer.clear();
      }
    }
    if (!buffer.empty()) {
      if (int rc = db::WriteAt(fd_, buffer.data(), buffer.size(), end_); rc != 0) return rc;
      end_ += std::int64_t(buffer.size());
    }
    runs_.push_back(run);
    return 0;
  }
  bool empty() const { return runs_.empty(); }
  void set_directory(std::string dir) { dir_ = std::move(dir); }

  // Streams the merged runs into the writer.
  int Merge(int key_length, NdxBulkWriter& writer) {
    const std::size_t item = std::size_t(key_length) + 4;
    struct Reader {
      std::int64_t next = 0;       // file offset of the next unread item
      std::uint64_t left = 0;      // items not yet read from the file
      std::vector<std::uint8_t> buffer;
      std::size_t pos = 0, filled = 0;
    };
    std::vector<Reader> readers(runs_.size());
    const std::size_t per_read = std::max<std::size_t>(1, kRunBufferBytes / item);
    auto refill = [&](Reader& r) -> int {
      std::size_t n = std::size_t(std::min<std::uint64_t>(r.left, per_read));
      r.buffer.resize(n * item);
      if (n > 0) {
        if (int rc = db::ReadAt(fd_, r.buffer.data(), n * item, r.next); rc != 0) return rc;
      }
      r.next += std::int64_t(n * item);
      r.left -= n;
      r.pos = 0;
      r.filled = n;
      return 0;
    };
    auto cmp = [&](std::size_t a, std::size_t b) {  // true when a comes after b
      const std::uint8_t* x = readers[a].buffer.data() + readers[a].pos * item;
      const std::uint8_t* y = readers[b].buffer.data() + readers[b].pos * item;
      int c = std::memcmp(x, y, std::size_t(key_length));
      if (c != 0) return c > 0;
      return db::Get32(x + key_length) > db::Get32(y + key_length);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(cmp)> heap(cmp);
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
      const std::uint8_t* x = r.buffer.data() + r.pos * item;
      if (int rc = writer.Add(x, db::Get32(x + key_length)); rc != 0) return rc;
      if (++r.pos == r.filled) {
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

int Reindex(int table_handle, const std::vector<int>& index_handles, const KeySource& source,
            bool skip_deleted);

}  // namespace

int DbReindex(int table_handle, const std::vector<int>& index_handles,
              const DbKeyFunction& key_of, bool skip_deleted) {
  KeySource source;
  source.function = &key_of;
  return Reindex(table_handle, index_handles, source, skip_deleted);
}

int DbReindex(int table_handle, const std::vector<int>& index_handles,
              const std::vector<DbKeyFields>& keys, bool skip_deleted) {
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

int Reindex(int table_handle, const std::vector<int>& index_handles, const KeySource& source,
            bool skip_deleted) {
  db::DbfTable* table = db::TableForHandle(table_handle);
  if (table == nullptr) return dberr::kBadHandle;
  if (table->defining()) return dberr::kWrongState;
  struct Work {
    NdxIndex* index;
    DbKeyList keys;
    RunFile runs;
    std::uint64_t total = 0;
    std::size_t limit = 0;
  };
  std::vector<Work> work;
  work.reserve(index_handles.size());
  for (int h : index_handles) {
    NdxIndex* index = db::IndexForHandle(h);
    if (index == nullptr) return dberr::kBadHandle;
    work.push_back(Work{index, DbKeyList(index->key_length()), RunFile(), 0, 0});
  }
  if (work.empty()) return 0;
  const std::size_t share = g_sort_memory / work.size();
  for (Work& w : work) {
    // Key bytes, record number and the sort's own array per entry.
    std::size_t per_entry = std::size_t(w.index->key_length()) + 4 + 16;
    w.limit = std::max<std::size_t>(64, share / per_entry);
    // Room for one run (or the whole table when smaller) at once, so the
    // list never grows by copying.
    w.keys.Reserve(std::min<std::size_t>(w.limit, table->record_count()));
    std::filesystem::path dir = std::filesystem::path(w.index->file_name()).parent_path();
    w.runs.set_directory(dir.string());
  }

  const std::uint32_t count = table->record_count();
  const std::size_t record_length = std::size_t(table->record_length());
  const std::uint32_t chunk =
      std::uint32_t(std::max<std::size_t>(1, kReadChunkBytes / record_length));
  std::vector<char> buffer(std::size_t(chunk) * record_length);
  std::string key;
  int rc = 0;
  for (std::uint32_t first = 1; rc == 0 && first <= count; first += chunk) {
    std::uint32_t n = std::min(chunk, count - first + 1);
    rc = table->ReadRecords(first, n, buffer.data());
    for (std::uint32_t i = 0; rc == 0 && i < n; ++i) {
      std::string_view record(buffer.data() + std::size_t(i) * record_length, record_length);
      if (skip_deleted && record[0] == '*') continue;
      for (std::size_t s = 0; rc == 0 && s < work.size(); ++s) {
        Work& w = work[s];
        if (source.function != nullptr) {
          key.clear();
          (*source.function)(s, record, key);
          w.keys.Add(key, first + i);
        } else {
          char* slot = w.keys.AddSlot(first + i);
          const std::size_t length = std::size_t(w.keys.key_length());
          std::size_t filled = 0;
          for (const KeySource::Part& part : source.parts[s]) {
            std::size_t n = std::min(part.width, length - filled);
            std::memcpy(slot + filled, record.data() + part.offset, n);
            filled += n;
          }
          std::memset(slot + filled, ' ', length - filled);
          if (source.upper[s]) {
            for (std::size_t c = 0; c < length; ++c) {
              if (slot[c] >= 'a' && slot[c] <= 'z') slot[c] = char(slot[c] - 'a' + 'A');
            }
          }
        }
        ++w.total;
        if (w.keys.size() >= w.limit) {
          rc = w.runs.Spill(w.keys);
          w.keys.Clear();
        }
      }
    }
  }
  // Each index is sorted and written on its own; up to as many at once as
  // the machine has processors.
  std::vector<int> results(work.size(), rc);
  if (rc == 0) {
    for (std::size_t i = 0; i < work.size(); ++i) results[i] = work[i].index->BeginRebuild();
    auto build = [&](std::size_t i) {
      Work& w = work[i];
      if (results[i] != 0) return;
      if (w.runs.empty()) {
        results[i] = WriteSorted(*w.index, w.keys);
      } else {
        int r = w.keys.size() > 0 ? w.runs.Spill(w.keys) : 0;
        NdxBulkWriter writer(*w.index, w.total);
        if (r == 0) r = writer.Begin();
        if (r == 0) r = w.runs.Merge(w.index->key_length(), writer);
        if (r == 0) r = writer.Finish();
        results[i] = r;
      }
      w.keys = DbKeyList(w.index->key_length());
    };
    std::size_t workers = std::min<std::size_t>(
        work.size(), std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 4));
    std::atomic<std::size_t> next{0};
    auto worker = [&] {
      for (std::size_t i = next++; i < work.size(); i = next++) build(i);
    };
    std::vector<std::thread> threads;
    for (std::size_t t = 1; t < workers; ++t) threads.emplace_back(worker);
    worker();
    for (std::thread& t : threads) t.join();
  }
  for (std::size_t i = 0; i < work.size(); ++i) {
    if (results[i] != 0) {
      LeaveEmpty(*work[i].index);
      if (rc == 0) rc = results[i];
    }
  }
  return rc;
}

}  // namespace

}  // namespace kelvo
