/*
 * Interprets form fields by type. It decides which typed characters a field accepts, marks the
 * fixed positions of its edit mask, and moves values between each field's shown text and its bytes
 * in the form buffer. CheckField goes from shown text to buffer: it checks numbers and dates
 * against the descriptor's bounds and reformats the shown text. UnpackFields goes the other way,
 * from buffer to shown text. A calculated field behaves as the type held in its extra_code. The
 * phone, 3-2-4 and postal code types store only their digit positions, read through the same
 * DigitRuns in both directions.
 */
#include "formdata/field_types.h"

#include <algorithm>

#include "core/calendar.h"
#include "core/text.h"
#include "formdata/date_text.h"
#include "formdata/form_library.h"
#include "formdata/number_text.h"
#include "formdata/stored_values.h"

namespace kelvo {
namespace {

// These are the types a calculated field may be treated as. Any other code falls back to plain
// text in EffectiveType.
bool IsKnownType(int t) {
  switch (t) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 16:
    case 17:
    case 18:
    case 19:
    case 22:
    case 23:
    case 24:
      return true;
    default:
      return false;
  }
}

// Only ASCII letters change. Bytes above 127 pass through unchanged.
char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// The digit positions (1-based first position, count) of the masked types
// whose digits alone are stored.
struct DigitRun {
  int first, count;
};
// The runs match Template position for position. A phone "(   )    -    " keeps positions 2-4, 7-9
// and 11-14, which is 10 stored characters; the 3-2-4 type and the postal code each keep 9.
std::vector<DigitRun> DigitRuns(int type) {
  switch (type) {
    case ftype::kPhone:
      return {{2, 3}, {7, 3}, {11, 4}};
    case ftype::kGroups324:
      return {{1, 3}, {5, 2}, {8, 4}};
    case ftype::kPostalCode:
      return {{1, 5}, {7, 4}};
    default:
      return {};
  }
}

std::string_view Template(int type) {
  switch (type) {
    case ftype::kPhone:
      return "(   )    -    ";
    case ftype::kGroups324:
      return "   -  -    ";
    case ftype::kPostalCode:
      return "     -    ";
    default:
      return "";
  }
}

// Index 0 is the form header, so valid indexes start at 1 and must fall inside both tables.
bool ValidIndex(int index, const FieldTextTable& texts, const FieldTable& fields) {
  return index >= 1 && static_cast<std::size_t>(index) < fields.size() &&
         static_cast<std::size_t>(index) < texts.size() && !texts.empty();
}

int CheckNumber(const FieldDescriptor& d, int type, std::string& text, std::string& buffer) {
  if (IsBlank(text)) {
    // A blank text stores the type's blank number and always passes, whatever the bounds.
    StoreBlankNumber(buffer, d, type);
    return check::kPassed;
  }
  NumberReading r = ParseNumber(text);
  // The bounds are the descriptor's minimum and maximum, compared with the parsed value.
  if (!r.ok() || r.value > d.maximum || r.value < d.minimum) return check::kBadValue;
  // A value the stored form cannot hold (bounds wider than the type) fails
  // like one out of bounds, rather than being stored wrongly.
  std::string trial = buffer;
  // The value is stored into a copy of the buffer. The text and the buffer change together, and
  // only once every test has passed.
  if (!StoreNumber(trial, d, type, r.value)) return check::kBadValue;
  // A value too wide for the field would show as "%" and a cut number,
  // which reads back (and goes into the record) as a different value: it
  // fails instead.
  std::string formatted = text;
  FormatNumber(r.value, d, formatted);
  if (!formatted.empty() && formatted[0] == '%') return check::kBadValue;
  text = std::move(formatted);
  buffer = std::move(trial);
  return check::kPassed;
}

int CheckDate(const FieldDescriptor& d, int type, std::string& text, std::string& buffer) {
  // A date passes only when converting it to a day and back gives the same ten characters, with
  // nothing but blanks after them.
  NormalizeDate(text);
  if (IsBlankDateText(text)) {
    text.replace(0, 10, BlankDateText());
    // A blank date stores the blank sentinel and shows the canonical blank text with the current
    // century.
    StoreNumber(buffer, d, type, kBlankInt16);
    return check::kPassed;
  }
  std::string date = text.substr(0, 10);
  int day = type == ftype::kDate ? TextToDay(date) : TextToDayDMY(date);
  std::string back = type == ftype::kDate ? DayToText(day) : DayToTextDMY(day);
  int result = (back == date && IsBlank(std::string_view(text).substr(10))) ? check::kPassed : check::kNoSuchDate;
  // Bounds apply only to a real day. Being out of bounds replaces kNoSuchDate too, so the result
  // is kBadValue.
  if (day > kBlankInt16 && (day > d.maximum || day < d.minimum)) result = check::kBadValue;
  if (result == check::kPassed) StoreNumber(buffer, d, type, day);
  return result;
}

// Collects the characters at the digit runs, with blanks past the end. For example, the postal
// code "12345-6789" gives "123456789".
std::string DigitsOfMasked(int type, std::string_view text) {
  std::string out;
  for (DigitRun run : DigitRuns(type))
    for (int k = 0; k < run.count; ++k) {
      std::size_t at = static_cast<std::size_t>(run.first - 1 + k);
      out += at < text.size() ? text[at] : ' ';
    }
  return out;
}

}  // namespace

