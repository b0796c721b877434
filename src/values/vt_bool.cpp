/*
 * Holds a truth value in a single byte and converts it to and from keywords and raw bytes. Raw
 * input is normalised on entry, and text input changes the byte only when a keyword matches, so a
 * failed parse keeps the old value.
 */
#include <cstring>

#include "values/vt_scalars.h"

void CVTBool::SetRaw(const void* data, std::size_t /*size*/) {
  if (data == nullptr) return;
  // Kept as 0 or 1 so the text form and the bytes agree.
  value = *static_cast<const std::uint8_t*>(data) != 0 ? 1 : 0;
}

int CVTBool::FromText(const char* text) {
  if (text == nullptr) return 0;
  // Only the prefix counts: "trueish" also returns 4 and leaves the rest to the caller. strncmp
  // stops at a terminator, so shorter text is not overrun.
  if (std::strncmp(text, "true", 4) == 0) {
    value = 1;
    return 4;
  }
  if (std::strncmp(text, "false", 5) == 0) {
    value = 0;
    return 5;
  }
  return 0;
}

std::ostream& CVTBool::ToText(std::ostream& out) const {
  return out << (value != 0 ? "true" : "false");
}

std::size_t CVTBool::ToBytes(std::uint8_t* buffer, std::size_t capacity) const {
  if (buffer == nullptr || capacity == 0) return 0;
  buffer[0] = value;
  return 1;
}

int CVTBool::TypeId() const {
  return typeIdBool;
}

std::size_t CVTBool::RawSize() const {
  return 1;
}

const void* CVTBool::RawData() const {
  return &value;
}

int CVTBool::Compare(const void* data, std::size_t /*size*/) const {
  if (data == nullptr) return 0;
  const std::uint8_t other = *static_cast<const std::uint8_t*>(data);
  if (value == 0 && other == 1) return -1;
  if (value != 0 && other == 0) return 1;
  return 0;
}
