/*
 * Converts between plain characters in memory and a quoted, escaped text form. Raw input ends at
 * its terminator and no accepted escape yields a zero byte, so the stored text never contains one
 * and its size matches what a reader of RawData finds.
 */
#include "values/text_value.h"
#include "values/vt_scalars.h"

void CVTString::SetRaw(const void* data, std::size_t /*size*/) {
  text = values_detail::TextAt(data);
}

int CVTString::FromText(const char* source) {
  if (source == nullptr || source[0] != '\'') return 0;
  // Characters gather here first, so a bad escape or missing quote leaves the old text intact.
  std::string collected;
  const char* p = source + 1;
  while (*p != '\'') {
    if (*p == '\0') return 0;  // no closing quote
    char c = *p;
    if (c == '\\') {
      // An escaped quote is consumed here as a pair, so it does not end the loop.
      const int used = ReadEscape(p, c);
      if (used == 0) return 0;
      p += used;
    } else {
      ++p;
    }
    collected.push_back(c);
  }
  ++p;  // the closing quote
  text.swap(collected);
  return static_cast<int>(p - source);
}

std::ostream& CVTString::ToText(std::ostream& out) const {
  out << '\'';
  for (const char c : text) WriteEscaped(out, c);
  out << '\'';
  return out;
}

std::size_t CVTString::ToBytes(std::uint8_t* buffer, std::size_t capacity) const {
  return values_detail::CopyText(text, buffer, capacity);
}

int CVTString::TypeId() const {
  return typeIdString;
}

std::size_t CVTString::RawSize() const {
  return text.size();
}

const void* CVTString::RawData() const {
  return text.c_str();
}

int CVTString::Compare(const void* data, std::size_t /*size*/) const {
  return values_detail::CompareText(text, data);
}
