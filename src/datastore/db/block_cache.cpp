/*
 * Keeps index blocks in frames held in 2 MB chunks and finds them through an open-addressing hash
 * table whose key has the file id in the high 32 bits and the block number in the low ones. Fetch
 * and Create pin a frame through a BlockRef, and TakeFrame supplies frames from the free list,
 * from new chunks, or by a clock sweep past pinned and changed frames. MarkDirty copies a block
 * into befores_ when a clean frame is first changed and adds the frame to changed_; DirtyFrames,
 * HoldsChanges and KeptBefore read those lists. FlushFile and DropFile drop the file's kept
 * copies, and Resize needs every frame unpinned.
 */
#include "datastore/db/block_cache.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "datastore/db/dbase.h"
#include "datastore/db/file_io.h"

namespace kelvo::db {

namespace {

// Gives the smallest power of two that is at least 16 and at least twice the capacity: 64 gives
// 128, and 100 gives 256. A power of two lets mask_ = size - 1 stand in for a modulo.
std::size_t HashTableSize(std::size_t capacity) {
  std::size_t size = 16;
  while (size < capacity * 2) size <<= 1;
  return size;
}

// Only the low bits survive the mask, so the high half (the file id) is folded down and mixed
// before the key picks a slot.
std::size_t HashOf(std::uint64_t key) {
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  return static_cast<std::size_t>(key);
}

}  // namespace

BlockRef& BlockRef::operator=(BlockRef&& other) noexcept {
  if (this != &other) {
    // The frame this ref pinned is unpinned before it takes the other's. The self-check keeps a
    // self-move from unpinning the frame it keeps.
    Release();
    frame_ = other.frame_;
    other.frame_ = nullptr;
  }
  return *this;
}

void BlockRef::MarkDirty() const {
  // The copy is taken only when the frame goes from clean to changed. After a write-back clears
  // dirty, the next change keeps a new copy.
  if (!frame_->dirty) frame_->owner->KeepBefore(frame_);
  frame_->dirty = true;
  // listed keeps a frame from entering changed_ twice; DirtyFrames clears it when it drops the
  // frame from the list.
  if (!frame_->listed) frame_->owner->NoteChanged(frame_);
}

void BlockCache::KeepBefore(const CacheFrame* f) {
  befores_.emplace_back();
  befores_.back().key = f->key;
  std::memcpy(befores_.back().data, f->data, kBlockSize);
}

bool BlockCache::KeepsBefore(std::uint32_t file_id, std::uint32_t block) const {
  const std::uint64_t key = std::uint64_t(file_id) << 32 | block;
  return std::any_of(befores_.begin(), befores_.end(), [key](const Before& b) { return b.key == key; });
}

std::vector<std::pair<std::uint32_t, const std::uint8_t*>> BlockCache::KeptBefore(std::uint32_t file_id) const {
  std::vector<std::pair<std::uint32_t, const std::uint8_t*>> out;
  for (const Before& b : befores_) {
    if ((b.key >> 32) != file_id) continue;
    auto block = static_cast<std::uint32_t>(b.key);
    // befores_ is in the order copies were kept, so the first copy of a block is its oldest one
    // and later ones are skipped.
    bool seen = std::any_of(out.begin(), out.end(), [block](const auto& o) { return o.first == block; });
    if (!seen) out.emplace_back(block, b.data);
  }
  return out;
}

void BlockCache::ForgetBefore(std::uint32_t file_id) {
  befores_.erase(
      std::remove_if(befores_.begin(), befores_.end(), [file_id](const Before& b) { return (b.key >> 32) == file_id; }),
      befores_.end());
}

void BlockCache::NoteChanged(CacheFrame* f) {
  f->listed = true;
  changed_.push_back(f);
}

BlockCache::BlockCache(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 64)) { ResetTable(); }

void BlockCache::ResetTable() {
  table_.assign(HashTableSize(capacity_), Slot{});
  mask_ = table_.size() - 1;
}

