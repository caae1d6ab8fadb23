/*
 * Reads a dBASE III table and an .NDX index byte by byte into the plain structures of the header,
 * checking the layout as it goes. On the first problem it sets error and returns what it has read
 * so far. The table reader takes the 32-byte header, then the 32-byte field descriptors up to 0Dh,
 * then the fixed-length records. The index reader takes block 0's header, checks the block
 * arithmetic, then a Walker descends from the root and collects the leaf entries in order. TempDir
 * and RunCommand give tests a scratch directory and a shell with a time limit.
 */
#include "support/dbase_reference.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace kelvo::test {

namespace {

// ok only tells whether the file opened; the bytes are then read to the end of the stream.
std::vector<unsigned char> Slurp(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// Little-endian: bytes 01 02 00 00 give 0x0201 = 513; the top byte is widened first so that a
// value of 80h or more does not shift into the sign bit of int.
std::uint32_t U32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | std::uint32_t(p[3]) << 24; }
int U16(const unsigned char* p) { return p[0] | p[1] << 8; }

}  // namespace

RefTable ReadReferenceTable(const std::string& path) {
  RefTable t;
  bool ok = false;
  std::vector<unsigned char> f = Slurp(path, ok);
  // Each early return sets error through a comma expression and hands back the partly filled
  // table.
  if (!ok) return t.error = "cannot open", t;
  if (f.size() < 32) return t.error = "shorter than a header", t;
  t.version = f[0];
  t.year = 1900 + f[1];
  t.month = f[2];
  t.day = f[3];
  t.record_count = U32(&f[4]);
  t.header_length = U16(&f[8]);
  t.record_length = U16(&f[10]);
  t.code_page = f[29];
  if (std::size_t(t.header_length) > f.size()) return t.error = "header past end", t;
  std::size_t pos = 32;
  // Starts at 1 for the deletion-mark byte that heads every record: fields of widths 10 and 8 need
  // a record_length of 19.
  int sum = 1;
  while (pos < std::size_t(t.header_length) && f[pos] != 0x0D) {
    // A descriptor must lie wholly inside header_length; a header that ends mid-descriptor is
    // refused.
    if (pos + 32 > std::size_t(t.header_length)) return t.error = "descriptor cut", t;
    RefField field;
    // The name takes at most 11 bytes and stops at the first NUL.
    for (int i = 0; i < 11 && f[pos + i] != 0; ++i) field.name.push_back(char(f[pos + i]));
    field.type = char(f[pos + 11]);
    field.width = f[pos + 16];
    field.decimals = f[pos + 17];
    sum += field.width;
    t.fields.push_back(field);
    pos += 32;
  }
  // Also reached when the loop ran to header_length without ever meeting 0Dh.
  if (pos >= std::size_t(t.header_length) || f[pos] != 0x0D) return t.error = "no terminator", t;
  if (sum != t.record_length) return t.error = "record length disagrees", t;
  // Computed in size_t, so a large record_count cannot wrap: a header of 97 and 3 records of 19
  // give an end of 154.
  std::size_t end = std::size_t(t.header_length) + std::size_t(t.record_count) * t.record_length;
  if (end > f.size()) return t.error = "records past end", t;
  for (std::uint32_t i = 0; i < t.record_count; ++i) {
    const char* r = reinterpret_cast<const char*>(&f[t.header_length + std::size_t(i) * t.record_length]);
    t.records.emplace_back(r, std::size_t(t.record_length));
    // The record is stored before its mark is checked, so the bad record is already in records
    // when error is set.
    if (r[0] != ' ' && r[0] != '*') return t.error = "bad deletion mark", t;
  }
  // The marker is optional; only the byte right after the last record counts.
  t.end_marker = end < f.size() && f[end] == 0x1A;
  return t;
}

namespace {

// State of one walk: seen stops cycles and shared blocks, and leaf_depth is fixed by the first
// leaf reached.
struct Walker {
  const std::vector<unsigned char>& f;
  RefIndex& x;
  std::set<std::uint32_t> seen;
  int leaf_depth = -1;  // a B-tree keeps every leaf at one depth

