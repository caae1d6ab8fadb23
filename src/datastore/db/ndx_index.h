// One open dBASE III .NDX index: a B-tree of 512-byte blocks.
//
// Block 0 is the header (root block, end-of-file block, key length, keys per
// block, key type, entry size, unique flag, key expression). Every other
// block is a node: an entry count, then entries of [child block, record
// number, key padded to a multiple of 4]. Leaves have child 0 and the record
// numbers; interior nodes have record number 0, one entry per child but the
// last, whose key is the highest key in that child, and the last child in an
// extra trailing slot. Equal keys are kept in record-number order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datastore/db/block_cache.h"

namespace kelvo::db {

constexpr int kMaxTreeDepth = 40;

class NdxIndex : public BlockSource {
 public:
  ~NdxIndex();
  NdxIndex(const NdxIndex&) = delete;
  NdxIndex& operator=(const NdxIndex&) = delete;

  static int Create(std::string_view file_name, bool unique, std::string_view expression, int key_length,
                    std::unique_ptr<NdxIndex>& out);
  static int Open(std::string_view file_name, bool writable, std::unique_ptr<NdxIndex>& out);

  int Flush();
  int Close();
  // Drops the cached blocks and reads the header again: another copy of
  // the program changed the file.
  int Reload();

  int key_length() const { return key_length_; }
  bool unique() const { return unique_; }
  const std::string& expression() const { return expression_; }
  const std::string& file_name() const { return file_name_; }

  int Move(std::string_view key, std::uint32_t& record, int move_code);
  // Up to `most` steps of kMoveNext at once: the record numbers reached go
  // to `records` and `count` says how many; the cursor ends on the last.
  // A walk takes a leaf's entries in one block look-up. kIndexEnd when not
  // one entry was left; an error after some steps keeps those steps.
  int MoveNextMany(std::uint32_t* records, int most, int& count);
  // Every entry in tree order, checking on the way that keys and record
  // numbers rise; kBadIndex for a broken tree or more than limit entries.
  int Entries(std::vector<std::pair<std::string, std::uint32_t>>& out, std::size_t limit);
  // Walks the whole tree from the root, visiting each block at most once
  // (a block reached twice, as in a loop, is damage): every block sound,
  // every leaf at one depth, entries rising in key then record order.
  // kBadIndex when any of it fails; entries, the tree's depth (leaves
  // at depth 1 under a leaf root) and the highest record number an entry
  // names otherwise. visit, when given, sees every entry's key and record
  // in order.
  using EntryVisitor = std::function<void(const std::uint8_t* key, std::uint32_t record)>;
  int CheckTree(std::uint64_t& entries, int& depth, std::uint32_t& highest_record, const EntryVisitor* visit = nullptr);
  // Whether an entry with exactly this key exists; the cursor stays.
  int Contains(std::string_view key, bool& found);
  int Add(std::string_view key, std::uint32_t record);
  int Delete(std::string_view key, std::uint32_t record);
  // Used by the bulk writer.
  int fd() const { return fd_; }
  int group_length() const { return group_; }
  int leaf_capacity() const { return leaf_capacity_; }
  int inner_capacity() const { return inner_capacity_; }
  // Starts a rebuild: the cached blocks are dropped and the file emptied.
  int BeginRebuild();
  // The same with the file left as it is, for a caller that truncates it
  // itself with TruncateForRebuild (which, unlike BeginRebuild, may run on
  // another thread).
  int BeginRebuildKeepingFile();
  int TruncateForRebuild();
  // Ends a rebuild whose blocks were written directly.
  int EndRebuild(std::uint32_t root, std::uint32_t eof);

  // One operation's changes (see operation.h). BeginChange remembers the
  // state to go back to; WriteChanges writes the changed blocks (blocks
  // that grow the file first, so a full disk stops before any existing
  // block changed) and the header, keeping what they overwrote;
  // UndoChanges puts files and memory back as they were at BeginChange;
  // EndChange forgets the saved state.
  void BeginChange();
  bool changing() const { return changing_; }
  int WriteChanges();
  int UndoChanges();
  void EndChange();
  // fsync when anything was written since the last one.
  int Sync();
  bool unsynced() const { return unsynced_; }
  void set_unsynced() { unsynced_ = true; }

 private:
  struct Level {
    std::uint32_t block;
    int pos;
  };
  struct Path {
    int depth = 0;
    Level level[kMaxTreeDepth];
  };

  NdxIndex() = default;
  int ReadHeader();
  int WriteHeader();
  int Load(std::uint32_t block, BlockRef& ref);
  int CheckBlock(const std::uint8_t* page) const;

