#include "datastore/db/key_codes.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace kelvo::db {

namespace {

constexpr std::size_t kBlock = 32;

inline std::uint8_t Upper(std::uint8_t c) { return std::uint8_t(c - 'a') < 26 ? std::uint8_t(c - 'a' + 'A') : c; }

// A block of 32 bytes as one vector.
using Lanes = std::uint8_t __attribute__((vector_size(kBlock)));

// Widens lowest and highest bytes, lane by lane, to take in a block.
inline void Widen(const std::uint8_t* bytes, Lanes& lo, Lanes& hi) {
  Lanes v;
  std::memcpy(&v, bytes, kBlock);
  lo = v < lo ? v : lo;
  hi = v > hi ? v : hi;
}

}  // namespace

ByteRanges::ByteRanges(std::size_t first, std::size_t width)
    : first_(first),
      width_(width),
      low_((width + kBlock - 1) / kBlock * kBlock, 0xFF),
      high_((width + kBlock - 1) / kBlock * kBlock, 0) {}

void ByteRanges::Add(const std::uint8_t* text) {
  empty_ = false;
  text += first_;
  // Whole blocks as vectors of 32 bytes (minimum and maximum per lane).
  auto add_block = [this](const std::uint8_t* bytes, std::size_t i) {
    Lanes lo, hi;
    std::memcpy(&lo, low_.data() + i, kBlock);
    std::memcpy(&hi, high_.data() + i, kBlock);
    Widen(bytes, lo, hi);
    std::memcpy(low_.data() + i, &lo, kBlock);
    std::memcpy(high_.data() + i, &hi, kBlock);
  };
  std::size_t i = 0;
  for (; i + kBlock <= width_; i += kBlock) add_block(text + i, i);
  if (i < width_) {
    // The last part block as a whole one: its bytes past the width go
    // into the padding, which is never read.
    std::uint8_t tail[kBlock] = {};
    std::memcpy(tail, text + i, width_ - i);
    add_block(tail, i);
  }
}

void ByteRanges::AddMany(const std::uint8_t* texts, std::size_t n, std::size_t stride) {
  const std::size_t whole = width_ / kBlock * kBlock;
  if (n == 0) return;
  if (whole < width_ && stride < kBlock) {
    // Texts too short to read a whole block from: one at a time.
    for (std::size_t t = 0; t < n; ++t) Add(texts + t * stride);
    return;
  }
  empty_ = false;
  auto range_over = [&](std::size_t offset, Lanes& lo, Lanes& hi) {
    const std::uint8_t* p = texts + offset;
    for (std::size_t t = 0; t < n; ++t, p += stride) Widen(p, lo, hi);
  };
  for (std::size_t i = 0; i < whole; i += kBlock) {
    Lanes lo, hi;
    std::memcpy(&lo, low_.data() + i, kBlock);
    std::memcpy(&hi, high_.data() + i, kBlock);
    range_over(first_ + i, lo, hi);
    std::memcpy(low_.data() + i, &lo, kBlock);
    std::memcpy(high_.data() + i, &hi, kBlock);
  }
  if (whole == width_) return;
  // The last part block, read as the whole block that ends where the
  // positions end (or the text's first block, in a short text): bytes read
  // twice or from outside the positions change nothing kept.
  const std::size_t end = first_ + width_;
  const std::size_t start = end >= kBlock ? end - kBlock : 0;
  Lanes lo, hi;
  std::memset(&lo, 0xFF, kBlock);
  std::memset(&hi, 0, kBlock);
  range_over(start, lo, hi);
  std::uint8_t lows[kBlock], highs[kBlock];
  std::memcpy(lows, &lo, kBlock);
  std::memcpy(highs, &hi, kBlock);
  for (std::size_t q = first_ + whole; q < end; ++q) {
    low_[q - first_] = std::min(low_[q - first_], lows[q - start]);
    high_[q - first_] = std::max(high_[q - first_], highs[q - start]);
  }
}

void ByteRanges::Merge(const ByteRanges& other) {
  if (other.empty_) return;
  empty_ = false;
  for (std::size_t i = 0; i < low_.size(); ++i) {
    low_[i] = std::min(low_[i], other.low_[i]);
    high_[i] = std::max(high_[i], other.high_[i]);
  }
}

