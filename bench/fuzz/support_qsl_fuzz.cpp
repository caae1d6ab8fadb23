// Fuzzes the screen library reader: ShowScreen on arbitrary KELVO.QSL bytes.
#include "screen/screen_library.h"
#include "support_fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvo;
  fuzz::Console();
  const std::string lib = fuzz::WriteInput(data, size, ".QSL");
  // The names of the first two directory entries, so pictures get painted.
  for (std::size_t entry : {1u, 2u}) {
    const std::size_t at = 7 + 14 * entry + 6;
    std::string name = at + 8 <= size ? std::string(reinterpret_cast<const char*>(data) + at, 8) : "KELVO";
    name = name.substr(0, name.find('\0'));
    const int mode = size > 0 ? data[size - 1] % 6 : 0;
    for (int word : {0, -2, -3}) ShowScreen(lib, name, mode, word);
  }
  ReplaceAttr(24, 1, 25, 80, 143, 240);
  return 0;
}
