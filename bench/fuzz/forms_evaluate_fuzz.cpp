// libFuzzer target: the formula evaluator on any text. It must return a
// finite value, 0 with a "%"-marked text on an error, and never crash,
// hang or overflow the stack.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/evaluate.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  kelvo::Evaluation e = kelvo::EvaluateText(text);
  if (!std::isfinite(e.value)) std::abort();
  if (!e.ok && e.value != 0) std::abort();
  std::string marked = text;
  double v = kelvo::Evaluate(marked);
  if (v != e.value) std::abort();
  if (!e.ok && marked != "%" + text) std::abort();
  if (e.ok && marked != text) std::abort();
  return 0;
}
