// The answer handlers' one formatting helper: a number as the editors show it.
#pragma once

#include <cstdio>
#include <string>

namespace dialogue_text {

/// `value` formatted by a printf format with one long conversion ("%3ld").
inline std::string Format(const char* format, long value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace dialogue_text
