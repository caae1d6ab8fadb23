// Fuzz target: any bytes opened as a .DBF table. Opening, reading every
// record and field, rewriting and appending must give codes, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "datastore/db/dbase.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvo::fuzz::MemoryFile file(data, size);
  if (!file.ok()) return 0;
  int h = 0;
  if (kelvo::DbOpen(h, file.name(), kelvo::kDbReadWrite) != 0) return 0;
  double count = 0;
  int fields = 0, length = 0;
  kelvo::DbRecordCount(h, count);
  kelvo::DbFieldCount(h, fields);
  kelvo::DbInfo(h, length);
  std::string record, value, name, type;
  for (double n = 0; n <= count + 1 && n < 300; ++n) {
    if (kelvo::DbReadRecord(h, n, record) != 0) continue;
    for (int f = 0; f <= fields + 1; ++f) {
      int width = 0, decimals = 0;
      kelvo::DbFieldInfo(h, f, name, type, width, decimals);
      kelvo::DbGetField(h, f, name, value, record);
      kelvo::DbPutField(h, f, name, value, record);
    }
    double same = n;
    kelvo::DbWriteRecord(h, same, record);
  }
  record.assign(static_cast<std::size_t>(length), ' ');
  double appended = 0;
  kelvo::DbWriteRecord(h, appended, record);
  kelvo::DbClose(h);
  return 0;
}