int EffectiveType(const FieldDescriptor& field) {
  if (field.type_code != ftype::kCalculated) return field.type_code;
  int t = field.extra_code;
  return IsKnownType(t) ? t : ftype::kText;
}

bool IsNumberType(int t) {
  // Dates are stored as numbers too, which is why IsStoredNumberType adds them to this list.
  return t == ftype::kWhole || t == ftype::kLongWhole || t == ftype::kReal || t == ftype::kDouble || t == ftype::kMoney;
}
bool IsDateType(int t) { return t == ftype::kDate || t == ftype::kDateDMY; }
bool IsStoredNumberType(int t) { return IsNumberType(t) || IsDateType(t); }

int InputClassOf(int type) {
  switch (type) {
    case ftype::kUpperText:
      return input_class::kUpper;
    case ftype::kWhole:
    case ftype::kLongWhole:
    case ftype::kDigitText:
    case ftype::kDate:
    case ftype::kDateDMY:
    case ftype::kPhone:
    case ftype::kGroups324:
    case ftype::kPostalCode:
      // Dates and the masked types take digits as well. FilterTypedChar allows signs only for some
      // of them.
      return input_class::kDigits;
    case ftype::kReal:
    case ftype::kDouble:
      return input_class::kReal;
    case ftype::kMoney:
      return input_class::kMoney;
    case ftype::kHook:
      return input_class::kHook;
    case ftype::kNameText:
      return input_class::kName;
    case ftype::kPushButton:
      return input_class::kButton;
    case ftype::kLogical:
      return input_class::kLogical;
    default:
      return input_class::kAny;
  }
}

std::string FieldMask(int type, int width) {
  std::string_view pattern;
  switch (type) {
    case ftype::kDate:
    case ftype::kDateDMY:
      pattern = "EEFEEFEEEE";
      break;
    case ftype::kPhone:
      pattern = "FEEEFFEEEFEEEE";
      break;
    case ftype::kGroups324:
      pattern = "EEEFEEFEEEE";
      break;
    case ftype::kPostalCode:
      pattern = "EEEEEFEEEE";
      break;
    default:
      return "";
  }
  // The mask is as wide as the field is shown. A pattern longer than the width is cut off, and a
  // shorter one leaves the rest as entry positions.
  std::string mask(static_cast<std::size_t>(std::max(width, 0)), kMaskEntry);
  for (std::size_t k = 0; k < mask.size() && k < pattern.size(); ++k)
    if (pattern[k] == 'F') mask[k] = kMaskFixed;
  return mask;
}

