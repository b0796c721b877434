/*
 * Walks UTF-8 text one Utf8Step at a time, so counts, offsets and decoded lists agree on character
 * boundaries.
 */
#include "controls/characters.h"

std::size_t CharacterCount(const std::string& text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += Utf8Step(text, pos)) ++count;
  return count;
}

std::size_t CharacterOffset(const std::string& text, std::size_t index) {
  std::size_t pos = 0;
  // For "é1", index 1 gives offset 2, since é takes two bytes.
  for (std::size_t i = 0; i < index && pos < text.size(); ++i) pos += Utf8Step(text, pos);
  return pos;
}

std::vector<char32_t> CharactersOf(const std::string& text) {
  std::vector<char32_t> out;
  // Bytes bound the character count from above.
  out.reserve(text.size());
  char32_t cp = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    pos += Utf8Step(text, pos, &cp);
    out.push_back(cp);
  }
  return out;
}
