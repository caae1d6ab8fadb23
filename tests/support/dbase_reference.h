// An independent reader of dBASE III tables and .NDX indexes for tests: it
// shares no code with the engine, checks the file structure strictly and
// returns everything it finds, so tests can compare what is on disk with
// what they expect.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvo::test {

struct RefField {
  std::string name;
  char type = 0;
  int width = 0;
  int decimals = 0;
};

struct RefTable {
  std::string error;  // empty when the file is sound
  int version = 0;
  int year = 0, month = 0, day = 0;  // last update
  std::uint32_t record_count = 0;
  int header_length = 0;
  int record_length = 0;
  int code_page = 0;
  std::vector<RefField> fields;
  std::vector<std::string> records;  // each with its deletion mark first
  bool end_marker = false;           // 1Ah right after the last record
};

RefTable ReadReferenceTable(const std::string& path);

struct RefIndex {
  std::string error;  // empty when the tree is sound
  std::uint32_t root = 0;
  std::uint32_t eof = 0;
  int key_length = 0;
  int keys_per_block = 0;
  int key_type = 0;
  int group_length = 0;
  bool unique = false;
  std::string expression;
  // Every leaf entry in tree order.
  std::vector<std::pair<std::string, std::uint32_t>> entries;
};

// Walks the whole tree, checking counts, child blocks, that every leaf is
// at one depth, that each interior
// key is not below any key of its child and not above any key right of it,
// that no block is reached twice, and that entries come in key then
// record-number order.
RefIndex ReadReferenceIndex(const std::string& path);

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Runs a shell command; its standard output, and the exit status in status.
// A command still running after kCommandWaitSeconds is killed and the test
// fails.
constexpr int kCommandWaitSeconds = 600;
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace kelvo::test
