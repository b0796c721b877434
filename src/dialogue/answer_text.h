// The dialogue's formatting helpers: a number as the editors show it, and a language
// text with its words filled in.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>

namespace dialogue_text {

/// `value` formatted by a printf format with one long conversion ("%3ld").
inline std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

/// The text of a language key with %1, %2 and %3 replaced by the given words.
inline std::string Fill(std::string text, std::initializer_list<std::string> words) {
  int n = 1;
  for (const std::string& word : words) {
    const std::string mark = "%" + std::to_string(n++);
    for (std::size_t at = text.find(mark); at != std::string::npos;
         at = text.find(mark, at + word.size())) {
      text.replace(at, mark.size(), word);
    }
  }
  return text;
}

}  // namespace dialogue_text
