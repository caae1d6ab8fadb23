// Values in the form buffer: every field's stored value sits at its
// position with its length. Numbers and dates are little-endian binary
// (2- or 4-byte integers, 4- or 8-byte reals); an empty number or date is
// stored as its type's blank marker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "formdata/field_descriptor.h"

namespace kelvo {

// Blank markers.
constexpr std::int16_t kBlankInt16 = -32767;  // bytes 01 80; also the blank day number
constexpr std::int32_t kBlankInt32 = -2147483647;
inline constexpr unsigned char kBlankReal4[4] = {0xFD, 0xFF, 0x7F, 0xFF};
inline constexpr unsigned char kBlankReal8[8] = {0xE2, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xEF, 0xFF};

// The bytes a field holds in the form buffer (blanks where the buffer is
// too short).
std::string StoredBytes(const std::string& buffer, const FieldDescriptor& field);
// Writes bytes at the field's position for its length (cut or blank
// padded). A buffer too short for the field is first lengthened with
// blanks; otherwise its length never changes.
void StoreBytes(std::string& buffer, const FieldDescriptor& field, std::string_view bytes);

// Binary forms of the stored numbers.
std::string Int16Bytes(std::int16_t v);
std::string Int32Bytes(std::int32_t v);
std::string Real4Bytes(float v);
std::string Real8Bytes(double v);

// The number a field of a number or date type (given as `type`) holds;
// nullopt for a blank marker.
std::optional<double> StoredNumber(const std::string& buffer, const FieldDescriptor& field, int type);

// Stores a value in the storage form of `type`: 3, 6, 19 as a 16-bit
// integer, 18 as a 32-bit integer (both rounded half away from zero), 4 as
// a 4-byte real, 5 and 10 as an 8-byte real. Returns false, storing
// nothing, when the value does not fit that form.
bool StoreNumber(std::string& buffer, const FieldDescriptor& field, int type, double value);
// Stores the type's blank marker.
void StoreBlankNumber(std::string& buffer, const FieldDescriptor& field, int type);

}  // namespace kelvo
