/*
 * Keeps a bare name as a string. Only FromText applies the name rules; raw input is taken up to
 * its terminator, and copying and comparison go through the byte helpers shared with the string
 * type.
 */
#include "values/text_value.h"
#include "values/vt_scalars.h"

namespace {

// The terminator fails this test, which is what ends the scan in FromText.
bool IsNameChar(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

void CVTIdentifier::SetRaw(const void* data, std::size_t /*size*/) {
  text = values_detail::TextAt(data);
}

int CVTIdentifier::FromText(const char* source) {
  if (source == nullptr || (source[0] >= '0' && source[0] <= '9')) return 0;
  std::size_t length = 0;
  while (IsNameChar(source[length])) ++length;
  if (length == 0) return 0;
  // "ab1-c" stores "ab1" and returns 3; the caller goes on from the "-".
  text.assign(source, length);
  return static_cast<int>(length);
}

std::ostream& CVTIdentifier::ToText(std::ostream& out) const {
  return out << text;
}

std::size_t CVTIdentifier::ToBytes(std::uint8_t* buffer, std::size_t capacity) const {
  return values_detail::CopyText(text, buffer, capacity);
}

int CVTIdentifier::TypeId() const {
  return typeIdIdentifier;
}

std::size_t CVTIdentifier::RawSize() const {
  return text.size();
}

const void* CVTIdentifier::RawData() const {
  return text.c_str();
}

int CVTIdentifier::Compare(const void* data, std::size_t /*size*/) const {
  return values_detail::CompareText(text, data);
}
