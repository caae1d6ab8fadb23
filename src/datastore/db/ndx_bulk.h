// Building a whole .NDX tree at once from sorted entries: leaves are filled
// in key order and the interior levels above them, all written bottom up in
// block order.
#pragma once

#include <cstdint>
#include <vector>

#include "datastore/db/dbase.h"
#include "datastore/db/ndx_index.h"

namespace kelvo::db {

class NdxBulkWriter {
 public:
  // total is the exact number of entries that Add will receive. The index
  // must have been emptied with BeginRebuild (on the thread that owns the
  // block cache); the writer itself touches only the index file, so writers
  // of different indexes may run on separate threads.
  NdxBulkWriter(NdxIndex& index, std::uint64_t total);
  int Begin();
  // Entries must come in key then record-number order.
  int Add(const std::uint8_t* key, std::uint32_t record);
  // The same for a caller that knows the order is right and whether the key
  // equals the one before: fill_key writes the key_length bytes of the key
  // straight into the leaf.
  template <class FillKey>
  int AddInOrder(std::uint32_t record, bool same_key, FillKey&& fill_key) {
    if (added_ >= total_) return dberr::kBadArgument;
    if (same_key && index_.unique()) return dberr::kDuplicate;
    std::uint8_t* key = NextLeafKey(record);
    fill_key(key);
    return LeafKeyDone(key);
  }
  int Finish();

 private:
  struct LevelState {
    std::uint64_t nodes = 0;     // nodes on this level
    std::uint64_t per_node = 0;  // entries (leaves) or children per node, before the rest
    std::uint64_t rest = 0;      // the first `rest` nodes take one more
    std::uint64_t node = 0;      // node being filled
    std::uint64_t filled = 0;    // entries in it so far
    std::uint32_t first_block = 0;
    // Finished nodes not yet written (they are consecutive blocks), and the
    // node being filled after them.
    std::vector<std::uint8_t> pages;
    std::uint64_t waiting = 0;
    std::uint8_t* page() { return pages.data() + waiting * kBlockSize; }
    std::uint64_t Target() const { return per_node + (node < rest ? 1 : 0); }
  };
  // Room for the key of the next leaf entry, whose record number is set.
  std::uint8_t* NextLeafKey(std::uint32_t record);
  // Closes the leaf when the entry just filled in completes it.
  int LeafKeyDone(const std::uint8_t* key);
  int PushChild(std::size_t level, std::uint32_t block, const std::uint8_t* key);
  int FlushLeaves();
  int FlushLevel(LevelState& s);

  NdxIndex& index_;
  std::uint64_t total_;
  std::uint64_t added_ = 0;
  int key_length_;
  int group_;
  std::vector<LevelState> levels_;
  std::vector<std::uint8_t> leaf_buffer_;
  std::uint32_t leaf_buffer_first_ = 1;
  std::size_t leaf_buffer_blocks_ = 0;
  std::vector<std::uint8_t> previous_key_;
  bool has_previous_ = false;
  std::uint32_t eof_ = 2;
  std::uint32_t root_ = 1;
};

// Sorts the keys (by key bytes, then record number) into order.
void SortKeyOrder(const DbKeyList& keys, std::vector<std::uint32_t>& order);

}  // namespace kelvo::db
