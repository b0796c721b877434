// Positions in a Qt string count UTF-16 units; the components count characters (code
// points). These convert between the two for one text.
#pragma once

#include <QString>

/// The character index of the UTF-16 position pos in text (clamped to the text).
int CodePointIndex(const QString& text, int pos);
/// The UTF-16 position of character index index in text (clamped to the text).
int Utf16Index(const QString& text, int index);
