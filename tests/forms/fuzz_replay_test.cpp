// Replays the fuzzers' seed and crash inputs kept in tests/data/forms/fuzz:
// every one must come back with a finite value and an intact form buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "formdata/field_types.h"
#include "formdata/number_text.h"
#include "forms/evaluate.h"

namespace kelvo {
namespace {

// Each file in the target's directory becomes one input, read byte for byte in binary mode.
// directory_iterator gives no fixed order and throws if the directory is absent.
std::vector<std::string> Inputs(const char* target) {
  std::vector<std::string> out;
  std::filesystem::path dir = std::filesystem::path(KELVO_TEST_DATA_DIR) / "forms" / "fuzz" / target;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return out;
}

TEST(FuzzReplay, EvaluatorInputs) {
  auto inputs = Inputs("evaluate");
  // Without this check, an empty directory would let the loop pass without testing anything.
  ASSERT_FALSE(inputs.empty());
  for (const auto& text : inputs) {
    // Evaluate gets a copy. The text may come back only unchanged or with a leading "%".
    std::string marked = text;
    double v = Evaluate(marked);
    EXPECT_TRUE(std::isfinite(v)) << text;
    EXPECT_TRUE(marked == text || marked == "%" + text) << text;
  }
}

TEST(FuzzReplay, NumberAndDateInputs) {
  auto inputs = Inputs("number");
  ASSERT_FALSE(inputs.empty());
  for (const auto& input : inputs) {
    // The first three bytes steer the field and the rest is the typed text. Shorter inputs are
    // skipped.
    if (input.size() < 3) continue;
    std::string text = input.substr(3);
    NumberReading r = ParseNumber(text);
    EXPECT_TRUE(std::isfinite(r.value)) << text;
    // The header mirrors MakeForm's layout: position 1 and a total length of 8, matched by the
    // 8-blank buffer in texts[0].
    FieldTable fields(2);
    fields[0].position = 1;
    fields[0].row = 8;
    fields[1].type_code = static_cast<std::int16_t>(input[0] % 2 ? ftype::kDate : ftype::kDouble);
    fields[1].position = 1;
    fields[1].length = 8;
    fields[1].start_column = 1;
    // Casting to unsigned char keeps a negative char from giving a negative remainder. For
    // example, byte 40 gives end column 11, so widths run from 1 to 30, which may exceed the
    // length of 8.
    fields[1].end_column = static_cast<std::int16_t>(1 + static_cast<unsigned char>(input[1]) % 30);
    fields[1].decimals = 2;
    // Bounds this wide let the range check refuse next to nothing, so the formatting path is
    // reached.
    fields[1].maximum = 1e308;
    fields[1].minimum = -1e308;
    FieldTextTable texts(2);
    texts[0][kShownText] = std::string(8, ' ');
    texts[1][kShownText] = text;
    CheckField(1, texts, fields);
    // Whatever CheckField writes, the shared buffer must keep its 8 characters.
    EXPECT_EQ(texts[0][kShownText].size(), 8u) << text;
  }
}

}  // namespace
}  // namespace kelvo
