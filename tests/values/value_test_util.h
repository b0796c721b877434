#pragma once
// Small views of a value object for assertions.

#include <cstdint>
#include <sstream>
#include <string>

#include "values/vartype.h"

/// The raw content of `value` as a byte string.
inline std::string RawBytes(const CVartypeIntf& value) {
  const auto* data = static_cast<const char*>(value.RawData());
  return data != nullptr ? std::string(data, value.RawSize()) : std::string();
}

/// The text form of `value`.
inline std::string TextOf(const CVartypeIntf& value) {
  std::ostringstream out;
  value.ToText(out);
  return out.str();
}
