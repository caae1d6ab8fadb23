// libFuzzer target: typed numbers and dates. The first bytes choose a
// field (type, width, decimals, currency); the rest is the typed text.
// ParseNumber must give a finite value; formatting must keep the width;
// a field check must never grow or shrink the form buffer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formdata/date_text.h"
#include "formdata/field_types.h"
#include "formdata/number_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const int kTypes[] = {3, 4, 5, 10, 18, 6, 19, 7, 8, 9, 2, 23, 11};
  int type = kTypes[data[0] % 13];
  int width = 1 + data[1] % 30;
  int decimals = static_cast<int>(data[2] % 9) - 2;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

  kelvo::NumberReading r = kelvo::ParseNumber(text);
  if (!std::isfinite(r.value)) std::abort();
  if (!r.ok() && r.value != 0) std::abort();

  kelvo::FieldDescriptor d;
  d.type_code = static_cast<std::int16_t>(type);
  d.extra_code = 5;
  d.decimals = static_cast<std::int16_t>(decimals);
  d.start_column = 1;
  d.end_column = static_cast<std::int16_t>(width);
  d.position = 1;
  d.length = 8;
  d.minimum = -1e308;
  d.maximum = 1e308;
  std::memcpy(d.currency_text, (data[0] & 0x80) ? "DM      " : "        ", 8);
  std::string shown(static_cast<std::size_t>(width), ' ');
  if (r.ok()) {
    kelvo::FormatNumber(r.value, d, shown);
    if (shown.size() != static_cast<std::size_t>(width)) std::abort();
  }

  kelvo::FieldTable fields(2);
  fields[0].position = 1;
  fields[0].row = 8;
  fields[1] = d;
  kelvo::FieldTextTable texts(2);
  texts[0][kelvo::kShownText] = std::string(8, ' ');
  texts[1][kelvo::kShownText] = text;
  kelvo::CheckField(1, texts, fields);
  if (texts[0][kelvo::kShownText].size() != 8) std::abort();
  kelvo::UnpackFields(1, 1, texts, fields);

  std::string date = text;
  kelvo::NormalizeDate(date);
  if (date.size() < 10) std::abort();
  return 0;
}
