// The shared block cache on its own, against a simple model: random
// fetches, changes, pins and flushes over a file much larger than the cache.
#include "datastore/db/block_cache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/dbase_reference.h"

namespace kelvo {
namespace {

using db::BlockCache;
using db::BlockRef;
using db::kBlockSize;

constexpr std::uint32_t kFileId = 7;
constexpr std::uint32_t kBlocks = 1000;

// Every byte of a block's content comes from one seed.
std::vector<std::uint8_t> Content(std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(kBlockSize);
  for (int i = 0; i < kBlockSize; ++i) bytes[std::size_t(i)] = std::uint8_t(seed * 31 + std::uint32_t(i) * 7);
  return bytes;
}

struct Held {
  BlockRef ref;
  std::uint32_t block = 0;
};

// A cache of 64 frames serving 1,000 blocks while up to 40 are pinned at
// once and hundreds are changed between flushes: no pinned block is taken
// away or changed under its holder, every fetch gives the last content
// given to that block, and a flush leaves the file holding exactly the
// model, whether blocks were written back early or at the flush.
TEST(BlockCacheTest, RandomUseAgreesWithTheModel) {
  test::TempDir dir;
  const std::string path = dir.path() + "/CACHE.NDX";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::map<std::uint32_t, std::uint32_t> seed_of;  // the model: block -> content seed
  for (std::uint32_t b = 0; b < kBlocks; ++b) {
    seed_of[b] = b;
    auto bytes = Content(b);
    ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), off_t(b) * kBlockSize), kBlockSize);
  }
  BlockCache cache(64);
  std::mt19937 rng(5);
  std::vector<Held> held;
  std::uint32_t next_seed = kBlocks;
  auto check_held = [&] {
    for (const Held& h : held) {
      ASSERT_EQ(h.ref.block(), h.block);
      ASSERT_EQ(std::memcmp(h.ref.data(), Content(seed_of[h.block]).data(), kBlockSize), 0) << h.block;
    }
  };
  for (int step = 0; step < 40000; ++step) {
    int op = int(rng() % 100);
    if (op < 55 || held.empty()) {
      // A fetch, hot blocks more often than cold ones.
      std::uint32_t block = rng() % 2 == 0 ? rng() % kBlocks : rng() % 80;
      Held h;
      h.block = block;
      bool fresh = false;
      ASSERT_EQ(cache.Fetch(kFileId, fd, block, h.ref, fresh), 0);
      ASSERT_EQ(std::memcmp(h.ref.data(), Content(seed_of[block]).data(), kBlockSize), 0) << "block " << block;
      if (held.size() < 40) held.push_back(std::move(h));
    } else if (op < 80) {
      // A held block changed.
      Held& h = held[rng() % held.size()];
      seed_of[h.block] = next_seed++;
      auto bytes = Content(seed_of[h.block]);
      std::memcpy(h.ref.data(), bytes.data(), kBlockSize);
      h.ref.MarkDirty();
    } else if (op < 99) {
      held.erase(held.begin() + std::ptrdiff_t(rng() % held.size()));
    } else if (rng() % 16 == 0) {
      ASSERT_EQ(cache.FlushFile(kFileId), 0);
      for (std::uint32_t b = 0; b < kBlocks; ++b) {
        std::vector<std::uint8_t> bytes(kBlockSize);
        ASSERT_EQ(::pread(fd, bytes.data(), bytes.size(), off_t(b) * kBlockSize), kBlockSize);
        ASSERT_EQ(bytes, Content(seed_of[b])) << "block " << b << " after a flush";
      }
    }
    if (step % 64 == 0) check_held();
  }
  held.clear();
  cache.DropFile(kFileId);
  ::close(fd);
}

}  // namespace
}  // namespace kelvo
