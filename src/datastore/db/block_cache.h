// The shared cache of 512-byte index blocks. Blocks are looked up by
// (file id, block number), replaced in clock order (a block used since the
// hand last passed it gets another round) and written back when evicted or
// flushed. A block in use is pinned (BlockRef) so that it stays in memory
// while an operation holds it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace kelvo::db {

constexpr int kBlockSize = 512;

class BlockCache;

// Where a block missing from the cache may be copied from: its bytes, or
// nullptr when it must be read from the file.
class BlockSource {
 public:
  virtual const std::uint8_t* MappedBlock(std::uint32_t block) = 0;

 protected:
  ~BlockSource() = default;
};

// The frame's bookkeeping comes first and shares its cache line with the
// block's first bytes: a hit touches that line and the hash slot, nothing
// else, before the block is read.
struct CacheFrame {
  std::uint64_t key = 0;  // file id << 32 | block number
  BlockCache* owner = nullptr;
  int fd = -1;
  std::uint32_t pins = 0;
  std::int32_t index = 0;  // the frame's own number in the cache
  bool dirty = false;
  bool in_use = false;
  bool listed = false;      // in the cache's list of changed frames
  bool referenced = false;  // used since the clock hand last passed
  std::uint8_t data[kBlockSize];
};

// A pinned block; unpins when it goes out of scope.
class BlockRef {
 public:
  BlockRef() = default;
  BlockRef(const BlockRef&) = delete;
  BlockRef& operator=(const BlockRef&) = delete;
  BlockRef(BlockRef&& other) noexcept : frame_(other.frame_) { other.frame_ = nullptr; }
  BlockRef& operator=(BlockRef&& other) noexcept;
  ~BlockRef() { Release(); }

  void Release() {
    if (frame_ != nullptr) {
      --frame_->pins;
      frame_ = nullptr;
    }
  }
  bool valid() const { return frame_ != nullptr; }
  std::uint8_t* data() const { return frame_->data; }
  void MarkDirty() const;
  std::uint32_t block() const { return static_cast<std::uint32_t>(frame_->key); }

 private:
  friend class BlockCache;
  CacheFrame* frame_ = nullptr;
};

class BlockCache {
 public:
  explicit BlockCache(std::size_t capacity);

  // Pins the block; loads it from the file when it is not cached. fresh is
  // set when the content came from the file just now (to be checked).
  // With a source that has the block's bytes at hand (a mapping of the
  // file), a block not cached is copied from there instead of read.
  int Fetch(std::uint32_t file_id, int fd, std::uint32_t block, BlockRef& ref, bool& fresh,
            BlockSource* source = nullptr);
  // Pins a block whose old content does not matter: zero-filled and dirty.
  int Create(std::uint32_t file_id, int fd, std::uint32_t block, BlockRef& ref);
  // Forgets one cached block without writing it (after a failed check).
  void Discard(BlockRef& ref);

  // Writes the file's changed blocks in block order.
  int FlushFile(std::uint32_t file_id);
  // The file's changed blocks in block order, for a caller that writes them
  // itself (and then clears their dirty flags).
  void DirtyFrames(std::uint32_t file_id, std::vector<CacheFrame*>& out);
  // Whether a block of the file is changed here and not yet written.
  bool HoldsChanges(std::uint32_t file_id) const;
  // Whether the cache keeps the content a block had when it was last
  // unchanged (kept when it is first marked changed), so that a failed
  // write can be undone without reading the file. ForgetBefore drops the
  // file's kept contents.
  bool KeepsBefore(std::uint32_t file_id, std::uint32_t block) const;
  void ForgetBefore(std::uint32_t file_id);
  // Every block of the file with kept content, with the oldest content
  // kept for it (valid until the cache changes).
  std::vector<std::pair<std::uint32_t, const std::uint8_t*>> KeptBefore(std::uint32_t file_id) const;
  // Drops every block of the file without writing.
  void DropFile(std::uint32_t file_id);
  int FlushAll();

  std::size_t capacity() const { return capacity_; }
  // Flushes and empties the cache, then uses the new capacity.
  int Resize(std::size_t capacity);

 private:
  friend class BlockRef;
  // Frames live in chunks of 2 MB, which the system is asked to back with
  // huge pages: a look-up in a cache of many megabytes then rarely misses
  // the address translation as well as the data. Chunks stay put as the
  // cache grows.
  static constexpr std::size_t kChunkBytes = std::size_t(2) << 20;
  static constexpr std::size_t kChunkFrames = kChunkBytes / sizeof(CacheFrame);
  struct ChunkFree {
    void operator()(CacheFrame* chunk) const;
  };
  CacheFrame& frame(std::int32_t i) {
    auto n = static_cast<std::size_t>(i);
    return chunks_[n / kChunkFrames].get()[n % kChunkFrames];
  }
  std::int32_t Lookup(std::uint64_t key) const;
  void HashInsert(std::uint64_t key, std::int32_t index);
  void HashErase(std::uint64_t key);
  int WriteBack(CacheFrame& f);
  // A frame to (re)use: a never-used one while the cache grows, else the
  // next unpinned unchanged one under the clock hand that has not been used
  // since the hand last passed. Changed blocks wait for the end of their
  // operation, so while none is unchanged the cache grows further (up to
  // four times its size) before a changed block is written back early.
  int TakeFrame(std::int32_t& index);
  void Evict(CacheFrame& f);
  void Unpin(CacheFrame* f) { --f->pins; }
  void NoteChanged(CacheFrame* f);
  void KeepBefore(const CacheFrame* f);
  struct Before {
    std::uint64_t key;
    std::uint8_t data[kBlockSize];
  };
  std::vector<Before> befores_;

  std::size_t capacity_;
  std::vector<std::unique_ptr<CacheFrame, ChunkFree>> chunks_;
  std::size_t frame_count_ = 0;
  std::size_t hand_ = 0;    // the clock hand: the next frame it looks at
  std::int32_t last_ = -1;  // the frame fetched last (a walk asks again)
  struct Slot {
    std::uint64_t key = 0;
    std::int32_t frame = -1;  // -1: empty
  };
  void ResetTable();
  void GrowTable();
  std::int32_t NewFrame();
  std::vector<std::int32_t> free_;    // frames not holding a block
  std::vector<CacheFrame*> changed_;  // every changed frame, and some no longer changed
  std::vector<Slot> table_;           // open addressing
  std::size_t mask_ = 0;
};

BlockCache& SharedBlockCache();

}  // namespace kelvo::db
