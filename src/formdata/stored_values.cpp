/*
 * Reads and writes typed field values in a form buffer string, where each field holds the bytes
 * from its 1-based position for its length. StoredBytes and StoreBytes copy those slices, filling
 * with blanks where either side is short. The typed functions convert between doubles and the
 * binary form chosen by the type code: blank markers read back as nullopt, and StoreBlankNumber
 * writes them for empty values. StoreNumber checks the value's range before it writes, so a
 * refused value leaves the buffer as it was.
 */
#include "formdata/stored_values.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "formdata/field_types.h"

namespace kelvo {
namespace {

// Copies the object bytes of v into a string of exactly sizeof(T) characters.
template <typename T>
std::string BytesOf(T v) {
  std::string out(sizeof(T), '\0');
  std::memcpy(out.data(), &v, sizeof(T));  // the program runs little-endian
  return out;
}

// Copies at most sizeof(T) bytes; with a shorter slice the rest of v stays zero, so a 1-byte field
// read as int16 gets only its low byte.
template <typename T>
T ValueOf(std::string_view bytes) {
  T v{};
  std::memcpy(&v, bytes.data(), std::min(sizeof(T), bytes.size()));
  return v;
}

// A slice shorter than the marker never matches and is then read as a number.
bool SameBytes(std::string_view bytes, const unsigned char* marker, std::size_t n) {
  return bytes.size() >= n && std::memcmp(bytes.data(), marker, n) == 0;
}

}  // namespace

std::string StoredBytes(const std::string& buffer, const FieldDescriptor& field) {
  // A negative length is treated as 0 and gives an empty string.
  int length = std::max<int>(0, field.length);
  std::string out(static_cast<std::size_t>(length), ' ');
  // Position 0 or below yields all blanks; position 5 with length 3 reads buffer[4..6].
  long start = static_cast<long>(field.position) - 1;
  if (start < 0) return out;
  for (int k = 0; k < length; ++k) {
    std::size_t at = static_cast<std::size_t>(start + k);
    if (at < buffer.size()) out[static_cast<std::size_t>(k)] = buffer[at];
  }
  return out;
}

void StoreBytes(std::string& buffer, const FieldDescriptor& field, std::string_view bytes) {
  // A bad position or length writes nothing and leaves the buffer's size unchanged.
  if (field.position < 1 || field.length <= 0) return;
  std::size_t start = static_cast<std::size_t>(field.position - 1);
  std::size_t length = static_cast<std::size_t>(field.length);
  if (buffer.size() < start + length) buffer.resize(start + length, ' ');
  for (std::size_t k = 0; k < length; ++k) buffer[start + k] = k < bytes.size() ? bytes[k] : ' ';
}

std::string Int16Bytes(std::int16_t v) { return BytesOf(v); }
std::string Int32Bytes(std::int32_t v) { return BytesOf(v); }
std::string Real4Bytes(float v) { return BytesOf(v); }
std::string Real8Bytes(double v) { return BytesOf(v); }

std::optional<double> StoredNumber(const std::string& buffer, const FieldDescriptor& field, int type) {
  std::string bytes = StoredBytes(buffer, field);
  switch (type) {
    case ftype::kWhole:
    case ftype::kDate:
    case ftype::kDateDMY: {
      auto v = ValueOf<std::int16_t>(bytes);
      if (v == kBlankInt16) return std::nullopt;
      return v;
    }
    case ftype::kLongWhole: {
      auto v = ValueOf<std::int32_t>(bytes);
      if (v == kBlankInt32) return std::nullopt;
      return v;
    }
    case ftype::kReal: {
      if (SameBytes(bytes, kBlankReal4, 4)) return std::nullopt;
      double v = ValueOf<float>(bytes);
      // A stored NaN or infinity reads as 0.
      return std::isfinite(v) ? v : 0.0;
    }
    case ftype::kDouble:
    case ftype::kMoney: {
      if (SameBytes(bytes, kBlankReal8, 8)) return std::nullopt;
      double v = ValueOf<double>(bytes);
      return std::isfinite(v) ? v : 0.0;
    }
    // Any other type holds no number and reads as nullopt.
    default:
      return std::nullopt;
  }
}

bool StoreNumber(std::string& buffer, const FieldDescriptor& field, int type, double value) {
  // NaN or infinity is refused before the type is looked at, so nothing is written.
  if (!std::isfinite(value)) return false;
  switch (type) {
    case ftype::kWhole:
    case ftype::kDate:
    case ftype::kDateDMY: {
      // Halves round away from zero: 2.5 stores 3 and -2.5 stores -3, while 32767.5 becomes 32768
      // and is refused.
      double r = std::round(value);
      if (r < -32768.0 || r > 32767.0) return false;
      StoreBytes(buffer, field, Int16Bytes(static_cast<std::int16_t>(r)));
      return true;
    }
    case ftype::kLongWhole: {
      double r = std::round(value);
      if (r < -2147483648.0 || r > 2147483647.0) return false;
      StoreBytes(buffer, field, Int32Bytes(static_cast<std::int32_t>(r)));
      return true;
    }
    case ftype::kReal:
      // Only a magnitude above FLT_MAX is refused; a smaller value that loses precision is stored
      // as the nearest float.
      if (std::fabs(value) > FLT_MAX) return false;
      StoreBytes(buffer, field, Real4Bytes(static_cast<float>(value)));
      return true;
    case ftype::kDouble:
    case ftype::kMoney:
      StoreBytes(buffer, field, Real8Bytes(value));
      return true;
    default:
      return false;
  }
}

void StoreBlankNumber(std::string& buffer, const FieldDescriptor& field, int type) {
  switch (type) {
    case ftype::kWhole:
    case ftype::kDate:
    case ftype::kDateDMY:
      StoreBytes(buffer, field, Int16Bytes(kBlankInt16));
      break;
    case ftype::kLongWhole:
      StoreBytes(buffer, field, Int32Bytes(kBlankInt32));
      break;
    case ftype::kReal:
      // The marker arrays are written byte for byte, so StoredNumber's byte comparison matches
      // them exactly.
      StoreBytes(buffer, field, std::string_view(reinterpret_cast<const char*>(kBlankReal4), 4));
      break;
    case ftype::kDouble:
    case ftype::kMoney:
      StoreBytes(buffer, field, std::string_view(reinterpret_cast<const char*>(kBlankReal8), 8));
      break;
    // Other types leave the buffer untouched.
    default:
      break;
  }
}

}  // namespace kelvo
