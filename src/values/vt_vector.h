#pragma once
// The "vector" value type: a byte string written in brace notation, the form in
// which every command to the handset is given, e.g. {'c 67 2c'0dh 0ah}.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "values/vartype.h"
#include "values/vartype_tools.h"

/// A byte string (zero bytes included) with a display format for `ToText`.
class CVTVector : public CVartypeIntf, public CVartypeTools {
public:
  CVTVector() = default;
  ~CVTVector() override = default;

  /// The value becomes exactly `size` bytes from `data`.
  void SetRaw(const void* data, std::size_t size) override;

  /// Reads brace notation: "{", items, "}". An item is a quoted text (with
  /// backslash escapes) giving one byte per character, or a number giving its
  /// low 8 bits. Returns the characters up to and including "}", or 0 when the
  /// text is rejected, leaving the bytes read up to the failure in the value.
  int FromText(const char* text) override;

  /// Writes brace notation in the current display format.
  std::ostream& ToText(std::ostream& out) const override;

  /// Copies at most `capacity` bytes, without a terminator; longer values are cut.
  std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const override;

  int TypeId() const override;
  std::size_t RawSize() const override;
  const void* RawData() const override;

  /// Compares the first min(size, length) bytes of the value with the
  /// zero-terminated text at `data`, as unsigned bytes; reads the text no further
  /// than its terminator or one byte past the compared length.
  int Compare(const void* data, std::size_t size) const override;

  /// A format keyword ("bin", "oct", "dec", "hex", "hex0x", "str", "chr") sets the
  /// display format; otherwise the text is tried as "append:" or "insert:" edit.
  bool SetOption(const char* text) override;

  /// The display format, 0 to 5 (see `VartypeFormat`); 3 (hexadecimal) by default.
  int Format() const { return format; }

private:
  std::vector<std::uint8_t> bytes;
  int format = kFormatHex;
};
