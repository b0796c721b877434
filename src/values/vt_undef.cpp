/*
 * Represents the absence of a value: it has no state, ignores raw input and offers a null address
 * with size 0 as its content. Only its keyword and type id tell it apart.
 */
#include <cstring>

#include "values/vt_scalars.h"

void CVTUndef::SetRaw(const void* /*data*/, std::size_t /*size*/) {}

int CVTUndef::FromText(const char* text) {
  if (text == nullptr) return 0;
  // A prefix match, so "undefined" also gives 5.
  return std::strncmp(text, "undef", 5) == 0 ? 5 : 0;
}

std::ostream& CVTUndef::ToText(std::ostream& out) const {
  return out << "undef";
}

std::size_t CVTUndef::ToBytes(std::uint8_t* /*buffer*/, std::size_t /*capacity*/) const {
  return 0;
}

int CVTUndef::TypeId() const {
  return typeIdUndef;
}

std::size_t CVTUndef::RawSize() const {
  return 0;
}

const void* CVTUndef::RawData() const {
  return nullptr;
}

int CVTUndef::Compare(const void* data, std::size_t size) const {
  return data == nullptr && size == 0 ? 1 : 0;
}
