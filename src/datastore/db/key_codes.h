// Short sortable codes for the keys of a bulk index build.
//
// Over all keys of one build, each key position holds bytes within a range
// that a first pass over the table finds. Positions holding a single value
// are left out of the codes; every other position is stored as its distance
// from the range's lowest byte in as few bits as the range needs, packed
// into 64-bit words high bits first (a position never straddles two words)
// and stored high byte first. Codes therefore compare as byte strings
// exactly as the keys do, and are usually a fraction of the key's length: a
// build sorts these short fixed-width entries (code, then the record number
// high byte first) and rebuilds each key only when it writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvo::db {

// Lowest and highest byte seen at each position first .. first + width - 1
// of equally long texts.
class ByteRanges {
 public:
  ByteRanges(std::size_t first, std::size_t width);
  void Add(const std::uint8_t* text);
  // Adds n texts lying stride bytes apart (stride at least first + width),
  // reading only within each text: the ranges stay in registers while a
  // block of positions goes through every text.
  void AddMany(const std::uint8_t* texts, std::size_t n, std::size_t stride);
  void Merge(const ByteRanges& other);
  bool empty() const { return empty_; }
  std::uint8_t low(std::size_t i) const { return low_[i - first_]; }
  std::uint8_t high(std::size_t i) const { return high_[i - first_]; }

 private:
  std::size_t first_;
  std::size_t width_;
  bool empty_ = true;
  std::vector<std::uint8_t> low_, high_;  // padded to whole blocks of 32
};

class KeyCoder {
 public:
  // Key position p is byte source[p] of a source text (a record, or a key
  // already blank-padded), upper-cased (a-z) when upper_case is set, or a
  // blank when source[p] is negative. ranges are those of the source texts.
  KeyCoder(std::vector<int> source, bool upper_case, const ByteRanges& ranges);

  std::size_t key_length() const { return constant_.size(); }
  std::size_t code_bytes() const { return code_bytes_; }
  // Code then record number.
  std::size_t entry_bytes() const { return code_bytes_ + 4; }

  // Writes the entry for one source text; false when a byte of it lies
  // outside the ranges the coder was made from.
  bool Encode(const std::uint8_t* source, std::uint32_t record, std::uint8_t* entry) const;
  // Writes the key_length() bytes of the key of an entry.
  void Decode(const std::uint8_t* entry, std::uint8_t* key) const;
  std::uint32_t Record(const std::uint8_t* entry) const {
    const std::uint8_t* p = entry + code_bytes_;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  }

 private:
  // Up to 8 bits for each of kDbMaxKeyLength positions, a word for each
  // 64 bits at most (a word leaves at most 7 bits unused).
  static constexpr std::size_t kMaxCodeWords = 16;
  struct Varying {
    std::uint32_t source;    // byte of the source text
    std::uint32_t position;  // byte of the key
    std::uint8_t low;        // lowest key byte
    std::uint8_t range;      // highest minus lowest
    std::uint8_t bits;       // bits of the distance from low
    std::uint8_t word;       // word of the code that holds them
    std::uint8_t shift;      // their place in it, from the low end
  };
  template <bool kFold>
  bool EncodeWith(const std::uint8_t* source, std::uint32_t record, std::uint8_t* entry) const;
  // Whether a varying byte may be a lower-case letter to fold: only then
  // does encoding upper-case each byte.
  bool fold_ = false;
  std::vector<std::uint8_t> constant_;  // the key with every varying byte at its lowest
  std::vector<Varying> varying_;
  std::size_t words_ = 0;
  std::size_t code_bytes_ = 0;
};

// Longest entry: a code for the longest key, and the record number.
constexpr std::size_t kMaxEntryBytes = 16 * 8 + 4;

// Sorts n entries of size bytes (a multiple of 4) as byte strings, in
// place. Entries must differ (they hold distinct record numbers).
void SortEntries(std::uint8_t* entries, std::size_t n, std::size_t size);
// Byte-string order of two such entries.
bool EntryLess(const std::uint8_t* a, const std::uint8_t* b, std::size_t size);

}  // namespace kelvo::db
