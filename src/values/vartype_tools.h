#pragma once
// Text helpers shared by the vector, float and string value types: the number
// grammar of brace notation, escapes, binary digits, format keywords, byte edits.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

/// Display formats of the vector and float types, as set by the keywords
/// "bin", "oct", "dec", "hex", "hex0x", "str"/"chr".
enum VartypeFormat : int {
  kFormatBin = 0,
  kFormatOct = 1,
  kFormatDec = 2,
  kFormatHex = 3,
  kFormatHex0x = 4,
  kFormatStr = 5,
};

/// Stateless helpers; the value types that need them derive from this class.
class CVartypeTools {
public:
  /// Reads one number at the start of `text`: binary, octal or hexadecimal with
  /// the suffix b, o or h (e.g. 101b, 17o, 0dh, -1h), otherwise decimal (13, 1e2,
  /// .5). Returns the characters consumed; 0 = no number, `value` unchanged.
  static int ReadNumber(const char* text, double& value);

  /// Reads the escape at `text` (a backslash and one character): \r, \n, \t give
  /// CR, LF, tab; any other character but a digit stands for itself. Returns 2,
  /// or 0 when `text` holds no valid escape.
  static int ReadEscape(const char* text, char& out);

  /// Writes one character of a quoted text: CR, LF, tab and the quote escaped,
  /// other control bytes and bytes 0x80-0xFF as "\#", the rest as itself.
  static void WriteEscaped(std::ostream& out, char c);

  /// Writes `value` in binary, most significant bit first: with `digits` 1 to 32
  /// exactly that many low bits; with 0 all 32 bits without leading zeros (so 0
  /// writes nothing).
  static void WriteBinary(std::ostream& out, std::uint32_t value, int digits);

  /// Looks `text` up in the format keywords; true and `format` set when found.
  static bool ReadFormat(const char* text, int& format);

  /// Applies "append:<number>" or "insert:<position>,<number>" to `bytes`.
  /// Returns false (and changes nothing) for any other or malformed text.
  static bool EditBytes(const char* text, std::vector<std::uint8_t>& bytes);

  /// The low 8 bits of `value` truncated toward zero (-1 gives 0xFF, 256 gives
  /// 0x00, 1.9 gives 0x01), exact for every finite double; NaN and the
  /// infinities give 0.
  static std::uint8_t LowByte(double value);
};
