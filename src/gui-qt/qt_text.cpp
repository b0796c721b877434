#include "gui-qt/qt_text.h"

int CodePointIndex(const QString& text, int pos) {
  if (pos <= 0) return 0;
  const int end = pos < text.size() ? pos : static_cast<int>(text.size());
  int count = 0;
  for (int i = 0; i < end; ++i) {
    // The low half of a pair belongs to the character its high half began.
    if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate())) ++count;
  }
  return count;
}

int Utf16Index(const QString& text, int index) {
  if (index <= 0) return 0;
  int count = 0;
  int i = 0;
  while (i < text.size() && count < index) {
    i += (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    ++count;
  }
  return i;
}
