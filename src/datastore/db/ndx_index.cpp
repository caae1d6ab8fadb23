#include "datastore/db/ndx_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"
#include "datastore/db/save_log.h"

namespace kelvo::db {

namespace {

// memcmp of two keys' bytes, a word at a time in line (the calls of the
// searches and checks are many and the keys short).
inline int CompareKeys(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t x = 0, y = 0;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return __builtin_bswap64(x) < __builtin_bswap64(y) ? -1 : 1;
  }
  for (; i < n; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

// Asks for every line of a block at once, so that a search or a walk that
// reads most of them has their fetches from memory overlap.
inline void PrefetchBlock(const std::uint8_t* block) {
  for (int line = 0; line < kBlockSize; line += 64) __builtin_prefetch(block + line);
}

constexpr int kExpressionOffset = 24;
constexpr int kMaxExpression = kBlockSize - kExpressionOffset - 1;

std::uint32_t NextFileId() {
  static std::uint32_t next = 0;
  return ++next;
}

int GroupLength(int key_length) { return ((key_length + 3) & ~3) + 8; }

}  // namespace

NdxIndex::~NdxIndex() {
  Unmap();
  if (fd_ >= 0) {
    SharedBlockCache().DropFile(file_id_);
    CloseFile(fd_);
  }
}

std::uint32_t NdxIndex::Count(const std::uint8_t* page) const {
  // The count is a 16-bit number followed by two bytes of padding.
  return Get16(page);
}

bool NdxIndex::IsLeaf(const std::uint8_t* page) const { return Count(page) == 0 || Get32(Entry(page, 0)) == 0; }

void NdxIndex::PadKey(std::string_view key, std::uint8_t* out) const {
  std::size_t n = std::min<std::size_t>(key.size(), std::size_t(key_length_));
  std::memcpy(out, key.data(), n);
  std::memset(out + n, ' ', std::size_t(key_length_) - n);
  std::memset(out + key_length_, 0, std::size_t(group_ - 8 - key_length_));
}

int NdxIndex::Create(std::string_view file_name, bool unique, std::string_view expression, int key_length,
                     std::unique_ptr<NdxIndex>& out) {
  if (file_name.empty() || key_length < 1 || key_length > kDbMaxKeyLength ||
      expression.size() > std::size_t(kMaxExpression)) {
    return dberr::kBadArgument;
  }
  int fd = -1;
  if (int rc = OpenFile(file_name, O_RDWR | O_CREAT | O_TRUNC, fd); rc != 0) return rc;
  std::unique_ptr<NdxIndex> index(new NdxIndex());
  index->fd_ = fd;
  index->file_name_ = std::string(file_name);
  index->writable_ = true;
  index->file_id_ = NextFileId();
  index->key_length_ = key_length;
  index->group_ = GroupLength(key_length);
  index->leaf_capacity_ = (kBlockSize - 4) / index->group_;
  index->inner_capacity_ = (kBlockSize - 8) / index->group_;
  index->unique_ = unique;
  index->expression_ = std::string(expression);
  index->root_ = 1;
  index->eof_ = 2;
  std::uint8_t empty_root[kBlockSize] = {};
  if (int rc = WriteAt(fd, empty_root, kBlockSize, kBlockSize); rc != 0) return rc;
  if (int rc = index->WriteHeader(); rc != 0) return rc;
  out = std::move(index);
  return 0;
}

int NdxIndex::Open(std::string_view file_name, bool writable, std::unique_ptr<NdxIndex>& out) {
  if (file_name.empty()) return dberr::kBadArgument;
  int fd = -1;
  if (int rc = OpenFile(file_name, writable ? O_RDWR : O_RDONLY, fd); rc != 0) return rc;
  std::unique_ptr<NdxIndex> index(new NdxIndex());
  index->fd_ = fd;
  index->file_name_ = std::string(file_name);
  index->writable_ = writable;
  index->file_id_ = NextFileId();
  if (int rc = index->ReadHeader(); rc != 0) return rc;
  out = std::move(index);
  return 0;
}

int NdxIndex::ReadHeader() {
  std::int64_t size = FileLength(fd_);
  if (size < 0) return IoErrorCode(errno);
  if (size < kBlockSize) return dberr::kBadIndex;
  if (int rc = ReadAt(fd_, header_, kBlockSize, 0); rc != 0) return rc;
  header_on_disk_ = true;
  root_ = Get32(header_);
  eof_ = Get32(header_ + 4);
  key_length_ = Get16(header_ + 12);
  int key_type = Get16(header_ + 16);
  group_ = Get16(header_ + 18);
  unique_ = header_[23] != 0;
  expression_.clear();
  for (int i = kExpressionOffset; i < kBlockSize && header_[i] != 0; ++i) {
    expression_.push_back(static_cast<char>(header_[i]));
  }
  while (!expression_.empty() && expression_.back() == ' ') expression_.pop_back();
  // Keys per block: what other dBASE programs fill a block with; 0 (or
  // more than a block holds) is a header they refuse, and so is it here.
  const int keys_per_block = Get16(header_ + 14);
  if (key_length_ < 1 || key_length_ > kDbMaxKeyLength || key_type != 0 || group_ != GroupLength(key_length_) ||
      keys_per_block < 1 || keys_per_block > (kBlockSize - 4) / group_) {
    return dberr::kBadIndex;
  }
  if (eof_ < 2 || root_ < 1 || root_ >= eof_ || std::int64_t(eof_) * kBlockSize > size) {
    return dberr::kBadIndex;
  }
  leaf_capacity_ = (kBlockSize - 4) / group_;
  inner_capacity_ = (kBlockSize - 8) / group_;
  return 0;
}

int NdxIndex::WriteHeader() {
  Put32(header_, root_);
  Put32(header_ + 4, eof_);
  Put32(header_ + 8, 0);
  Put16(header_ + 12, static_cast<std::uint16_t>(key_length_));
  Put16(header_ + 14, static_cast<std::uint16_t>(leaf_capacity_));
  Put16(header_ + 16, 0);
  Put32(header_ + 18, static_cast<std::uint32_t>(group_));
  header_[22] = 0;
  header_[23] = unique_ ? 1 : 0;
  std::memset(header_ + kExpressionOffset, 0, kBlockSize - kExpressionOffset);
  std::memcpy(header_ + kExpressionOffset, expression_.data(),
              std::min<std::size_t>(expression_.size(), kMaxExpression));
  int rc = WriteAt(fd_, header_, kBlockSize, 0);
  if (rc == 0) header_dirty_ = false;
  header_on_disk_ = rc == 0;
  unsynced_ = true;
  return rc;
}

int NdxIndex::Flush() {
  if (!writable_) return 0;
  std::vector<CacheFrame*> dirty;
  SharedBlockCache().DirtyFrames(file_id_, dirty);
  if (!dirty.empty()) unsynced_ = true;
  int rc = SharedBlockCache().FlushFile(file_id_);
  if (rc == 0 && header_dirty_) rc = WriteHeader();
  return rc;
}

int NdxIndex::Reload() {
  SharedBlockCache().DropFile(file_id_);
  map_valid_ = 0;  // the mapping stays; its reach is measured again
  length_ = -1;
  // The cursor keeps its key and record; its path is found again.
  ++version_;
  cursor_version_ = ~0ULL;
  return ReadHeader();
}

int NdxIndex::Close() {
  Unmap();
  int rc = Flush();
  SharedBlockCache().DropFile(file_id_);
  if (int close_rc = CloseFile(fd_); close_rc != 0 && rc == 0) rc = close_rc;
  fd_ = -1;
  return rc;
}

// A block read from the file is checked before it is used: an entry count
// that fits the block, children inside the file, leaves without children
// and keys in order. Anything else is a damaged index.
int NdxIndex::CheckBlock(const std::uint8_t* page) const {
  std::uint32_t c = Count(page);
  if (c > std::uint32_t(leaf_capacity_)) return dberr::kBadIndex;
  if (c == 0) return 0;
  bool interior = Get32(Entry(page, 0)) != 0;
  if (interior) {
    if (c > std::uint32_t(inner_capacity_)) return dberr::kBadIndex;
    for (std::uint32_t i = 0; i <= c; ++i) {
      std::uint32_t child = Get32(Entry(page, int(i)));
      if (child < 1 || child >= eof_) return dberr::kBadIndex;
    }
  } else {
    for (std::uint32_t i = 0; i < c; ++i) {
      if (Get32(Entry(page, int(i))) != 0) return dberr::kBadIndex;
    }
  }
  for (std::uint32_t i = 1; i < c; ++i) {
    if (CompareKeys(Entry(page, int(i - 1)) + 8, Entry(page, int(i)) + 8, std::size_t(key_length_)) > 0) {
      return dberr::kBadIndex;
    }
  }
  return 0;
}

void NdxIndex::Unmap() {
  if (map_ != nullptr) ::munmap(map_, map_length_);
  map_ = nullptr;
  map_length_ = 0;
  map_valid_ = 0;
}

bool NdxIndex::MappingReadable() const {
  // A test's file seam sees every read; a save under way (or held back)
  // is read through the save log's overlay.
  return RealFileAccess() && fd_ >= 0 && !LogCapturing() && LogOverlay().empty();
}

const std::uint8_t* NdxIndex::MappedBlock(std::uint32_t block) {
  if (!MappingReadable()) return nullptr;
  const std::int64_t end = (std::int64_t(block) + 1) * kBlockSize;
  if (end > map_valid_) {
    // Past what the file held when last measured: measure again, and map
    // anew (with room to grow) when the mapping is too short.
    std::int64_t size = FileLength(fd_);
    if (end > size) return nullptr;
    if (std::size_t(size) > map_length_) {
      Unmap();
      std::size_t length = std::size_t(size) + std::size_t(size) / 2 + (std::size_t(1) << 20);
      // Read-only: nothing writes through the mapping, so a stray write
      // cannot reach the index.
      void* p = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, 0);
      if (p == MAP_FAILED) return nullptr;
      map_ = static_cast<std::uint8_t*>(p);
      map_length_ = length;
    }
    map_valid_ = size;
  }
  return map_ + std::int64_t(block) * kBlockSize;
}

int NdxIndex::Load(std::uint32_t block, BlockRef& ref) {
  if (block < 1 || block >= eof_) return dberr::kBadIndex;
  bool fresh = false;
  BlockCache& cache = SharedBlockCache();
  if (int rc = cache.Fetch(file_id_, fd_, block, ref, fresh, this); rc != 0) return rc;
  if (fresh && CheckBlock(ref.data()) != 0) {
    cache.Discard(ref);
    return dberr::kBadIndex;
  }
  return 0;
}

int NdxIndex::LastRecordUnder(std::uint32_t block, int depth, std::uint32_t& record) {
  for (;; ++depth) {
    if (depth >= kMaxTreeDepth) return dberr::kBadIndex;
    BlockRef ref;
    if (int rc = Load(block, ref); rc != 0) return rc;
    const std::uint8_t* page = ref.data();
    int c = int(Count(page));
    if (IsLeaf(page)) {
      record = c > 0 ? Get32(Entry(page, c - 1) + 4) : 0;
      return 0;
    }
    block = Get32(Entry(page, c));
  }
}

int NdxIndex::LowerBound(const std::uint8_t* probe, int n, std::uint32_t record, Path& path) {
  path.depth = 0;
  std::uint32_t block = root_;
  for (;;) {
    if (path.depth >= kMaxTreeDepth) return dberr::kBadIndex;
    BlockRef ref;
    if (int rc = Load(block, ref); rc != 0) return rc;
    const std::uint8_t* page = ref.data();
    PrefetchBlock(page);
    int c = int(Count(page));
    int lo = 0, hi = c;
    if (IsLeaf(page)) {
      while (lo < hi) {
        int mid = (lo + hi) / 2;
        const std::uint8_t* e = Entry(page, mid);
        int cmp = CompareKeys(e + 8, probe, std::size_t(n));
        if (cmp < 0 || (cmp == 0 && Get32(e + 4) < record))
          lo = mid + 1;
        else
          hi = mid;
      }
      path.level[path.depth++] = {block, lo};
      return 0;
    }
    // First child whose highest key is not below the probe.
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (CompareKeys(Entry(page, mid) + 8, probe, std::size_t(n)) < 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    int child = lo;
    if (record != 0 && lo < c) {
      // Equal keys may span several children: pick the first whose last
      // record number is not below the one sought.
      int run_end = c;
      for (int a = lo, b = c; a < b;) {
        int mid = (a + b) / 2;
        if (CompareKeys(Entry(page, mid) + 8, probe, std::size_t(n)) <= 0)
          a = mid + 1;
        else
          b = mid;
        run_end = a;
      }
      int a = lo, b = run_end;
      while (a < b) {
        int mid = (a + b) / 2;
        std::uint32_t last = 0;
        if (int rc = LastRecordUnder(Get32(Entry(page, mid)), path.depth + 1, last); rc != 0) {
          return rc;
        }
        if (last < record)
          a = mid + 1;
        else
          b = mid;
      }
      child = a;
    }
    path.level[path.depth++] = {block, child};
    block = Get32(Entry(page, child));
  }
}

int NdxIndex::DescendFirst(Path& path, std::uint32_t block) {
  for (;;) {
    if (path.depth >= kMaxTreeDepth) return dberr::kBadIndex;
    BlockRef ref;
    if (int rc = Load(block, ref); rc != 0) return rc;
    path.level[path.depth++] = {block, 0};
    if (IsLeaf(ref.data())) return 0;
    block = Get32(Entry(ref.data(), 0));
  }
}

int NdxIndex::DescendLast(Path& path, std::uint32_t block) {
  for (;;) {
    if (path.depth >= kMaxTreeDepth) return dberr::kBadIndex;
    BlockRef ref;
    if (int rc = Load(block, ref); rc != 0) return rc;
    int c = int(Count(ref.data()));
    path.level[path.depth++] = {block, c};
    if (IsLeaf(ref.data())) return 0;
    block = Get32(Entry(ref.data(), c));
  }
}

int NdxIndex::Settle(Path& path, bool& at_end) {
  at_end = false;
  for (;;) {
    Level& leaf = path.level[path.depth - 1];
    {
      BlockRef ref;
      if (int rc = Load(leaf.block, ref); rc != 0) return rc;
      if (leaf.pos < int(Count(ref.data()))) return 0;
    }
    std::uint32_t next_child = 0;
    if (int rc = ClimbToNextChild(path, nullptr, next_child, at_end); rc != 0 || at_end) return rc;
    if (int rc = DescendFirst(path, next_child); rc != 0) return rc;
  }
}

int NdxIndex::ClimbToNextChild(Path& path, BlockRef* parent, std::uint32_t& child, bool& at_end) {
  at_end = false;
  for (int l = path.depth - 2; l >= 0; --l) {
    BlockRef ref;
    BlockRef& held = parent != nullptr && l == path.depth - 2 ? *parent : ref;
    if (!held.valid() || held.block() != path.level[l].block) {
      if (int rc = Load(path.level[l].block, held); rc != 0) return rc;
    }
    const int c = int(Count(held.data()));
    if (path.level[l].pos < c && !IsLeaf(held.data())) {
      child = Get32(Entry(held.data(), path.level[l].pos + 1));
      ++path.level[l].pos;
      path.depth = l + 1;
      return 0;
    }
  }
  at_end = true;
  return 0;
}

int NdxIndex::StepNext(Path& path, bool& at_end) {
  ++path.level[path.depth - 1].pos;
  return Settle(path, at_end);
}

int NdxIndex::StepPrevious(Path& path, bool& at_start) {
  at_start = false;
  for (;;) {
    Level& leaf = path.level[path.depth - 1];
    if (leaf.pos > 0) {
      BlockRef ref;
      if (int rc = Load(leaf.block, ref); rc != 0) return rc;
      leaf.pos = std::min(leaf.pos, int(Count(ref.data()))) - 1;
      if (leaf.pos >= 0) return 0;
      leaf.pos = 0;
    }
    int l = path.depth - 2;
    while (l >= 0 && path.level[l].pos == 0) --l;
    if (l < 0) {
      at_start = true;
      return 0;
    }
    std::uint32_t child = 0;
    {
      BlockRef ref;
      if (int rc = Load(path.level[l].block, ref); rc != 0) return rc;
      int c = int(Count(ref.data()));
      if (IsLeaf(ref.data())) return dberr::kBadIndex;
      int pos = std::min(path.level[l].pos, c + 1) - 1;
      path.level[l].pos = pos;
      child = Get32(Entry(ref.data(), pos));
    }
    path.depth = l + 1;
    if (int rc = DescendLast(path, child); rc != 0) return rc;
  }
}

int NdxIndex::EntryAt(const Path& path, std::uint8_t* key, std::uint32_t& record) {
  const Level& leaf = path.level[path.depth - 1];
  BlockRef ref;
  if (int rc = Load(leaf.block, ref); rc != 0) return rc;
  if (leaf.pos < 0 || leaf.pos >= int(Count(ref.data()))) return dberr::kBadIndex;
  const std::uint8_t* e = Entry(ref.data(), leaf.pos);
  std::memcpy(key, e + 8, std::size_t(key_length_));
  record = Get32(e + 4);
  return 0;
}

int NdxIndex::IsEmpty(bool& empty) {
  Path path;
  if (int rc = DescendFirst(path, root_); rc != 0) return rc;
  bool at_end = false;
  if (int rc = Settle(path, at_end); rc != 0) return rc;
  empty = at_end;
  return 0;
}

void NdxIndex::SetCursor(const std::uint8_t* key, std::uint32_t record, const Path* path) {
  std::memcpy(cursor_key_, key, std::size_t(key_length_));
  cursor_record_ = record;
  positioned_ = true;
  if (path != nullptr) {
    cursor_path_ = *path;
    cursor_version_ = version_;
  } else {
    cursor_version_ = ~0ULL;
  }
}

int NdxIndex::Move(std::string_view key, std::uint32_t& record, int move_code) {
  Path path;
  std::uint8_t found[128];
  std::uint32_t found_record = 0;
  bool edge = false;
  switch (move_code) {
    case kMoveFirst: {
      if (int rc = DescendFirst(path, root_); rc != 0) return rc;
      if (int rc = Settle(path, edge); rc != 0) return rc;
      break;
    }
    case kMoveLast: {
      if (int rc = DescendLast(path, root_); rc != 0) return rc;
      if (int rc = StepPrevious(path, edge); rc != 0) return rc;
      break;
    }
    case kMoveNext: {
      if (!positioned_) return Move(key, record, kMoveFirst);
      if (cursor_version_ == version_) {
        // The next entry of the cursor's own leaf costs one block look-up
        // (a walk over the index takes this way all but once per leaf).
        Level& leaf = cursor_path_.level[cursor_path_.depth - 1];
        BlockRef ref;
        if (int rc = Load(leaf.block, ref); rc != 0) return rc;
        if (leaf.pos >= 0 && leaf.pos + 1 < int(Count(ref.data()))) {
          const std::uint8_t* e = Entry(ref.data(), leaf.pos + 1);
          if (CompareKeys(e + 8, cursor_key_, std::size_t(key_length_)) < 0) return dberr::kBadIndex;
          ++leaf.pos;
          std::memcpy(cursor_key_, e + 8, std::size_t(key_length_));
          cursor_record_ = Get32(e + 4);
          record = cursor_record_;
          return 0;
        }
        path = cursor_path_;
        if (int rc = StepNext(path, edge); rc != 0) return rc;
      } else {
        if (int rc = LowerBound(cursor_key_, key_length_, cursor_record_, path); rc != 0) return rc;
        if (int rc = Settle(path, edge); rc != 0) return rc;
        if (!edge) {
          if (int rc = EntryAt(path, found, found_record); rc != 0) return rc;
          if (found_record == cursor_record_ && std::memcmp(found, cursor_key_, std::size_t(key_length_)) == 0) {
            if (int rc = StepNext(path, edge); rc != 0) return rc;
          }
        }
      }
      if (edge) return dberr::kIndexEnd;
      if (int rc = EntryAt(path, found, found_record); rc != 0) return rc;
      if (std::memcmp(found, cursor_key_, std::size_t(key_length_)) < 0) return dberr::kBadIndex;
      SetCursor(found, found_record, &path);
      record = found_record;
      return 0;
    }
    case kMovePrevious: {
      if (!positioned_) return Move(key, record, kMoveLast);
      if (cursor_version_ == version_) {
        path = cursor_path_;
      } else if (int rc = LowerBound(cursor_key_, key_length_, cursor_record_, path); rc != 0) {
        return rc;
      }
      if (int rc = StepPrevious(path, edge); rc != 0) return rc;
      if (edge) return dberr::kIndexEnd;
      if (int rc = EntryAt(path, found, found_record); rc != 0) return rc;
      if (std::memcmp(found, cursor_key_, std::size_t(key_length_)) > 0) return dberr::kBadIndex;
      SetCursor(found, found_record, &path);
      record = found_record;
      return 0;
    }
    case kMoveFind:
    case kMoveNotBelow: {
      int n = int(std::min<std::size_t>(key.size(), std::size_t(key_length_)));
      std::uint8_t probe[128];
      std::memcpy(probe, key.data(), std::size_t(n));
      if (int rc = LowerBound(probe, n, 0, path); rc != 0) return rc;
      if (int rc = Settle(path, edge); rc != 0) return rc;
      if (edge) {
        if (move_code == kMoveNotBelow) return dberr::kIndexEnd;
        bool empty = false;
        if (int rc = IsEmpty(empty); rc != 0) return rc;
        return empty ? dberr::kIndexEnd : dberr::kNoMatch;
      }
      if (int rc = EntryAt(path, found, found_record); rc != 0) return rc;
      if (move_code == kMoveFind && std::memcmp(found, probe, std::size_t(n)) != 0) {
        return dberr::kNoMatch;
      }
      SetCursor(found, found_record, &path);
      record = found_record;
      return 0;
    }
    default:
      return dberr::kBadArgument;
  }
  // First and last.
  if (edge) return dberr::kIndexEnd;
  if (int rc = EntryAt(path, found, found_record); rc != 0) return rc;
  SetCursor(found, found_record, &path);
  record = found_record;
  return 0;
}

int NdxIndex::WalkBlock(std::uint32_t block, bool direct, BlockRef& ref, const std::uint8_t*& page) {
  if (direct && block >= 1 && block < eof_) {
    // A leaf as the cache's check wants it, but for the keys' order.
    const std::int64_t end = (std::int64_t(block) + 1) * kBlockSize;
    const std::uint8_t* mapped = end <= map_valid_ ? map_ + std::int64_t(block) * kBlockSize : MappedBlock(block);
    if (mapped != nullptr) PrefetchBlock(mapped);
    const std::uint32_t c = mapped != nullptr ? Count(mapped) : 0;
    bool leaf = mapped != nullptr && c <= std::uint32_t(leaf_capacity_);
    for (std::uint32_t i = 0; leaf && i < c; ++i) leaf = Get32(Entry(mapped, int(i))) == 0;
    if (leaf) {
      page = mapped;
      return 0;
    }
  }
  if (int rc = Load(block, ref); rc != 0) return rc;
  page = ref.data();
  return 0;
}

int NdxIndex::NextLeaf(Path& path, bool direct, BlockRef& parent, bool& at_end) {
  at_end = false;
  for (;;) {
    // Up to the nearest level with a child to the right, then down its
    // first children. The leaves' parent stays pinned from leaf to leaf.
    std::uint32_t block = 0;
    if (int rc = ClimbToNextChild(path, &parent, block, at_end); rc != 0 || at_end) return rc;
    for (;;) {
      if (path.depth >= kMaxTreeDepth) return dberr::kBadIndex;
      BlockRef ref;
      const std::uint8_t* page = nullptr;
      if (int rc = WalkBlock(block, direct, ref, page); rc != 0) return rc;
      path.level[path.depth++] = {block, 0};
      if (IsLeaf(page)) {
        if (Count(page) > 0) return 0;
        break;  // an empty leaf: on to the next
      }
      block = Get32(Entry(page, 0));
    }
  }
}

int NdxIndex::MoveNextMany(std::uint32_t* records, int most, int& count) {
  count = 0;
  if (most < 1) return 0;
  if (!positioned_ || cursor_version_ != version_) {
    // The cursor finds its place with one single step.
    std::uint32_t record = 0;
    if (int rc = Move({}, record, kMoveNext); rc != 0) return rc;
    records[count++] = record;
  }
  // Leaves come straight from the mapping where it may be read and the
  // cache holds no newer version of a block of the file.
  const bool direct = MappingReadable() && !SharedBlockCache().HoldsChanges(file_id_);
  BlockRef parent;
  // Paths are copied level by level: a whole one is mostly unused room.
  auto copy_path = [](Path& to, const Path& from) {
    to.depth = from.depth;
    std::copy_n(from.level, from.depth, to.level);
  };
  Path walk;
  copy_path(walk, cursor_path_);
  int next = walk.level[walk.depth - 1].pos + 1;
  while (count < most) {
    Level& leaf = walk.level[walk.depth - 1];
    BlockRef ref;
    const std::uint8_t* page = nullptr;
    if (int rc = WalkBlock(leaf.block, direct, ref, page); rc != 0) return count > 0 ? 0 : rc;
    // The next leaf's lines are asked for while this one is read (its
    // number is in the leaves' parent, pinned once the walk left a leaf).
    if (direct && walk.depth >= 2 && parent.valid() && parent.block() == walk.level[walk.depth - 2].block) {
      const int pos = walk.level[walk.depth - 2].pos;
      if (pos < int(Count(parent.data()))) {
        const std::int64_t at = std::int64_t(Get32(Entry(parent.data(), pos + 1))) * kBlockSize;
        if (at > 0 && at + kBlockSize <= map_valid_) PrefetchBlock(map_ + at);
      }
    }
    // The leaf's entries from the next one on are checked in key order
    // before any is taken, as the cache checks a block before its use.
    const int entries = int(Count(page));
    if (next < 0) return count > 0 ? 0 : dberr::kBadIndex;
    for (int k = next; k < entries; ++k) {
      const std::uint8_t* before = k == next ? cursor_key_ : Entry(page, k - 1) + 8;
      if (CompareKeys(Entry(page, k) + 8, before, std::size_t(key_length_)) < 0)
        return count > 0 ? 0 : dberr::kBadIndex;
    }
    const int take = std::min(entries - next, most - count);
    for (int k = next; k < next + take; ++k) records[count++] = Get32(Entry(page, k) + 4);
    if (take > 0) {
      next += take;
      leaf.pos = next - 1;
      copy_path(cursor_path_, walk);
      std::memcpy(cursor_key_, Entry(page, leaf.pos) + 8, std::size_t(key_length_));
      cursor_record_ = Get32(Entry(page, leaf.pos) + 4);
    }
    if (count == most) return 0;
    bool at_end = false;
    if (int rc = NextLeaf(walk, direct, parent, at_end); rc != 0) return count > 0 ? 0 : rc;
    if (at_end) return count > 0 ? 0 : dberr::kIndexEnd;
    next = 0;
  }
  return 0;
}

int NdxIndex::Add(std::string_view key, std::uint32_t record) {
  if (!writable_) return dberr::kReadOnly;
  if (record == 0) return dberr::kBadArgument;
  std::uint8_t k[128];
  PadKey(key, k);
  Path path;
  if (int rc = LowerBound(k, key_length_, unique_ ? 0 : record, path); rc != 0) return rc;
  Path probe = path;
  bool at_end = false;
  if (int rc = Settle(probe, at_end); rc != 0) return rc;
  if (!at_end) {
    std::uint8_t found[128];
    std::uint32_t found_record = 0;
    if (int rc = EntryAt(probe, found, found_record); rc != 0) return rc;
    if (std::memcmp(found, k, std::size_t(key_length_)) == 0) {
      if (found_record == record) {  // already there
        SetCursor(k, record, &probe);
        return 0;
      }
      if (unique_) return dberr::kDuplicate;
    }
  }
  if (int rc = Insert(path, k, record); rc != 0) return rc;
  ++version_;
  SetCursor(k, record, nullptr);
  return 0;
}

int NdxIndex::Delete(std::string_view key, std::uint32_t record) {
  if (!writable_) return dberr::kReadOnly;
  std::uint8_t k[128];
  PadKey(key, k);
  Path path;
  if (int rc = LowerBound(k, key_length_, record, path); rc != 0) return rc;
  bool at_end = false;
  if (int rc = Settle(path, at_end); rc != 0) return rc;
  if (at_end) return 0;
  std::uint8_t found[128];
  std::uint32_t found_record = 0;
  if (int rc = EntryAt(path, found, found_record); rc != 0) return rc;
  if (found_record != record || std::memcmp(found, k, std::size_t(key_length_)) != 0) return 0;
  if (int rc = Remove(path); rc != 0) return rc;
  ++version_;
  SetCursor(k, record, nullptr);
  return 0;
}

int NdxIndex::AllocateBlock(BlockRef& ref) {
  std::uint32_t block;
  bool from_free = !free_blocks_.empty();
  if (from_free) {
    block = free_blocks_.back();
    free_blocks_.pop_back();
  } else {
    if (eof_ >= 0x7FFFFF) return dberr::kBadIndex;  // 4 GB of blocks
    block = eof_++;
    header_dirty_ = true;
  }
  int rc = SharedBlockCache().Create(file_id_, fd_, block, ref);
  if (rc != 0) {
    if (from_free)
      free_blocks_.push_back(block);
    else
      --eof_;
  }
  return rc;
}

void NdxIndex::FreeBlock(std::uint32_t block) { free_blocks_.push_back(block); }

int NdxIndex::Insert(Path& path, const std::uint8_t* key, std::uint32_t record) {
  const int d = path.depth;
  const int g = group_;
  BlockRef refs[kMaxTreeDepth];
  if (int rc = Load(path.level[d - 1].block, refs[d - 1]); rc != 0) return rc;
  // Blocks that will split, counted from the leaf up, and a new root when
  // the root splits too. They are all taken before anything changes, so a
  // failure leaves the tree as it was. The blocks above the leaf matter
  // only when it splits.
  int splits = 0;
  if (int(Count(refs[d - 1].data())) >= leaf_capacity_) {
    for (int l = 0; l < d - 1; ++l) {
      if (int rc = Load(path.level[l].block, refs[l]); rc != 0) return rc;
    }
    splits = 1;
    for (int l = d - 2; l >= 0 && int(Count(refs[l].data())) >= inner_capacity_; --l) ++splits;
  }
  int needed = splits + (splits == d ? 1 : 0);
  BlockRef fresh[kMaxTreeDepth + 1];
  for (int i = 0; i < needed; ++i) {
    if (int rc = AllocateBlock(fresh[i]); rc != 0) {
      for (int j = 0; j < i; ++j) FreeBlock(fresh[j].block());
      return rc;
    }
  }

  std::uint8_t buf[3 * kBlockSize];
  std::uint8_t sep[128];
  std::uint32_t left_block = 0, right_block = 0;
  int used = 0;
  for (int l = d - 1; l >= 0; --l) {
    std::uint8_t* page = refs[l].data();
    const int c = int(Count(page));
    const int pos = path.level[l].pos;
    refs[l].MarkDirty();
    if (l == d - 1) {
      std::memcpy(buf, page + 4, std::size_t(pos * g));
      std::uint8_t* e = buf + pos * g;
      Put32(e, 0);
      Put32(e + 4, record);
      std::memcpy(e + 8, key, std::size_t(g - 8));
      std::memcpy(buf + (pos + 1) * g, page + 4 + pos * g, std::size_t((c - pos) * g));
      const int total = c + 1;
      if (total <= leaf_capacity_) {
        Put32(page, std::uint32_t(total));
        std::memcpy(page + 4, buf, std::size_t(total * g));
        return 0;
      }
      // Appending at the end keeps the left block full, so keys added in
      // order pack their leaves.
      const int left_n = pos == c ? c : (total + 1) / 2;
      BlockRef& right = fresh[used++];
      std::memset(page, 0, kBlockSize);
      Put32(page, std::uint32_t(left_n));
      std::memcpy(page + 4, buf, std::size_t(left_n * g));
      std::uint8_t* r = right.data();
      Put32(r, std::uint32_t(total - left_n));
      std::memcpy(r + 4, buf + left_n * g, std::size_t((total - left_n) * g));
      right.MarkDirty();
      std::memcpy(sep, buf + (left_n - 1) * g + 8, std::size_t(g - 8));
      left_block = refs[l].block();
      right_block = right.block();
    } else {
      // Slots 0..c, the last holding only the trailing child.
      std::memcpy(buf, page + 4, std::size_t(c * g + 4));
      std::memmove(buf + (pos + 1) * g, buf + pos * g, std::size_t((c - pos) * g + 4));
      std::uint8_t* e = buf + pos * g;
      Put32(e, left_block);
      Put32(e + 4, 0);
      std::memcpy(e + 8, sep, std::size_t(g - 8));
      Put32(buf + (pos + 1) * g, right_block);
      const int total = c + 1;
      if (total <= inner_capacity_) {
        std::memset(page, 0, kBlockSize);
        Put32(page, std::uint32_t(total));
        std::memcpy(page + 4, buf, std::size_t(total * g + 4));
        return 0;
      }
      const int m = pos == c ? total - 2 : total / 2;  // the key moving up
      BlockRef& right = fresh[used++];
      std::memset(page, 0, kBlockSize);
      Put32(page, std::uint32_t(m));
      std::memcpy(page + 4, buf, std::size_t(m * g));
      Put32(page + 4 + m * g, Get32(buf + m * g));
      std::uint8_t* r = right.data();
      Put32(r, std::uint32_t(total - m - 1));
      std::memcpy(r + 4, buf + (m + 1) * g, std::size_t((total - m - 1) * g + 4));
      right.MarkDirty();
      std::memcpy(sep, buf + m * g + 8, std::size_t(g - 8));
      left_block = refs[l].block();
      right_block = right.block();
    }
  }
  // The root split: a new root over the two halves.
  BlockRef& new_root = fresh[used++];
  std::uint8_t* r = new_root.data();
  Put32(r, 1);
  Put32(r + 4, left_block);
  Put32(r + 8, 0);
  std::memcpy(r + 12, sep, std::size_t(g - 8));
  Put32(r + 4 + g, right_block);
  new_root.MarkDirty();
  root_ = new_root.block();
  header_dirty_ = true;
  return 0;
}

void NdxIndex::FixMaxKey(Path& path, BlockRef* refs, int level, const std::uint8_t* key) {
  for (int l = level; l >= 0; --l) {
    std::uint8_t* page = refs[l].data();
    int pos = path.level[l].pos;
    if (pos < int(Count(page))) {
      refs[l].MarkDirty();
      std::memcpy(Entry(page, pos) + 8, key, std::size_t(group_ - 8));
      return;
    }
  }
}

int NdxIndex::Remove(Path& path) {
  const int d = path.depth;
  const int g = group_;
  BlockRef refs[kMaxTreeDepth];
  for (int l = 0; l < d; ++l) {
    if (int rc = Load(path.level[l].block, refs[l]); rc != 0) return rc;
  }
  std::uint8_t key[128];
  {
    std::uint8_t* page = refs[d - 1].data();
    const int c = int(Count(page));
    const int pos = path.level[d - 1].pos;
    refs[d - 1].MarkDirty();
    std::memmove(Entry(page, pos), Entry(page, pos + 1), std::size_t((c - pos - 1) * g));
    std::memset(Entry(page, c - 1), 0, std::size_t(g));
    Put32(page, std::uint32_t(c - 1));
    if (c - 1 > 0) {
      if (pos == c - 1) {
        std::memcpy(key, Entry(page, c - 2) + 8, std::size_t(g - 8));
        FixMaxKey(path, refs, d - 2, key);
      }
      return 0;
    }
    if (d == 1) return 0;  // the index is empty now
    FreeBlock(refs[d - 1].block());
  }
  // Take the emptied child out of its parent; a parent left with a single
  // child is mended so that every leaf stays at one depth.
  const int l = d - 2;
  std::uint8_t* page = refs[l].data();
  const int c = int(Count(page));
  const int ci = path.level[l].pos;
  refs[l].MarkDirty();
  if (ci < c) {
    std::memmove(Entry(page, ci), Entry(page, ci + 1), std::size_t((c - ci - 1) * g + 4));
  } else {
    std::memcpy(key, Entry(page, c - 1) + 8, std::size_t(g - 8));
    FixMaxKey(path, refs, l - 1, key);
  }
  Put32(page, std::uint32_t(c - 1));
  // Clear what lies past the trailing child now.
  std::memset(Entry(page, c - 1) + 4, 0, std::size_t(kBlockSize - 4 - (c - 1) * g - 4));
  return MendSingleChild(path, refs, l);
}

void NdxIndex::ClearPastTrailing(std::uint8_t* page, int count) const {
  std::memset(Entry(page, count) + 4, 0, std::size_t(kBlockSize - 4 - count * group_ - 4));
}

// An interior node left with a single child (count 0) is no node of a
// B-tree. The root simply gives way to its child (every leaf rises by one
// level). Any other node takes a child from its neighbour under the same
// parent when that one is full; otherwise its child moves into the
// neighbour and the node goes, which may leave the parent with a single
// child in turn. Subtrees only move between nodes of one level, so every
// leaf stays at the same depth. An interior entry's key is the highest key
// under its child; a node's own highest key is its parent's key for it.
int NdxIndex::MendSingleChild(Path& path, BlockRef* refs, int l) {
  const int g = group_;
  const std::size_t key_bytes = std::size_t(g - 8);
  for (;; --l) {
    std::uint8_t* page = refs[l].data();
    if (Count(page) > 0) return 0;
    const std::uint32_t only = Get32(Entry(page, 0));
    if (l == 0) {
      root_ = only;
      header_dirty_ = true;
      FreeBlock(refs[0].block());
      return 0;
    }
    std::uint8_t* parent = refs[l - 1].data();
    const int pc = int(Count(parent));
    const int pi = path.level[l - 1].pos;
    const bool left = pi > 0;  // the neighbour: the left one where there is one
    const int qi = left ? pi - 1 : pi + 1;
    if (qi > pc) return dberr::kBadIndex;
    BlockRef qref;
    if (int rc = Load(Get32(Entry(parent, qi)), qref); rc != 0) return rc;
    std::uint8_t* q = qref.data();
    const int qc = int(Count(q));
    if (IsLeaf(q)) return dberr::kBadIndex;  // neighbours of an interior node are interior
    refs[l].MarkDirty();
    refs[l - 1].MarkDirty();
    qref.MarkDirty();
    if (qc >= inner_capacity_) {
      // The neighbour is full: one of its children comes over.
      std::uint8_t moved_key[128];
      if (left) {
        // Its last child, whose highest key is the neighbour's, goes first
        // here; the neighbour's highest key is then its new last child's.
        const std::uint32_t moved = Get32(Entry(q, qc));
        std::memcpy(moved_key, Entry(parent, qi) + 8, key_bytes);
        Put32(Entry(page, 0), moved);
        Put32(Entry(page, 0) + 4, 0);
        std::memcpy(Entry(page, 0) + 8, moved_key, key_bytes);
        Put32(Entry(page, 1), only);
        Put32(page, 1);
        std::memcpy(Entry(parent, qi) + 8, Entry(q, qc - 1) + 8, key_bytes);
        Put32(q, std::uint32_t(qc - 1));
        ClearPastTrailing(q, qc - 1);
      } else {
        // Its first child goes last here: this node's highest key is then
        // that child's.
        const std::uint32_t moved = Get32(Entry(q, 0));
        std::memcpy(moved_key, Entry(q, 0) + 8, key_bytes);
        Put32(Entry(page, 0), only);
        Put32(Entry(page, 0) + 4, 0);
        std::memcpy(Entry(page, 0) + 8, Entry(parent, pi) + 8, key_bytes);
        Put32(Entry(page, 1), moved);
        Put32(page, 1);
        std::memcpy(Entry(parent, pi) + 8, moved_key, key_bytes);
        std::memmove(Entry(q, 0), Entry(q, 1), std::size_t((qc - 1) * g + 4));
        Put32(q, std::uint32_t(qc - 1));
        ClearPastTrailing(q, qc - 1);
      }
      return 0;
    }
    // The neighbour has room: the single child moves there.
    if (left) {
      // Appended as the neighbour's last child; its old last child gets the
      // neighbour's highest key.
      std::memcpy(Entry(q, qc) + 8, Entry(parent, qi) + 8, key_bytes);
      Put32(Entry(q, qc) + 4, 0);
      Put32(Entry(q, qc + 1), only);
      Put32(q, std::uint32_t(qc + 1));
      if (pi < pc) {
        // The neighbour's highest key is now this node's.
        std::memcpy(Entry(parent, qi) + 8, Entry(parent, pi) + 8, key_bytes);
        std::memmove(Entry(parent, pi), Entry(parent, pi + 1), std::size_t((pc - pi - 1) * g + 4));
      }
      // (This node was the parent's last child: the neighbour is now, and
      // its highest key is the parent's own.)
    } else {
      // Put in front of the neighbour's children, with this node's key.
      std::memmove(Entry(q, 1), Entry(q, 0), std::size_t(qc * g + 4));
      Put32(Entry(q, 0), only);
      Put32(Entry(q, 0) + 4, 0);
      std::memcpy(Entry(q, 0) + 8, Entry(parent, pi) + 8, key_bytes);
      Put32(q, std::uint32_t(qc + 1));
      std::memmove(Entry(parent, pi), Entry(parent, pi + 1), std::size_t((pc - pi - 1) * g + 4));
    }
    Put32(parent, std::uint32_t(pc - 1));
    ClearPastTrailing(parent, pc - 1);
    FreeBlock(refs[l].block());
  }
}

int NdxIndex::BeginRebuild() {
  if (int rc = BeginRebuildKeepingFile(); rc != 0) return rc;
  return TruncateForRebuild();
}

int NdxIndex::BeginRebuildKeepingFile() {
  if (!writable_) return dberr::kReadOnly;
  SharedBlockCache().DropFile(file_id_);
  free_blocks_.clear();
  ++version_;
  positioned_ = false;
  return 0;
}

int NdxIndex::TruncateForRebuild() {
  length_ = -1;
  Unmap();
  return TruncateFile(fd_, 0);
}

int NdxIndex::EndRebuild(std::uint32_t root, std::uint32_t eof) {
  length_ = -1;
  root_ = root;
  eof_ = eof;
  unsynced_ = true;
  return WriteHeader();
}

void NdxIndex::BeginChange() {
  changing_ = true;
  if (length_ < 0) length_ = FileLength(fd_);
  undo_length_ = length_;
  undo_root_ = root_;
  undo_eof_ = eof_;
  undo_header_dirty_ = header_dirty_;
  undo_free_blocks_ = free_blocks_;
  undo_positioned_ = positioned_;
  std::memcpy(undo_cursor_key_, cursor_key_, sizeof cursor_key_);
  undo_cursor_record_ = cursor_record_;
  undo_images_.clear();
}

int NdxIndex::WriteChanges() {
  if (!writable_) return 0;
  std::vector<CacheFrame*> dirty;
  SharedBlockCache().DirtyFrames(file_id_, dirty);
  if (dirty.empty() && !header_dirty_) return 0;
  const std::int64_t length = undo_length_ >= 0 ? undo_length_ : FileLength(fd_);
  if (length < 0) return IoErrorCode(errno);
  unsynced_ = true;
  // Blocks past the end of the file first.
  for (CacheFrame* f : dirty) {
    auto block = static_cast<std::uint32_t>(f->key);
    std::int64_t at = std::int64_t(block) * kBlockSize;
    if (at < length) continue;
    if (int rc = WriteAt(fd_, f->data, kBlockSize, at); rc != 0) return rc;
    f->dirty = false;
  }
  auto overwrite = [&](std::uint32_t block, const std::uint8_t* data) {
    std::int64_t at = std::int64_t(block) * kBlockSize;
    // The content to go back to: kept by the cache when the block was first
    // changed (an undo takes it from there), else read from the file now.
    if (!SharedBlockCache().KeepsBefore(file_id_, block)) {
      Image& image = undo_images_.emplace_back();
      image.block = block;
      if (int rc = ReadAt(fd_, image.data, kBlockSize, at); rc != 0) {
        undo_images_.pop_back();
        return rc;
      }
    }
    return WriteAt(fd_, data, kBlockSize, at);
  };
  for (CacheFrame* f : dirty) {
    if (!f->dirty) continue;
    if (int rc = overwrite(static_cast<std::uint32_t>(f->key), f->data); rc != 0) return rc;
    f->dirty = false;
  }
  if (header_dirty_) {
    Image image;
    image.block = 0;
    // The header as the file holds it: the last one written, unless that
    // write failed.
    if (header_on_disk_)
      std::memcpy(image.data, header_, kBlockSize);
    else if (int rc = ReadAt(fd_, image.data, kBlockSize, 0); rc != 0)
      return rc;
    undo_images_.push_back(image);
    if (int rc = WriteHeader(); rc != 0) return rc;
  }
  return 0;
}

int NdxIndex::UndoChanges() {
  if (!writable_) {
    EndChange();
    return 0;
  }
  int first = 0;
  for (auto it = undo_images_.rbegin(); it != undo_images_.rend(); ++it) {
    int rc = WriteAt(fd_, it->data, kBlockSize, std::int64_t(it->block) * kBlockSize);
    if (rc != 0 && first == 0) first = rc;
  }
  // Every block the cache kept the content of when it was first changed
  // (written at the operation's end, or early when the operation outgrew
  // the cache) goes back to the content it had before the operation.
  for (const auto& [block, data] : SharedBlockCache().KeptBefore(file_id_)) {
    std::int64_t at = std::int64_t(block) * kBlockSize;
    if (block == 0 || (undo_length_ >= 0 && at >= undo_length_)) continue;
    bool undone = std::any_of(undo_images_.begin(), undo_images_.end(),
                              [block = block](const Image& image) { return image.block == block; });
    if (undone) continue;
    int rc = WriteAt(fd_, data, kBlockSize, at);
    if (rc != 0 && first == 0) first = rc;
  }
  if (undo_length_ >= 0 && FileLength(fd_) > undo_length_) {
    Unmap();
    if (int rc = TruncateFile(fd_, undo_length_); rc != 0 && first == 0) first = rc;
  }
  for (const Image& image : undo_images_) {
    if (image.block == 0) std::memcpy(header_, image.data, kBlockSize);
  }
  header_on_disk_ = first == 0;
  SharedBlockCache().DropFile(file_id_);
  length_ = undo_length_;
  root_ = undo_root_;
  eof_ = undo_eof_;
  header_dirty_ = undo_header_dirty_;
  free_blocks_ = undo_free_blocks_;
  positioned_ = undo_positioned_;
  std::memcpy(cursor_key_, undo_cursor_key_, sizeof cursor_key_);
  cursor_record_ = undo_cursor_record_;
  cursor_version_ = ~0ULL;
  ++version_;
  EndChange();
  return first;
}

void NdxIndex::EndChange() {
  changing_ = false;
  undo_images_.clear();
  SharedBlockCache().ForgetBefore(file_id_);
  // What the operation wrote may have grown the file.
  if (length_ >= 0) length_ = std::max<std::int64_t>(length_, std::int64_t(eof_) * kBlockSize);
}

int NdxIndex::Sync() {
  if (!unsynced_) return 0;
  if (int rc = SyncFile(fd_); rc != 0) return rc;
  unsynced_ = false;
  return 0;
}

int NdxIndex::Entries(std::vector<std::pair<std::string, std::uint32_t>>& out, std::size_t limit) {
  out.clear();
  Path path;
  if (int rc = DescendFirst(path, root_); rc != 0) return rc;
  bool at_end = false;
  if (int rc = Settle(path, at_end); rc != 0) return rc;
  std::uint8_t key[128];
  while (!at_end) {
    std::uint32_t record = 0;
    if (int rc = EntryAt(path, key, record); rc != 0) return rc;
    std::string text(reinterpret_cast<const char*>(key), std::size_t(key_length_));
    if (!out.empty()) {
      int cmp = out.back().first.compare(text);
      if (cmp > 0 || (cmp == 0 && out.back().second >= record)) return dberr::kBadIndex;
    }
    if (out.size() >= limit) return dberr::kBadIndex;
    out.emplace_back(std::move(text), record);
    if (int rc = StepNext(path, at_end); rc != 0) return rc;
  }
  return 0;
}

int NdxIndex::CheckTree(std::uint64_t& entries, int& depth, std::uint32_t& highest_record, const EntryVisitor* visit) {
  entries = 0;
  depth = 0;
  highest_record = 0;
  std::vector<bool> visited(eof_, false);
  struct Frame {
    std::uint32_t block;
    int next;  // the next child to visit
  };
  std::vector<Frame> stack;
  std::vector<std::uint8_t> last_key;
  std::uint32_t last_record = 0;
  auto enter = [&](std::uint32_t block) -> int {
    if (block < 1 || block >= eof_ || visited[block]) return dberr::kBadIndex;
    if (int(stack.size()) >= kMaxTreeDepth) return dberr::kBadIndex;
    visited[block] = true;
    stack.push_back({block, 0});
    return 0;
  };
  if (int rc = enter(root_); rc != 0) return rc;
  while (!stack.empty()) {
    Frame& top = stack.back();
    BlockRef ref;
    if (int rc = Load(top.block, ref); rc != 0) return rc;
    const std::uint8_t* page = ref.data();
    const int c = int(Count(page));
    if (IsLeaf(page)) {
      const int here = int(stack.size());
      if (depth == 0) depth = here;
      // An empty leaf is only a whole empty index.
      if (here != depth || (c == 0 && top.block != root_)) return dberr::kBadIndex;
      for (int i = 0; i < c; ++i) {
        const std::uint8_t* e = Entry(page, i);
        const std::uint32_t record = Get32(e + 4);
        if (record == 0) return dberr::kBadIndex;
        if (!last_key.empty()) {
          int cmp = std::memcmp(last_key.data(), e + 8, std::size_t(key_length_));
          if (cmp > 0 || (cmp == 0 && last_record >= record)) return dberr::kBadIndex;
        }
        last_key.assign(e + 8, e + 8 + key_length_);
        last_record = record;
        highest_record = std::max(highest_record, record);
        if (visit != nullptr) (*visit)(e + 8, record);
        ++entries;
      }
      stack.pop_back();
      continue;
    }
    if (top.next > c) {
      stack.pop_back();
      continue;
    }
    const std::uint32_t child = Get32(Entry(page, top.next));
    ++top.next;
    if (int rc = enter(child); rc != 0) return rc;
  }
  return 0;
}

int NdxIndex::Contains(std::string_view key, bool& found) {
  found = false;
  std::uint8_t k[128];
  PadKey(key, k);
  Path path;
  if (int rc = LowerBound(k, key_length_, 0, path); rc != 0) return rc;
  bool at_end = false;
  if (int rc = Settle(path, at_end); rc != 0) return rc;
  if (at_end) return 0;
  std::uint8_t entry[128];
  std::uint32_t record = 0;
  if (int rc = EntryAt(path, entry, record); rc != 0) return rc;
  found = std::memcmp(entry, k, std::size_t(key_length_)) == 0;
  return 0;
}

}  // namespace kelvo::db
