#pragma once
// Text that came from outside (a handset's answers and firmware text) on its way to a
// terminal, a log file or a CSV report: control characters are shown as escapes, so
// that no byte from a handset can move the cursor, recolour a terminal, forge a line
// of a log or split a report's row.

#include <string>
#include <string_view>

/// What stays as it is at the end of the text.
enum class TEscapeEnd {
  None,      ///< every control character is escaped, line ends too
  LineEnds,  ///< the run of CR and LF that ends the text stays (a trace line's end)
};

/// The text with every control character written as "\xNN" (two lower-case hex
/// digits): the C0 controls (0x00 to 0x1F), DEL (0x7F), the C1 controls (U+0080 to
/// U+009F, each of their two UTF-8 bytes) and every byte that is not part of a
/// well-formed UTF-8 sequence. A backslash is written "\\", so an escape is never
/// taken for text the handset sent. Other characters, UTF-8 included, stay.
std::string EscapeControls(std::string_view text, TEscapeEnd end = TEscapeEnd::None);

/// A field of a CSV report: control characters escaped (a handset's text never splits a
/// row), a text a spreadsheet would take as a formula (beginning with "=", "+", "-" or
/// "@") led by "'" so that it stays text, then quoted when it holds a comma, a quote or
/// a line end (the quote doubled).
std::string CsvField(std::string_view raw);
