// Fuzz target: any bytes opened as an .NDX index. Walking it both ways,
// seeking, adding and deleting keys must give codes, never a crash or an
// endless loop.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datastore/db/dbase.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::MemoryFile file(data, size);
  if (!file.ok()) return 0;
  int h = 0, length = 0;
  if (kelvo::DbIndexOpen(h, file.name(), kelvo::kDbReadWrite, false, "", length, kelvo::kDbIndexOpenExisting) != 0) {
    return 0;
  }
  double record = 0;
  int steps = 0;
  for (int rc = kelvo::DbIndexMove(h, "", record, kelvo::kMoveFirst); rc == 0 && steps < 3000; ++steps) {
    rc = kelvo::DbIndexMove(h, "", record, kelvo::kMoveNext);
  }
  for (int rc = kelvo::DbIndexMove(h, "", record, kelvo::kMoveLast); rc == 0 && steps < 6000; ++steps) {
    rc = kelvo::DbIndexMove(h, "", record, kelvo::kMovePrevious);
  }
  const char* keys[] = {"", "A", "M", "Z", "0", "9", "\xff"};
  double number = 1;
  for (const char* key : keys) {
    kelvo::DbIndexMove(h, key, record, kelvo::kMoveFind);
    kelvo::DbIndexMove(h, key, record, kelvo::kMoveNotBelow);
    kelvo::DbIndexMove(h, key, record, kelvo::kMoveNext);
    std::string k(static_cast<std::size_t>(length), key[0] == 0 ? ' ' : key[0]);
    for (int i = 0; i < 40; ++i) kelvo::DbKeyAdd(h, k, number++);
    kelvo::DbKeyDelete(h, k, number - 3);
    kelvo::DbIndexMove(h, "", record, kelvo::kMovePrevious);
  }
  kelvo::DbIndexClose(h);
  return 0;
}
