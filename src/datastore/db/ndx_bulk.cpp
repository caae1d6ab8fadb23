#include "datastore/db/ndx_bulk.h"

#include <algorithm>
#include <cstring>

#include "datastore/db/file_io.h"

namespace kelvo::db {

namespace {
constexpr std::size_t kLeafBufferBlocks = 256;  // 128 KB written at a time
constexpr std::size_t kInnerBufferBlocks = 32;  // nodes of a level written at once
}  // namespace

NdxBulkWriter::NdxBulkWriter(NdxIndex& index, std::uint64_t total)
    : index_(index), total_(total), key_length_(index.key_length()), group_(index.group_length()) {}

int NdxBulkWriter::Begin() {
  // Shape of the tree: leaves as full as the entries allow, spread evenly,
  // then each level above with as few nodes as hold the one below.
  std::uint64_t leaf_cap = std::uint64_t(index_.leaf_capacity());
  std::uint64_t child_cap = std::uint64_t(index_.inner_capacity()) + 1;
  LevelState leaves;
  leaves.nodes = std::max<std::uint64_t>(1, (total_ + leaf_cap - 1) / leaf_cap);
  leaves.per_node = total_ / leaves.nodes;
  leaves.rest = total_ % leaves.nodes;
  leaves.first_block = 1;
  levels_.push_back(leaves);
  std::uint64_t block = 1 + leaves.nodes;
  while (levels_.back().nodes > 1) {
    std::uint64_t below = levels_.back().nodes;
    LevelState up;
    up.nodes = (below + child_cap - 1) / child_cap;
    up.per_node = below / up.nodes;
    up.rest = below % up.nodes;
    up.first_block = std::uint32_t(block);
    block += up.nodes;
    levels_.push_back(up);
  }
  if (block >= 0x7FFFFF) return dberr::kBadIndex;
  for (std::size_t l = 1; l < levels_.size(); ++l) {
    levels_[l].pages.assign(kInnerBufferBlocks * kBlockSize, 0);
  }
  eof_ = std::uint32_t(block);
  root_ = levels_.back().first_block;
  leaf_buffer_.assign(kLeafBufferBlocks * kBlockSize, 0);
  previous_key_.assign(std::size_t(key_length_), 0);
  return 0;
}

int NdxBulkWriter::FlushLeaves() {
  if (leaf_buffer_blocks_ == 0) return 0;
  int rc = WriteAt(index_.fd(), leaf_buffer_.data(), leaf_buffer_blocks_ * kBlockSize,
                   std::int64_t(leaf_buffer_first_) * kBlockSize);
  leaf_buffer_first_ += std::uint32_t(leaf_buffer_blocks_);
  leaf_buffer_blocks_ = 0;
  std::memset(leaf_buffer_.data(), 0, leaf_buffer_.size());
  return rc;
}

int NdxBulkWriter::FlushLevel(LevelState& s) {
  if (s.waiting == 0) return 0;
  std::uint64_t first = s.first_block + s.node - s.waiting;
  int rc = WriteAt(index_.fd(), s.pages.data(), s.waiting * kBlockSize, std::int64_t(first) * kBlockSize);
  std::memset(s.pages.data(), 0, s.waiting * kBlockSize);
  s.waiting = 0;
  return rc;
}

int NdxBulkWriter::PushChild(std::size_t level, std::uint32_t block, const std::uint8_t* key) {
  LevelState& s = levels_[level];
  if (s.node >= s.nodes) return dberr::kBadArgument;
  std::uint8_t* page = s.page();
  std::uint8_t* e = page + 4 + s.filled * std::uint64_t(group_);
  Put32(e, block);
  ++s.filled;
  if (s.filled < s.Target()) {
    Put32(e + 4, 0);
    std::memcpy(e + 8, key, std::size_t(key_length_));
    return 0;
  }
  // The last child goes to the trailing slot; its key is this node's
  // highest and moves up (before the page can be cleared by a write).
  Put32(page, std::uint32_t(s.filled - 1));
  std::uint32_t self = s.first_block + std::uint32_t(s.node);
  s.filled = 0;
  ++s.node;
  ++s.waiting;
  if (level + 1 < levels_.size()) {
    if (int rc = PushChild(level + 1, self, key); rc != 0) return rc;
  }
  if (s.waiting == kInnerBufferBlocks || s.node == s.nodes) return FlushLevel(s);
  return 0;
}

int NdxBulkWriter::Add(const std::uint8_t* key, std::uint32_t record) {
  if (added_ >= total_) return dberr::kBadArgument;
  if (has_previous_) {
    int cmp = std::memcmp(previous_key_.data(), key, std::size_t(key_length_));
    if (cmp > 0) return dberr::kBadArgument;
    if (cmp == 0 && index_.unique()) return dberr::kDuplicate;
  }
  std::memcpy(previous_key_.data(), key, std::size_t(key_length_));
  has_previous_ = true;
  std::uint8_t* slot = NextLeafKey(record);
  std::memcpy(slot, key, std::size_t(key_length_));
  return LeafKeyDone(slot);
}

std::uint8_t* NdxBulkWriter::NextLeafKey(std::uint32_t record) {
  ++added_;
  LevelState& s = levels_[0];
  std::uint8_t* page = leaf_buffer_.data() + leaf_buffer_blocks_ * kBlockSize;
  std::uint8_t* e = page + 4 + s.filled * std::uint64_t(group_);
  Put32(e, 0);
  Put32(e + 4, record);
  return e + 8;
}

int NdxBulkWriter::LeafKeyDone(const std::uint8_t* key) {
  LevelState& s = levels_[0];
  ++s.filled;
  if (s.filled < s.Target()) return 0;
  std::uint8_t* page = leaf_buffer_.data() + leaf_buffer_blocks_ * kBlockSize;
  Put32(page, std::uint32_t(s.filled));
  std::uint32_t self = s.first_block + std::uint32_t(s.node);
  s.filled = 0;
  ++s.node;
  // The key lives in the leaf buffer, which a flush clears: the level
  // above takes its copy first.
  if (levels_.size() > 1) {
    if (int rc = PushChild(1, self, key); rc != 0) return rc;
  }
  // Writes end on whole buffer lengths in the file (the first is one block
  // short, after the header), so that each fills whole pages.
  ++leaf_buffer_blocks_;
  if ((leaf_buffer_first_ + leaf_buffer_blocks_) % kLeafBufferBlocks == 0) return FlushLeaves();
  return 0;
}

int NdxBulkWriter::Finish() {
  if (added_ != total_) return dberr::kBadArgument;
  if (total_ == 0) {
    // One empty leaf as the root.
    leaf_buffer_blocks_ = 1;
  }
  if (int rc = FlushLeaves(); rc != 0) return rc;
  return index_.EndRebuild(root_, eof_);
}

// Sorting compares packed integers instead of key bytes: byte positions
// where every key holds the same byte cannot decide an order and are left
// out, and the first 16 positions where keys differ are packed into two
// 64-bit numbers. Keys equal there are compared in full.
void SortKeyOrder(const DbKeyList& keys, std::vector<std::uint32_t>& order) {
  struct Item {
    std::uint64_t high, low;
    std::uint32_t index, record;
  };
  const std::size_t n = keys.size();
  const std::size_t len = std::size_t(keys.key_length());
  order.resize(n);
  if (n == 0) return;
  // Positions where some key differs from the first.
  const std::size_t words = (len + 7) / 8;
  std::vector<std::uint64_t> differs(words, 0), first(words, 0), word(words, 0);
  std::memcpy(first.data(), keys.key(0), len);
  for (std::size_t i = 1; i < n; ++i) {
    std::memcpy(word.data(), keys.key(i), len);
    for (std::size_t w = 0; w < words; ++w) differs[w] |= word[w] ^ first[w];
  }
  std::vector<std::size_t> positions;
  for (std::size_t p = 0; p < len; ++p) {
    std::uint8_t bytes[8];
    std::memcpy(bytes, &differs[p / 8], 8);
    if (bytes[p % 8] != 0) positions.push_back(p);
  }
  const bool packed_decides = positions.size() <= 16;
  positions.resize(16, len);  // past the key: packs as zero
  std::vector<Item> items(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto* k = reinterpret_cast<const std::uint8_t*>(keys.key(i));
    std::uint64_t high = 0, low = 0;
    for (int b = 0; b < 8; ++b) {
      high = high << 8 | (positions[b] < len ? k[positions[b]] : 0);
      low = low << 8 | (positions[8 + b] < len ? k[positions[8 + b]] : 0);
    }
    items[i] = {high, low, std::uint32_t(i), keys.record(i)};
  }
  std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    if (!packed_decides) {
      int cmp = std::memcmp(keys.key(a.index), keys.key(b.index), len);
      if (cmp != 0) return cmp < 0;
    }
    return a.record < b.record;
  });
  for (std::size_t i = 0; i < n; ++i) order[i] = items[i].index;
}

}  // namespace kelvo::db
