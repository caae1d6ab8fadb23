// Field types of a form: what the editor accepts while typing (input
// classes), the fixed characters of masked fields, and how a field's text
// is checked, normalised and stored in the form buffer (CheckField) and
// rebuilt from it (UnpackFields).
#pragma once

#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// Field type codes (FieldDescriptor::type_code).
namespace ftype {
constexpr int kHeader = 0;  // form header
constexpr int kText = 1;
constexpr int kUpperText = 2;
constexpr int kWhole = 3;        // 16-bit integer
constexpr int kReal = 4;         // 4-byte real
constexpr int kDouble = 5;       // 8-byte real
constexpr int kDate = 6;         // MM-DD-YYYY, 16-bit day number
constexpr int kPhone = 7;        // (nnn) nnn-nnnn, 10 digits stored
constexpr int kGroups324 = 8;    // nnn-nn-nnnn, 9 digits stored
constexpr int kPostalCode = 9;   // nnnnn-nnnn, 9 digits stored
constexpr int kMoney = 10;       // 8-byte real with currency symbol
constexpr int kCalculated = 11;  // behaves as the type in its extra code
constexpr int kLogical = 14;     // one of two choice letters
constexpr int kDigitText = 16;
constexpr int kBox = 17;        // multi-line text box
constexpr int kLongWhole = 18;  // 32-bit integer
constexpr int kDateDMY = 19;    // DD-MM-YYYY, 16-bit day number
constexpr int kHook = 22;
constexpr int kNameText = 23;  // stored in proper case
constexpr int kPushButton = 24;
}  // namespace ftype

// The type a field behaves as: its extra code for a calculated field (text
// when that code is itself unusable), else its type code.
int EffectiveType(const FieldDescriptor& field);
// Whole numbers, reals and money: 3, 18, 4, 5, 10.
bool IsNumberType(int type);
bool IsDateType(int type);  // 6, 19
// Stored as a number in the form buffer: the number types and the dates.
bool IsStoredNumberType(int type);

// Editor input classes.
namespace input_class {
constexpr int kAny = 0;
constexpr int kUpper = 1;
constexpr int kDigits = 2;
constexpr int kReal = 3;
constexpr int kMoney = 4;
constexpr int kHook = 5;
constexpr int kName = 6;
constexpr int kButton = 7;
constexpr int kLogical = 14;
}  // namespace input_class

int InputClassOf(int type);

// Mask cells: an entry position or a fixed position.
constexpr char kMaskEntry = 19;
constexpr char kMaskFixed = 29;
// The mask of a masked type (dates, phone, type 8, postal code) in the given
// width; empty for types without a mask.
std::string FieldMask(int type, int width);
// True when the 1-based position is a fixed position of the mask.
bool IsFixedPosition(std::string_view mask, int position);

// Puts the fixed characters of a masked type into a text: dates "-" at 3
// and 6 and the current century at 7-8 when blank; phone "(", ")" and "-"; type 8 and
// postal code their "-".
void PutFixedCharacters(int type, std::string& text);

// What the editor needs to test typed characters for one field.
struct InputRules {
  int type = ftype::kText;  // effective type
  int input_class = input_class::kAny;
  std::string mask;
  char letters[2] = {' ', ' '};  // logical fields: the two choice letters, upper case
};
InputRules InputRulesFor(const FieldDescriptor& field);

// Tests and converts a typed character (32..254) by the field's input
// class. `text` is the field's current text and `cursor` the 1-based cursor
// position. Returns the character to put in, or -1 when it is refused.
int FilterTypedChar(const InputRules& rules, int ch, std::string_view text, int cursor);

// CheckField results.
namespace check {
constexpr int kPassed = 0;
constexpr int kBadValue = -1;    // unreadable number, or number or date out of bounds
constexpr int kNoSuchDate = -2;  // the date does not exist
}  // namespace check

// Checks field i's text, normalises it (formatted number, completed date,
// proper or upper case) and stores the value in the form buffer. Returns a
// check:: code; nothing is stored when the check fails. Shows no message
// and leaves the error cell alone.
int CheckField(int index, FieldTextTable& texts, const FieldTable& fields);

// Rebuilds the texts of fields first..last (last 0: up to LastFieldIndex)
// from their values stored in the form buffer.
void UnpackFields(int first, int last, FieldTextTable& texts, const FieldTable& fields);

}  // namespace kelvo