bool IsFixedPosition(std::string_view mask, int position) {
  return position >= 1 && static_cast<std::size_t>(position) <= mask.size() &&
         mask[static_cast<std::size_t>(position - 1)] == kMaskFixed;
}

void PutFixedCharacters(int type, std::string& text) {
  auto put = [&text](std::size_t pos, char c) {
    // Positions are 1-based, and any position past the end of the text is ignored.
    if (pos <= text.size()) text[pos - 1] = c;
  };
  switch (type) {
    case ftype::kDate:
    case ftype::kDateDMY:
      put(3, '-');
      put(6, '-');
      // A blank year gets the current century in its first two places, matching BlankDateText.
      if (text.size() >= 8 && text[6] == ' ' && text[7] == ' ') {
        const std::string century = CurrentCenturyText();
        text[6] = century[0];
        text[7] = century[1];
      }
      break;
    case ftype::kPhone:
      put(1, '(');
      put(5, ')');
      put(10, '-');
      break;
    case ftype::kGroups324:
      put(4, '-');
      put(7, '-');
      break;
    case ftype::kPostalCode:
      put(6, '-');
      break;
    default:
      break;
  }
}

InputRules InputRulesFor(const FieldDescriptor& field) {
  InputRules r;
  r.type = EffectiveType(field);
  r.input_class = InputClassOf(r.type);
  r.mask = FieldMask(r.type, field.DisplayWidth());
  r.letters[0] = UpperAscii(field.choice_letters[0]);
  // The two choice letters come from choice_letters[0] and [2], upper-cased for the comparisons in
  // FilterTypedChar.
  r.letters[1] = UpperAscii(field.choice_letters[2]);
  return r;
}

int FilterTypedChar(const InputRules& rules, int ch, std::string_view text, int cursor) {
  // The result is the character to insert (possibly changed) or -1 to refuse the key. Codes
  // outside 32..254 are always refused.
  if (ch < 32 || ch > 254) return -1;
  char c = static_cast<char>(ch);
  switch (rules.input_class) {
    case input_class::kAny:
      return ch;
    case input_class::kUpper:
      return static_cast<unsigned char>(UpperAscii(c));
    case input_class::kDigits: {
      bool signs_too =
          rules.type == ftype::kDigitText || rules.type == ftype::kWhole || rules.type == ftype::kLongWhole;
      if (c == ' ' || (c >= '0' && c <= '9')) return ch;
      if (signs_too && (c == '+' || c == '-')) return ch;
      return -1;
    }
    case input_class::kReal:
      return std::string_view(" +-.1234567890EeDd").find(c) != std::string_view::npos ? ch : -1;
    case input_class::kMoney:
      return std::string_view(" $+-,.1234567890").find(c) != std::string_view::npos ? ch : -1;
    case input_class::kName: {
      // The cursor is 1-based, so the character before it is at cursor-2. A letter is capitalised
      // at the start of the field and after a blank.
      bool word_start = cursor <= 1 || (static_cast<std::size_t>(cursor - 2) < text.size() &&
                                        text[static_cast<std::size_t>(cursor - 2)] == ' ');
      return static_cast<unsigned char>(word_start ? UpperAscii(c) : c);
    }
    case input_class::kLogical: {
      char up = UpperAscii(c);
      // A space toggles between the choices. With the letters Y and N, a field holding "N" gets
      // 'Y', while a blank field or one holding "Y" gets 'N'.
      if (c == ' ') {
        std::string now = TrimRight(text);
        bool is_second = now.size() == 1 && UpperAscii(now[0]) == rules.letters[1];
        up = is_second ? rules.letters[0] : rules.letters[1];
      }
      return (up == rules.letters[0] || up == rules.letters[1]) && up != ' ' ? static_cast<unsigned char>(up) : -1;
    }
    case input_class::kHook:
      return ch;
    default:  // push buttons take no characters
      return -1;
  }
}

