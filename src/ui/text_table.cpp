/*
 * Finds texts by position: IndexOf searches Keys() for the key, and Text and SetText use the
 * resulting index in texts_, so a key's text sits at the key's own place in the list.
 */
#include "ui/text_table.h"

#include "ui/text_keys.h"

const std::array<std::string_view, TTextTable::kKeyCount>& TTextTable::Keys() {
#define KAVO_TEXT_KEY_ENTRY(Key) text_key::Key,
  static const std::array<std::string_view, kKeyCount> keys = {KAVO_TEXT_KEYS(KAVO_TEXT_KEY_ENTRY)};
#undef KAVO_TEXT_KEY_ENTRY
  return keys;
}

int TTextTable::IndexOf(std::string_view key) {
  if (key.empty()) return -1;
  const auto& keys = Keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == key) return static_cast<int>(i);
  }
  return -1;
}

bool TTextTable::IsKey(std::string_view key) { return IndexOf(key) >= 0; }

const std::string& TTextTable::Text(std::string_view key) const {
  // Static because Text returns a reference, which must outlive the call for an unknown key too.
  static const std::string empty;
  const int i = IndexOf(key);
  return i < 0 ? empty : texts_[static_cast<std::size_t>(i)];
}

void TTextTable::SetText(std::string_view key, std::string text) {
  const int i = IndexOf(key);
  if (i >= 0) texts_[static_cast<std::size_t>(i)] = std::move(text);
}
