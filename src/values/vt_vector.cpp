#include "values/vt_vector.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

namespace {

// Separators are the characters at most 0x20 taken as signed 8-bit numbers: the
// controls and the space, and also every byte from 0x80. The terminator is not
// one, or skipping would run off the end of the text.
bool IsSeparator(char c) {
  return c != '\0' && static_cast<signed char>(c) <= 0x20;
}

const char* SkipSeparators(const char* p) {
  while (IsSeparator(*p)) ++p;
  return p;
}

}  // namespace

void CVTVector::SetRaw(const void* data, std::size_t size) {
  if (data == nullptr) size = 0;
  const auto* first = static_cast<const std::uint8_t*>(data);
  // Through a copy: `data` may be this value's own bytes.
  std::vector<std::uint8_t> copy(first, first + size);
  bytes.swap(copy);
}

int CVTVector::FromText(const char* text) {
  bytes.clear();
  if (text == nullptr || text[0] != '{') return 0;
  const char* p = SkipSeparators(text + 1);
  while (*p != '\0' && *p != '}') {
    if (*p == '\'') {
      ++p;
      while (*p != '\'') {
        if (*p == '\0') return 0;  // no closing quote
        char c = *p;
        if (c == '\\') {
          const int used = ReadEscape(p, c);
          if (used == 0) return 0;
          p += used;
        } else {
          ++p;
        }
        bytes.push_back(static_cast<std::uint8_t>(c));
      }
      ++p;  // the closing quote
    } else {
      double number = 0;
      const int used = ReadNumber(p, number);
      // A failed number still leaves its zero byte behind, as callers that ignore
      // the result have always seen.
      bytes.push_back(used != 0 ? LowByte(number) : 0);
      if (used == 0) return 0;
      p += used;
    }
    p = SkipSeparators(p);
  }
  if (*p != '}') return 0;
  return static_cast<int>(p - text + 1);
}

std::ostream& CVTVector::ToText(std::ostream& out) const {
  out << "{ ";
  if (format == kFormatStr) {
    out << '\'';
    for (const std::uint8_t b : bytes) WriteEscaped(out, static_cast<char>(b));
    out << '\'';
  } else {
    out << std::nouppercase;
    bool first = true;
    for (const std::uint8_t b : bytes) {
      if (!first) out << ' ';
      first = false;
      const unsigned value = b;
      switch (format) {
        case kFormatBin:
          WriteBinary(out, value, 8);
          out << 'b';
          break;
        case kFormatOct:
          out << std::oct << std::setfill('0') << std::setw(3) << value << 'o';
          break;
        case kFormatDec:
          out << std::dec << std::setfill('0') << std::setw(3) << value;
          break;
        case kFormatHex0x:
          out << "0x" << std::hex << std::setfill('0') << std::setw(2) << value;
          break;
        case kFormatHex:
        default:
          out << std::hex << std::setfill('0') << std::setw(2) << value << 'h';
          break;
      }
    }
  }
  // The stream keeps the base and fill of the last byte.
  out << " }";
  return out;
}

std::size_t CVTVector::ToBytes(std::uint8_t* buffer, std::size_t capacity) const {
  if (buffer == nullptr) return 0;
  const std::size_t n = std::min(bytes.size(), capacity);
  if (n != 0) std::memcpy(buffer, bytes.data(), n);
  return n;
}

int CVTVector::TypeId() const {
  return typeIdVector;
}

std::size_t CVTVector::RawSize() const {
  return bytes.size();
}

const void* CVTVector::RawData() const {
  return bytes.data();
}

int CVTVector::Compare(const void* data, std::size_t size) const {
  const auto* text = static_cast<const unsigned char*>(data);
  if (text == nullptr) text = reinterpret_cast<const unsigned char*>("");
  const std::size_t m = std::min(size, bytes.size());
  // The text's length is found while comparing, so it is never read past its
  // terminator nor further than position m.
  for (std::size_t i = 0; i < m; ++i) {
    if (text[i] == 0) return 1;  // text shorter than m, equal so far
    if (bytes[i] != text[i]) return bytes[i] < text[i] ? -1 : 1;
  }
  return text[m] == 0 ? 0 : -1;
}

bool CVTVector::SetOption(const char* text) {
  if (ReadFormat(text, format)) return true;
  return EditBytes(text, bytes);
}