  std::uint32_t Count(const std::uint8_t* page) const;
  std::uint8_t* Entry(std::uint8_t* page, int i) const { return page + 4 + i * group_; }
  const std::uint8_t* Entry(const std::uint8_t* page, int i) const { return page + 4 + i * group_; }
  bool IsLeaf(const std::uint8_t* page) const;

  // Path to the first entry not below (probe, record); record 0 = lowest.
  int LowerBound(const std::uint8_t* probe, int n, std::uint32_t record, Path& path);
  int LastRecordUnder(std::uint32_t block, int depth, std::uint32_t& record);
  int DescendFirst(Path& path, std::uint32_t block);
  int DescendLast(Path& path, std::uint32_t block);
  // Moves a path that may point past a leaf's last entry onto a real entry.
  int Settle(Path& path, bool& at_end);
  int StepNext(Path& path, bool& at_end);
  // From a leaf up to the nearest level with a child right of the path:
  // that level steps on to it, the path ends there and child is its block;
  // at_end when no level has one. parent, when given, keeps the leaves'
  // parent pinned from call to call.
  int ClimbToNextChild(Path& path, BlockRef* parent, std::uint32_t& child, bool& at_end);
  int StepPrevious(Path& path, bool& at_start);
  // For a walk: a block read straight from the file's mapping when it is
  // a leaf and direct is true (the mapping may be read and nothing newer
  // waits in the cache), else through the cache. A leaf from the mapping
  // is checked as the cache checks a block, but for its keys' order, which
  // the walk checks.
  int WalkBlock(std::uint32_t block, bool direct, BlockRef& ref, const std::uint8_t*& page);
  // Moves the path onto the first entry of the next leaf holding any;
  // at_end when there is none. parent keeps the leaves' parent pinned
  // from call to call.
  int NextLeaf(Path& path, bool direct, BlockRef& parent, bool& at_end);
  int EntryAt(const Path& path, std::uint8_t* key, std::uint32_t& record);
  int IsEmpty(bool& empty);
  void SetCursor(const std::uint8_t* key, std::uint32_t record, const Path* path);

  int Insert(Path& path, const std::uint8_t* key, std::uint32_t record);
  int Remove(Path& path);
  int MendSingleChild(Path& path, BlockRef* refs, int level);
  void ClearPastTrailing(std::uint8_t* page, int count) const;
  int AllocateBlock(BlockRef& ref);
  void FreeBlock(std::uint32_t block);
  void FixMaxKey(Path& path, BlockRef* refs, int level, const std::uint8_t* key);
  void PadKey(std::string_view key, std::uint8_t* out) const;

  std::string file_name_;
  int fd_ = -1;
  bool writable_ = false;
  std::uint32_t file_id_ = 0;
  std::uint32_t root_ = 1;
  std::uint32_t eof_ = 2;
  int key_length_ = 0;
  int group_ = 0;
  int leaf_capacity_ = 0;
  int inner_capacity_ = 0;
  bool unique_ = false;
  std::string expression_;
  std::uint8_t header_[kBlockSize] = {};
  bool header_dirty_ = false;
  // Blocks missing from the cache are copied from a read-only mapping of
  // the file (no system call per block) when it covers them; changed
  // blocks are written with the file calls. The mapping reaches map_valid_
  // bytes, what the file held when it was last measured.
  const std::uint8_t* MappedBlock(std::uint32_t block) override;
  // Whether reads may come from the mapping at all.
  bool MappingReadable() const;
  void Unmap();
  std::uint8_t* map_ = nullptr;
  std::size_t map_length_ = 0;
  std::int64_t map_valid_ = 0;
  // header_ holds what block 0 of the file holds (no write of it failed).
  bool header_on_disk_ = false;
  std::vector<std::uint32_t> free_blocks_;
  std::uint64_t version_ = 0;

  struct Image {
    std::uint32_t block;
    std::uint8_t data[kBlockSize];
  };
  bool changing_ = false;
  std::int64_t length_ = -1;  // the file's length as last known, -1 unknown
  bool unsynced_ = false;
  std::int64_t undo_length_ = 0;
  std::uint32_t undo_root_ = 0, undo_eof_ = 0;
  bool undo_header_dirty_ = false;
  std::vector<std::uint32_t> undo_free_blocks_;
  bool undo_positioned_ = false;
  std::uint8_t undo_cursor_key_[128] = {};
  std::uint32_t undo_cursor_record_ = 0;
  std::vector<Image> undo_images_;  // keeps its room from one operation to the next

  bool positioned_ = false;
  std::uint8_t cursor_key_[128] = {};
  std::uint32_t cursor_record_ = 0;
  Path cursor_path_;
  std::uint64_t cursor_version_ = ~0ULL;
};

}  // namespace kelvo::db
