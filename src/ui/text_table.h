// The text table of the language catalogue: one text per fixed key (window title,
// menu captions, status messages, feature-pack names). All texts start empty; a
// language load overwrites only the keys its language provides.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

class TTextTable {
public:
  static constexpr std::size_t kKeyCount = 82;
  /// Every key the language load reads, in a fixed order.
  static const std::array<std::string_view, kKeyCount>& Keys();
  /// Whether key is one of Keys() (exact spelling).
  static bool IsKey(std::string_view key);

  /// The text of a key; "" for a key that is not in the table.
  const std::string& Text(std::string_view key) const;
  /// Sets the text of a key; ignored for a key that is not in the table.
  void SetText(std::string_view key, std::string text);

private:
  static int IndexOf(std::string_view key);
  std::array<std::string, kKeyCount> texts_{};
};