int CheckField(int index, FieldTextTable& texts, const FieldTable& fields) {
  // An out-of-range index or the header passes without touching the text or the buffer.
  if (!ValidIndex(index, texts, fields)) return check::kPassed;
  const FieldDescriptor& d = fields[static_cast<std::size_t>(index)];
  if (d.type_code == ftype::kHeader) return check::kPassed;
  int type = EffectiveType(d);
  std::string& text = texts[static_cast<std::size_t>(index)][kShownText];
  std::string& buffer = FormBuffer(texts);
  switch (type) {
    case ftype::kWhole:
    case ftype::kLongWhole:
    case ftype::kReal:
    case ftype::kDouble:
    case ftype::kMoney:
      // Formatting keeps the text's length: give a text set by a caller the
      // field's width first, so that it is not formatted into too few places.
      if (d.DisplayWidth() > 0 && text.size() < static_cast<std::size_t>(d.DisplayWidth()))
        text.resize(static_cast<std::size_t>(d.DisplayWidth()), ' ');
      return CheckNumber(d, type, text, buffer);
    case ftype::kDate:
    case ftype::kDateDMY:
      return CheckDate(d, type, text, buffer);
    case ftype::kPhone:
    case ftype::kGroups324:
    case ftype::kPostalCode:
      // The masked types store their digit positions without any check of what was typed there.
      StoreBytes(buffer, d, DigitsOfMasked(type, text));
      return check::kPassed;
    case ftype::kNameText:
      text = ProperCase(text);
      StoreBytes(buffer, d, text);
      return check::kPassed;
    case ftype::kUpperText:
      text = UpperCase(text);
      StoreBytes(buffer, d, text);
      return check::kPassed;
    // Boxes and push buttons hold no value in the form buffer.
    case ftype::kBox:
    case ftype::kPushButton:
      return check::kPassed;
    default:
      StoreBytes(buffer, d, text);
      return check::kPassed;
  }
}

void UnpackFields(int first, int last, FieldTextTable& texts, const FieldTable& fields) {
  if (texts.empty() || fields.empty()) return;
  if (first < 1) first = 1;
  // A last of 0 means up to the last field, and last is then held inside both tables.
  if (last == 0) last = LastFieldIndex(fields);
  last = std::min<int>(last, static_cast<int>(std::min(fields.size(), texts.size())) - 1);
  const std::string& buffer = FormBuffer(texts);
  for (int i = first; i <= last; ++i) {
    const FieldDescriptor& d = fields[static_cast<std::size_t>(i)];
    if (d.type_code == ftype::kHeader) continue;
    int type = EffectiveType(d);
    if (type == ftype::kBox) continue;
    std::size_t width = static_cast<std::size_t>(std::max(0, d.DisplayWidth()));
    std::string& text = texts[static_cast<std::size_t>(i)][kShownText];
    // Each shown text starts at the field's display width, because FormatNumber keeps the text's
    // length.
    if (text.size() != width) text.assign(width, ' ');
    if (IsNumberType(type)) {
      auto v = StoredNumber(buffer, d, type);
      // A stored number that cannot be read shows as blanks.
      if (v)
        FormatNumber(*v, d, text);
      else
        text.assign(width, ' ');
    } else if (IsDateType(type)) {
      auto v = StoredNumber(buffer, d, type);
      int day = v ? static_cast<int>(*v) : kBlankInt16;
      std::string date = day == kBlankInt16     ? BlankDateText()
                         : type == ftype::kDate ? DayToText(day)
                                                : DayToTextDMY(day);
      text = PadRight(date, width);
    } else if (!Template(type).empty()) {
      std::string shown(Template(type));
      std::string stored = StoredBytes(buffer, d);
      std::size_t next = 0;
      for (DigitRun run : DigitRuns(type))
        for (int k = 0; k < run.count; ++k, ++next)
          shown[static_cast<std::size_t>(run.first - 1 + k)] = next < stored.size() ? stored[next] : ' ';
      text = PadRight(shown, width);
    } else if (type == ftype::kPushButton) {
      // A push button keeps its caption text.
      continue;
    } else {
      text = PadRight(StoredBytes(buffer, d), width);
    }
  }
}

}  // namespace kelvo