KeyCoder::KeyCoder(std::vector<int> source, bool upper_case, const ByteRanges& ranges) : constant_(source.size(), ' ') {
  unsigned used = 0;  // bits taken in the current word
  for (std::size_t p = 0; p < source.size(); ++p) {
    if (source[p] < 0 || ranges.empty()) continue;
    const std::size_t s = std::size_t(source[p]);
    unsigned low = ranges.low(s), high = ranges.high(s);
    // Only a range holding lower-case letters changes when upper-cased.
    const bool folds = upper_case && low <= 'z' && high >= 'a';
    if (folds) {
      // Upper-casing is not monotonic, so the key bytes' range is found
      // over every byte of the source range.
      unsigned lo = 0xFF, hi = 0;
      for (unsigned c = low; c <= high; ++c) {
        lo = std::min<unsigned>(lo, Upper(std::uint8_t(c)));
        hi = std::max<unsigned>(hi, Upper(std::uint8_t(c)));
      }
      low = lo;
      high = hi;
    }
    constant_[p] = std::uint8_t(low);
    if (high == low) continue;
    fold_ = fold_ || folds;
    Varying v;
    v.source = std::uint32_t(s);
    v.position = std::uint32_t(p);
    v.low = std::uint8_t(low);
    v.range = std::uint8_t(high - low);
    v.bits = std::uint8_t(std::bit_width(unsigned(high - low)));
    // A position never straddles two words, so that each is one shift.
    if (varying_.empty() || used + v.bits > 64) {
      ++words_;
      used = 0;
    }
    v.word = std::uint8_t(words_ - 1);
    v.shift = std::uint8_t(64 - used - v.bits);
    used += v.bits;
    varying_.push_back(v);
  }
  code_bytes_ = words_ * 8;
}

namespace {

inline std::uint64_t Load64(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}
inline std::uint32_t Load32(const std::uint8_t* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
inline void Store64(std::uint8_t* p, std::uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

}  // namespace

bool KeyCoder::Encode(const std::uint8_t* source, std::uint32_t record, std::uint8_t* entry) const {
  return fold_ ? EncodeWith<true>(source, record, entry) : EncodeWith<false>(source, record, entry);
}

template <bool kFold>
bool KeyCoder::EncodeWith(const std::uint8_t* source, std::uint32_t record, std::uint8_t* entry) const {
  unsigned outside = 0;
  if (words_ == 1) {
    // The usual case, kept in one register.
    std::uint64_t word = 0;
    for (const Varying& v : varying_) {
      std::uint8_t c = source[v.source];
      if constexpr (kFold) c = Upper(c);
      const unsigned d = unsigned(std::uint8_t(c - v.low));
      outside |= unsigned(d > v.range);
      word |= std::uint64_t(d) << v.shift;
    }
    if (outside != 0) return false;
    Store64(entry, word);
    std::uint32_t r = __builtin_bswap32(record);
    std::memcpy(entry + 8, &r, 4);
    return true;
  }
  std::uint64_t words[kMaxCodeWords] = {};
  for (const Varying& v : varying_) {
    std::uint8_t c = source[v.source];
    if constexpr (kFold) c = Upper(c);
    const unsigned d = unsigned(std::uint8_t(c - v.low));
    outside |= unsigned(d > v.range);
    words[v.word] |= std::uint64_t(d) << v.shift;
  }
  if (outside != 0) return false;
  for (std::size_t w = 0; w < words_; ++w) Store64(entry + w * 8, words[w]);
  std::uint32_t r = __builtin_bswap32(record);
  std::memcpy(entry + code_bytes_, &r, 4);
  return true;
}

void KeyCoder::Decode(const std::uint8_t* entry, std::uint8_t* key) const {
  std::memcpy(key, constant_.data(), constant_.size());
  std::uint64_t words[kMaxCodeWords];
  for (std::size_t w = 0; w < words_; ++w) words[w] = Load64(entry + w * 8);
  for (const Varying& v : varying_) {
    key[v.position] = std::uint8_t(v.low + ((words[v.word] >> v.shift) & ((std::uint64_t(1) << v.bits) - 1)));
  }
}

namespace {

constexpr std::size_t kInsertionLimit = 24;
// Buckets up to this many entries are sorted through a scratch buffer.
constexpr std::size_t kScratchEntries = 8192;

// Byte-string order of two entries whose length is a multiple of 4,
// compared a word at a time.
template <std::size_t kSize>
inline bool Less(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  const std::size_t width = kSize != 0 ? kSize : size;
  std::size_t i = 0;
  for (; i + 8 <= width; i += 8) {
    std::uint64_t x = Load64(a + i), y = Load64(b + i);
    if (x != y) return x < y;
  }
  if (i < width) return Load32(a + i) < Load32(b + i);
  return false;
}

template <std::size_t kSize>
void InsertionSort(std::uint8_t* a, std::size_t n, std::size_t size) {
  const std::size_t width = kSize != 0 ? kSize : size;
  std::uint8_t held[kMaxEntryBytes];
  for (std::size_t i = 1; i < n; ++i) {
    std::uint8_t* item = a + i * width;
    if (!Less<kSize>(item, item - width, width)) continue;
    std::memcpy(held, item, width);
    std::size_t j = i;
    do {
      std::memcpy(a + j * width, a + (j - 1) * width, width);
      --j;
    } while (j > 0 && Less<kSize>(held, a + (j - 1) * width, width));
    std::memcpy(a + j * width, held, width);
  }
}

// Small buckets, which fit a small scratch buffer: most significant byte
// first, each byte position copying the entries out to their buckets and
// back.
template <std::size_t kSize>
void ScratchSort(std::uint8_t* a, std::uint8_t* scratch, std::size_t n, std::size_t size, std::size_t depth) {
  const std::size_t width = kSize != 0 ? kSize : size;
  while (n > kInsertionLimit && depth < width) {
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[a[i * width + depth]];
    if (count[a[depth]] == n) {
      ++depth;
      continue;
    }
    std::size_t next[256];
    std::size_t at = 0;
    for (int b = 0; b < 256; ++b) {
      next[b] = at;
      at += count[b];
    }
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint8_t* item = a + i * width;
      std::memcpy(scratch + next[item[depth]]++ * width, item, width);
    }
    std::memcpy(a, scratch, n * width);
    at = 0;
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 1) ScratchSort<kSize>(a + at * width, scratch, count[b], width, depth + 1);
      at += count[b];
    }
    return;
  }
  if (depth < width && n > 1) InsertionSort<kSize>(a, n, width);
}