void BlockCache::GrowTable() {
  // The larger vector is built before anything changes. After the swap, every live slot is
  // inserted again under the new mask.
  std::vector<Slot> old(table_.size() * 2);  // may throw: the table stays as it is
  table_.swap(old);                          // now the old slots
  mask_ = table_.size() - 1;
  for (const Slot& slot : old)
    if (slot.frame >= 0) HashInsert(slot.key, slot.frame);
}

std::int32_t BlockCache::Lookup(std::uint64_t key) const {
  // Linear probing stops at the first empty slot. The loop ends because NewFrame keeps the table
  // at most half full.
  for (std::size_t i = HashOf(key) & mask_;; i = (i + 1) & mask_) {
    const Slot& slot = table_[i];
    if (slot.frame < 0) return -1;
    if (slot.key == key) return slot.frame;
  }
}

void BlockCache::HashInsert(std::uint64_t key, std::int32_t index) {
  std::size_t i = HashOf(key) & mask_;
  while (table_[i].frame >= 0) i = (i + 1) & mask_;
  table_[i] = Slot{key, index};
}

void BlockCache::HashErase(std::uint64_t key) {
  std::size_t i = HashOf(key) & mask_;
  while (table_[i].frame >= 0 && table_[i].key != key) i = (i + 1) & mask_;
  if (table_[i].frame < 0) return;
  table_[i] = Slot{};
  // Shift later members of the probe run back so lookups stay unbroken.
  for (std::size_t j = (i + 1) & mask_; table_[j].frame >= 0; j = (j + 1) & mask_) {
    std::size_t home = HashOf(table_[j].key) & mask_;
    // The entry at j may stay when its home lies cyclically in (i, j], because its probe path
    // never crosses the hole at i. With mask 15 and the hole at 3, an entry at 5 with home 4
    // stays, while one with home 2 moves into 3 and the hole moves to 5. In the wrapped case (hole
    // 14, entry at 1), home 0 stays.
    bool between = (i <= j) ? (i < home && home <= j) : (i < home || home <= j);
    if (!between) {
      table_[i] = table_[j];
      table_[j] = Slot{};
      i = j;
    }
  }
}

void BlockCache::ChunkFree::operator()(CacheFrame* chunk) const { std::free(chunk); }

