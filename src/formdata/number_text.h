// Numbers as texts: the shortest form in which the form engine writes a
// value, reading a typed number (ParseNumber), and formatting a number for
// a field with a "#" picture (FormatUsing, FormatNumber).
#pragma once

#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// A value in its shortest form: at most 15 significant digits, no leading
// blank, "-" for negatives, "E" and a signed exponent for very large or
// small values (1E+20, 1.5E-07). Zero is "0".
std::string ShortestNumberText(double value);

// The number at the start of a text, read from the left as far as it forms
// one: optional sign, digits with one point, optional exponent (E or D,
// optional sign, digits). 0 when no digits come first.
double LeadingNumber(std::string_view text);
// The same reading; false (value 0) when the number lies beyond the range
// of 8-byte reals. Underflow reads as 0.
bool ReadLeadingNumber(std::string_view text, double& value);

struct NumberReading {
  double value = 0;
  int error = -1;  // 0 readable, -1 unreadable (value 0)
  bool ok() const { return error == 0; }
};

// Reads a number from a typed text: blanks and stray characters are
// dropped, a second point, a third sign or a second exponent letter end the
// number (1.2.3 reads as 1.2), and values beyond the range of 8-byte reals
// are unreadable.
NumberReading ParseNumber(std::string_view text);

// Formats a value with a picture of "#" characters: the decimals are the
// "#"s after a ".", rounded half up; a "," anywhere groups the whole part
// by thousands; a picture starting with "$$" puts the currency symbol
// before the digits and "-" before that for negatives. The result is as
// long as the picture, right-aligned; a number that needs more room comes
// out as "%" followed by all of it (longer than the picture).
// `currency` replaces the "$" (a symbol of more than one character is
// followed by a blank).
std::string FormatUsing(double value, std::string_view picture, std::string_view currency = "$");

// The "#" picture of a field whose text is `width` long (decimals >= 0).
std::string NumberPicture(const FieldDescriptor& field, int width);

// The value formatted for a number field, as wide as `width`.
std::string FormattedNumber(double value, const FieldDescriptor& field, std::size_t width);
// Replaces the text by the value formatted for the field, keeping the
// text's length.
void FormatNumber(double value, const FieldDescriptor& field, std::string& text);

}  // namespace kelvo