// In place, most significant byte first: each byte position distributes
// the entries into its 256 buckets by swapping every entry straight to its
// bucket. Bytes that every entry of a bucket shares are stepped over.
template <std::size_t kSize>
void RadixSort(std::uint8_t* a, std::uint8_t* scratch, std::size_t n, std::size_t size, std::size_t depth) {
  const std::size_t width = kSize != 0 ? kSize : size;
  if (n <= kScratchEntries) return ScratchSort<kSize>(a, scratch, n, width, depth);
  std::uint8_t held[kMaxEntryBytes];
  while (n > kInsertionLimit && depth < width) {
    std::size_t count[256] = {};
    for (std::size_t i = 0; i < n; ++i) ++count[a[i * width + depth]];
    if (count[a[depth]] == n) {
      ++depth;
      continue;
    }
    std::size_t head[256], end[256];
    std::size_t at = 0;
    for (int b = 0; b < 256; ++b) {
      head[b] = at;
      at += count[b];
      end[b] = at;
    }
    for (int b = 0; b < 256; ++b) {
      while (head[b] < end[b]) {
        std::uint8_t* item = a + head[b] * width;
        unsigned v = item[depth];
        if (v == unsigned(b)) {
          ++head[b];
          continue;
        }
        // Carry the entry to its bucket, and the one found there on, until
        // one belonging here comes back.
        std::memcpy(held, item, width);
        do {
          std::uint8_t* place = a + head[v]++ * width;
          unsigned w = place[depth];
          std::uint8_t swap[kMaxEntryBytes];
          std::memcpy(swap, place, width);
          std::memcpy(place, held, width);
          std::memcpy(held, swap, width);
          v = w;
        } while (v != unsigned(b));
        std::memcpy(item, held, width);
        ++head[b];
      }
    }
    at = 0;
    for (int b = 0; b < 256; ++b) {
      if (count[b] > 1) RadixSort<kSize>(a + at * width, scratch, count[b], width, depth + 1);
      at += count[b];
    }
    return;
  }
  if (depth < width && n > 1) InsertionSort<kSize>(a, n, width);
}

}  // namespace

void SortEntries(std::uint8_t* entries, std::size_t n, std::size_t size) {
  // Tables are often written in the order of a key (invoice numbers,
  // dates): entries already in order are left as they are.
  std::size_t i = 1;
  while (i < n && EntryLess(entries + (i - 1) * size, entries + i * size, size)) ++i;
  if (i >= n) return;
  std::vector<std::uint8_t> scratch(std::min(n, kScratchEntries) * size);
  // Common entry widths get copies and comparisons of a known length.
  switch (size) {
    case 4:
      return RadixSort<4>(entries, scratch.data(), n, size, 0);
    case 12:
      return RadixSort<12>(entries, scratch.data(), n, size, 0);
    case 20:
      return RadixSort<20>(entries, scratch.data(), n, size, 0);
    case 28:
      return RadixSort<28>(entries, scratch.data(), n, size, 0);
    default:
      return RadixSort<0>(entries, scratch.data(), n, size, 0);
  }
}

bool EntryLess(const std::uint8_t* a, const std::uint8_t* b, std::size_t size) {
  switch (size) {
    case 12:
      return Less<12>(a, b, size);
    case 20:
      return Less<20>(a, b, size);
    default:
      return Less<0>(a, b, size);
  }
}

}  // namespace kelvo::db
