/*
 * Stores a double and shows it either as a general decimal number or, in the integer formats,
 * through DisplayInteger as a 32-bit pattern. Parsing and format keywords are delegated to the
 * shared text helpers. The display format affects only ToText; raw access, byte copies and
 * comparison work on the full double.
 */
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "values/vt_scalars.h"

// 2.5 becomes 3.0 and gives 3; 2.4 becomes 2.9 and gives 2.
std::int32_t CVTFloat::DisplayInteger(double value) {
  const double n = std::trunc(value + 0.5);
  // Converting a double outside the int32 range is undefined; clamp instead.
  if (std::isnan(n)) return 0;
  // Both int32 limits are exact as doubles, so the final cast only sees values in range; the
  // infinities are caught here too.
  if (n >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  if (n <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  return static_cast<std::int32_t>(n);
}

void CVTFloat::SetRaw(const void* data, std::size_t /*size*/) {
  if (data == nullptr) return;
  double copy;
  std::memcpy(&copy, data, sizeof copy);  // via a copy: `data` may be our own value
  value = copy;
}

int CVTFloat::FromText(const char* text) {
  return ReadNumber(text, value);
}

std::ostream& CVTFloat::ToText(std::ostream& out) const {
  // Going unsigned makes a negative number print as its two's complement pattern: -3e9 is clamped
  // to the minimum and shows as 80000000h in hex.
  const auto n = static_cast<std::uint32_t>(DisplayInteger(value));
  switch (format) {
    case kFormatBin:
      WriteBinary(out, n, 0);
      out << 'b';
      break;
    case kFormatOct:
      // The base flag sticks to the stream, so it is set back to decimal for whatever the caller
      // prints next.
      out << std::oct << n << 'o' << std::dec;
      break;
    case kFormatHex:
      out << std::nouppercase << std::hex << n << 'h' << std::dec;
      break;
    case kFormatHex0x:
      out << "0x" << std::nouppercase << std::hex << n << std::dec;
      break;
    default: {
      // "%g" with six significant digits, whatever flags or locale the stream has.
      std::ostringstream plain;
      plain.imbue(std::locale::classic());
      plain << value;
      out << plain.str();
      break;
    }
  }
  return out;
}

std::size_t CVTFloat::ToBytes(std::uint8_t* buffer, std::size_t capacity) const {
  if (buffer == nullptr || capacity < sizeof value) return 0;
  std::memcpy(buffer, &value, sizeof value);
  return sizeof value;
}

int CVTFloat::TypeId() const {
  return typeIdFloat;
}

std::size_t CVTFloat::RawSize() const {
  return sizeof value;
}

const void* CVTFloat::RawData() const {
  return &value;
}

int CVTFloat::Compare(const void* data, std::size_t /*size*/) const {
  if (data == nullptr) return 0;
  double other;
  // memcpy needs no alignment, but `data` must hold a full double because the size is not checked.
  std::memcpy(&other, data, sizeof other);
  if (value < other) return -1;
  if (value > other) return 1;
  return 0;  // equal, or one of them is not a number
}

bool CVTFloat::SetOption(const char* text) {
  return ReadFormat(text, format);
}