  const unsigned char* Block(std::uint32_t b) {
    // Block 0 holds the header, so a node must be block 1 to eof-1 and lie whole in the file,
    // starting at b*512.
    if (b < 1 || b >= x.eof || (std::size_t(b) + 1) * 512 > f.size()) return nullptr;
    return &f[std::size_t(b) * 512];
  }
  // Returns false on damage; max_key gets the highest key below the node.
  bool Walk(std::uint32_t b, int depth, std::string& max_key) {
    // The depth limit bounds the recursion on damaged trees.
    if (depth > 40) return x.error = "too deep", false;
    if (!seen.insert(b).second) return x.error = "block reached twice", false;
    const unsigned char* p = Block(b);
    if (p == nullptr) return x.error = "block outside file", false;
    // The entry count is in bytes 0-1; entries start at byte 4.
    int count = U16(p);
    if (count * x.group_length + 4 > 512) return x.error = "count too large", false;
    // A node counts as a leaf when it is empty or its first entry has no child block.
    bool leaf = count == 0 || U32(p + 4) == 0;
    if (leaf) {
      if (leaf_depth < 0) leaf_depth = depth;
      if (depth != leaf_depth) return x.error = "leaves at different depths", false;
      for (int i = 0; i < count; ++i) {
        const unsigned char* e = p + 4 + i * x.group_length;
        if (U32(e) != 0) return x.error = "child in leaf", false;
        // Leaf entry layout: child at +0 (must be 0), record number at +4, key at +8.
        x.entries.emplace_back(std::string(reinterpret_cast<const char*>(e + 8), x.key_length), U32(e + 4));
      }
      if (count > 0) max_key = x.entries.back().first;
      return true;
    }
    // An interior node holds count keys plus one more child pointer, which takes 4 more bytes than
    // a leaf of the same count.
    if (count * x.group_length + 8 > 512) return x.error = "interior count too large", false;
    std::string previous_separator;
    // The loop runs to count inclusive: the last group gives only its child.
    for (int i = 0; i <= count; ++i) {
      const unsigned char* e = p + 4 + i * x.group_length;
      std::size_t first = x.entries.size();
      std::string child_max;
      if (!Walk(U32(e), depth + 1, child_max)) return false;
      // Every entry this child added must not sort below the separator left of it.
      for (std::size_t k = first; k < x.entries.size(); ++k) {
        if (i > 0 && x.entries[k].first < previous_separator) {
          return x.error = "key left of its separator", false;
        }
      }
      if (i < count) {
        std::string separator(reinterpret_cast<const char*>(e + 8), x.key_length);
        if (U32(e + 4) != 0) return x.error = "record number in interior node", false;
        // An empty child_max comes from a child that added no entries, and skips the check.
        if (!child_max.empty() && child_max > separator) return x.error = "key above separator", false;
        previous_separator = separator;
      }
      // The node's highest key ends up being its last child's.
      max_key = child_max;
    }
    return true;
  }
};

}  // namespace

RefIndex ReadReferenceIndex(const std::string& path) {
  RefIndex x;
  bool ok = false;
  std::vector<unsigned char> f = Slurp(path, ok);
  if (!ok) return x.error = "cannot open", x;
  if (f.size() < 1024) return x.error = "shorter than two blocks", x;
  x.root = U32(&f[0]);
  x.eof = U32(&f[4]);
  x.key_length = U16(&f[12]);
  x.keys_per_block = U16(&f[14]);
  x.key_type = U16(&f[16]);
  x.group_length = U16(&f[18]);
  x.unique = f[23] != 0;
  // The key expression is read from offset 24 up to the first NUL inside block 0.
  for (std::size_t i = 24; i < 512 && f[i] != 0; ++i) x.expression.push_back(char(f[i]));
  if (f.size() % 512 != 0 && f.size() < std::size_t(x.eof) * 512) return x.error = "file cut", x;
  // The key length is rounded up to 4, plus 8 bytes for child and record number: a key of 10 gives
  // 20, and (512-4)/20 gives 25 keys per block.
  if (x.group_length != ((x.key_length + 3) / 4) * 4 + 8) return x.error = "group length", x;
  if (x.keys_per_block != (512 - 4) / x.group_length) return x.error = "keys per block", x;
  Walker w{f, x, {}};
  std::string max_key;
  if (!w.Walk(x.root, 0, max_key)) return x;
  // Pairs compare by key, then by record number, so equal keys must come in ascending record
  // order.
  for (std::size_t i = 1; i < x.entries.size(); ++i) {
    if (x.entries[i] < x.entries[i - 1]) return x.error = "entries out of order", x;
  }
  return x;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelvo-db-XXXXXX").string();
  // mkdtemp fills the XXXXXX in place; on failure path_ stays empty and the destructor does
  // nothing.
  char* made = ::mkdtemp(pattern.data());
  path_ = made != nullptr ? made : "";
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ec;
  // Owner rights are added first so remove_all can enter directories a test made read-only; errors
  // go to ec and are ignored.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(path_, ec);
}

std::string RunCommand(const std::string& command, int* status) {
  // The command runs under timeout(1), so that one that hangs (a reader
  // stuck on a damaged file, a tool waiting for a window) ends the test
  // with a message instead of stopping CI.
  std::string quoted = "'";
  // Each ' becomes '\'' so the whole command reaches sh -c as one argument: echo 'a' turns into
  // 'echo '\''a'\'''.
  for (char c : command) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  // -k 10 sends SIGKILL 10 seconds after the first signal if the command is still running.
  const std::string bounded = "timeout -k 10 " + std::to_string(kCommandWaitSeconds) + " /bin/sh -c " + quoted;
  std::string out;
  FILE* p = ::popen(bounded.c_str(), "r");
  if (p == nullptr) {
    if (status != nullptr) *status = -1;
    return out;
  }
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int rc = ::pclose(p);
  // A command ended by a signal reports -1.
  const int code = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  // timeout exits with 124 when time runs out, and 137 is 128 plus signal 9 after the kill.
  if (code == 124 || code == 137) ADD_FAILURE() << "did not end within " << kCommandWaitSeconds << " s: " << command;
  if (status != nullptr) *status = code;
  return out;
}

}  // namespace kelvo::test
