#include "values/text_value.h"

#include <cstring>

namespace values_detail {

std::string TextAt(const void* data) {
  return data != nullptr ? std::string(static_cast<const char*>(data)) : std::string();
}

std::size_t CopyText(const std::string& text, std::uint8_t* buffer, std::size_t capacity) {
  if (buffer == nullptr) return 0;
  const std::size_t n = text.size() < capacity ? text.size() : capacity;
  if (n != 0) std::memcpy(buffer, text.data(), n);
  // Never past the capacity: a caller that sized the buffer by it would be overrun.
  if (n < capacity) buffer[n] = 0;
  return n;
}

int CompareText(const std::string& text, const void* data) {
  const auto* other = static_cast<const unsigned char*>(data);
  if (other == nullptr) other = reinterpret_cast<const unsigned char*>("");
  // The other text is read only up to its terminator or one past our length.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto mine = static_cast<unsigned char>(text[i]);
    if (other[i] == 0) return 1;
    if (mine != other[i]) return mine < other[i] ? -1 : 1;
  }
  return other[text.size()] == 0 ? 0 : -1;
}

}  // namespace values_detail