std::int32_t BlockCache::NewFrame() {
  // Memory refused gives no frame (-1) and leaves the cache as it was.
  try {
    // The table stays at most half full as the cache grows past its size.
    if ((frame_count_ + 1) * 2 > table_.size()) GrowTable();
    // A new chunk is needed only when every frame of the last chunk is in use, that is, when the
    // count is a multiple of kChunkFrames.
    if (frame_count_ % kChunkFrames == 0) {
      // The reserve comes before the allocation, so a throw here loses nothing and emplace_back
      // cannot throw while it holds the memory.
      chunks_.reserve(chunks_.size() + 1);
      void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
      if (memory == nullptr) return -1;
      ::madvise(memory, kChunkBytes, MADV_HUGEPAGE);  // a hint; refused is fine
      auto* chunk = static_cast<CacheFrame*>(memory);
      // Each frame is constructed in place with its defaults. ChunkFree later returns the whole
      // chunk with std::free.
      for (std::size_t k = 0; k < kChunkFrames; ++k) new (chunk + k) CacheFrame;
      chunks_.emplace_back(chunk);
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The count grows only after the frame's chunk exists.
  auto index = static_cast<std::int32_t>(frame_count_++);
  CacheFrame& f = frame(index);
  f.owner = this;
  f.index = index;
  return index;
}

int BlockCache::WriteBack(CacheFrame& f) {
  if (!f.dirty) return 0;
  auto block = static_cast<std::uint32_t>(f.key);
  // The block's byte offset is block × 512, so block 3 is written at 1536.
  int rc = WriteAt(f.fd, f.data, kBlockSize, std::int64_t(block) * kBlockSize);
  // On a failed write the frame stays dirty, so a later flush tries again.
  if (rc == 0) f.dirty = false;
  return rc;
}

void BlockCache::Evict(CacheFrame& f) {
  // Leaves key, dirty and pins as they were; the callers that reuse the frame set them.
  HashErase(f.key);
  f.in_use = false;
  f.referenced = false;
}

int BlockCache::TakeFrame(std::int32_t& index) {
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
    return 0;
  }
  if (frame_count_ < capacity_) {
    index = NewFrame();
    if (index >= 0) return 0;
  }
  // Two turns of the hand: the first may only take away second chances.
  std::int32_t changed = -1;
  // Two full turns: the first may only clear referenced bits, and the second then finds those
  // frames.
  for (std::size_t step = 0; step < 2 * frame_count_; ++step) {
    auto i = static_cast<std::int32_t>(hand_);
    if (++hand_ == frame_count_) hand_ = 0;
    CacheFrame& f = frame(i);
    if (!f.in_use || f.pins != 0) continue;
    if (f.dirty) {
      // Remembers the first unpinned changed frame as the last resort.
      if (changed < 0) changed = i;
      continue;
    }
    if (f.referenced) {
      f.referenced = false;
      continue;
    }
    Evict(f);
    index = i;
    return 0;
  }
  if (frame_count_ < 4 * capacity_) {
    index = NewFrame();
    if (index >= 0) return 0;
  }
  // Every frame is pinned, or none is changed, and the cache is at four times its size.
  if (changed < 0) return dberr::kOutOfMemory;
  CacheFrame& f = frame(changed);
  // If the write fails, the frame keeps its block and the code goes back to the caller.
  if (int rc = WriteBack(f); rc != 0) return rc;
  Evict(f);
  index = changed;
  return 0;
}

int BlockCache::Fetch(std::uint32_t file_id, int fd, std::uint32_t block, BlockRef& ref, bool& fresh,
                      BlockSource* source) {
  ref.Release();
  fresh = false;
  std::uint64_t key = std::uint64_t(file_id) << 32 | block;
  // The block used last is asked for again and again by a walk along a
  // leaf: it is found without the hash table.
  std::int32_t i = last_ >= 0 && frame(last_).key == key && frame(last_).in_use ? last_ : Lookup(key);
  if (i < 0) {
    if (int rc = TakeFrame(i); rc != 0) return rc;
    CacheFrame& f = frame(i);
    // The source is asked only on a miss.
    const std::uint8_t* mapped = source != nullptr ? source->MappedBlock(block) : nullptr;
    if (mapped != nullptr) {
      std::memcpy(f.data, mapped, kBlockSize);
    } else if (int rc = ReadAt(fd, f.data, kBlockSize, std::int64_t(block) * kBlockSize); rc != 0) {
      // The frame holds no block and is not in the hash table, so it goes back to the free list.
      free_.push_back(i);
      // Reading past the file's end means the block number points beyond the index, which is
      // reported as a damaged index.
      return rc == dberr::kPastEnd ? dberr::kBadIndex : rc;
    }
    f.key = key;
    f.fd = fd;
    f.dirty = false;
    f.in_use = true;
    f.pins = 0;
    HashInsert(key, i);
    fresh = true;
  }
  CacheFrame& f = frame(i);
  f.referenced = true;
  ++f.pins;
  last_ = i;
  ref.frame_ = &f;
  return 0;
}

// Unlike MarkDirty, no before copy is kept for a created block, and last_ is not tried before the
// hash lookup.
int BlockCache::Create(std::uint32_t file_id, int fd, std::uint32_t block, BlockRef& ref) {
  ref.Release();
  std::uint64_t key = std::uint64_t(file_id) << 32 | block;
  std::int32_t i = Lookup(key);
  if (i < 0) {
    if (int rc = TakeFrame(i); rc != 0) return rc;
    CacheFrame& f = frame(i);
    f.key = key;
    f.fd = fd;
    f.in_use = true;
    f.pins = 0;
    HashInsert(key, i);
  }
  CacheFrame& f = frame(i);
  std::memset(f.data, 0, kBlockSize);
  f.dirty = true;
  f.referenced = true;
  if (!f.listed) NoteChanged(&f);
  ++f.pins;
  last_ = i;
  ref.frame_ = &f;
  return 0;
}

void BlockCache::Discard(BlockRef& ref) {
  CacheFrame* f = ref.frame_;
  if (f == nullptr) return;
  ref.Release();
  // Another ref still pins the frame: only this ref's pin is dropped, and the block stays cached.
  if (f->pins != 0) return;
  Evict(*f);
  // Cleared so that no flush writes the discarded content. DirtyFrames later drops the frame from
  // changed_.
  f->dirty = false;
  free_.push_back(f->index);
}

int BlockCache::FlushFile(std::uint32_t file_id) {
  // The file's kept copies are dropped before any write, even one that fails.
  ForgetBefore(file_id);
  std::vector<std::int32_t> dirty;
  for (std::size_t i = 0; i < frame_count_; ++i) {
    CacheFrame& f = frame(std::int32_t(i));
    if (f.in_use && f.dirty && (f.key >> 32) == file_id) dirty.push_back(std::int32_t(i));
  }
  // All keys share the file id, so sorting by key writes the blocks in block order.
  std::sort(dirty.begin(), dirty.end(), [this](std::int32_t a, std::int32_t b) { return frame(a).key < frame(b).key; });
  int first_error = 0;
  for (std::int32_t i : dirty) {
    int rc = WriteBack(frame(i));
    // Writing goes on after a failure, and the first code is returned.
    if (rc != 0 && first_error == 0) first_error = rc;
  }
  return first_error;
}

void BlockCache::DirtyFrames(std::uint32_t file_id, std::vector<CacheFrame*>& out) {
  out.clear();
  std::size_t kept = 0;
  for (CacheFrame* f : changed_) {
    // Frames no longer changed leave the list and lose listed, so MarkDirty can add them again.
    // The rest are packed toward the front in their order.
    if (!f->in_use || !f->dirty) {
      f->listed = false;
      continue;
    }
    changed_[kept++] = f;
    if ((f->key >> 32) == file_id) out.push_back(f);
  }
  changed_.resize(kept);
  std::sort(out.begin(), out.end(), [](const CacheFrame* a, const CacheFrame* b) { return a->key < b->key; });
}

bool BlockCache::HoldsChanges(std::uint32_t file_id) const {
  return std::any_of(changed_.begin(), changed_.end(),
                     [file_id](const CacheFrame* f) { return f->in_use && f->dirty && (f->key >> 32) == file_id; });
}

void BlockCache::DropFile(std::uint32_t file_id) {
  ForgetBefore(file_id);
  for (std::size_t i = 0; i < frame_count_; ++i) {
    CacheFrame& f = frame(std::int32_t(i));
    if (!f.in_use || (f.key >> 32) != file_id) continue;
    Evict(f);
    f.dirty = false;
    f.pins = 0;
    free_.push_back(std::int32_t(i));
  }
}

int BlockCache::FlushAll() {
  int first_error = 0;
  // Writes in frame order, not block order, and keeps befores_.
  for (std::size_t i = 0; i < frame_count_; ++i) {
    CacheFrame& f = frame(std::int32_t(i));
    if (!f.in_use) continue;
    int rc = WriteBack(f);
    if (rc != 0 && first_error == 0) first_error = rc;
  }
  return first_error;
}

int BlockCache::Resize(std::size_t capacity) {
  // A failed flush returns before anything is emptied.
  if (int rc = FlushAll(); rc != 0) return rc;
  for (std::size_t i = 0; i < frame_count_; ++i) {
    // A pinned frame refuses the resize, after the flush has already been done.
    if (frame(std::int32_t(i)).pins != 0) return dberr::kBadArgument;
  }
  // Freeing the chunks ends every frame pointer, including those in changed_.
  chunks_.clear();
  frame_count_ = 0;
  hand_ = 0;
  last_ = -1;
  free_.clear();
  changed_.clear();
  befores_.clear();
  capacity_ = std::max<std::size_t>(capacity, 64);
  ResetTable();
  return 0;
}

BlockCache& SharedBlockCache() {
  // 32768 blocks: 16 MB of index blocks shared by all open indexes.
  static BlockCache cache(32768);
  return cache;
}

}  // namespace kelvo::db
