#pragma once
// The value types besides "vector": "float", "string", "identifier", "bool" and
// "undef" (the content of an empty handle).

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "values/vartype.h"
#include "values/vartype_tools.h"

/// A 64-bit double with a display format (decimal by default).
class CVTFloat : public CVartypeIntf, public CVartypeTools {
public:
  CVTFloat() = default;

  /// Copies the 8 bytes of a double from `data` (`size` is not used).
  void SetRaw(const void* data, std::size_t size) override;
  /// A number as `ReadNumber` reads it; 0 leaves the value unchanged.
  int FromText(const char* text) override;
  /// Formats bin, oct, hex and hex0x show the value rounded half up to a 32-bit
  /// integer (clamped to its range; NaN shows as 0); dec and str show the double
  /// as printf's "%g" does.
  std::ostream& ToText(std::ostream& out) const override;
  /// The 8 bytes of the double in memory order; nothing when `capacity` < 8.
  std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const override;
  int TypeId() const override;
  std::size_t RawSize() const override;
  const void* RawData() const override;
  /// -1, 0 or +1 against the double at `data`; 0 when either is not a number.
  int Compare(const void* data, std::size_t size) const override;
  /// Accepts the format keywords only.
  bool SetOption(const char* text) override;

  int Format() const { return format; }

  /// The number the integer formats show: `value` + 0.5 truncated toward zero,
  /// clamped to the signed 32-bit range, NaN giving 0.
  static std::int32_t DisplayInteger(double value);

private:
  double value = 0.0;
  int format = kFormatDec;
};

/// A character string, written as a quoted text with backslash escapes.
class CVTString : public CVartypeIntf, public CVartypeTools {
public:
  CVTString() = default;

  /// The value becomes the zero-terminated text at `data` (`size` is not used).
  void SetRaw(const void* data, std::size_t size) override;
  /// A quoted text; returns the characters consumed including both quotes, or 0
  /// (value unchanged) without an opening or closing quote or on a bad escape.
  int FromText(const char* text) override;
  std::ostream& ToText(std::ostream& out) const override;
  /// Copies min(length, capacity) characters and a terminating zero when there is
  /// room for it within `capacity`; returns the characters copied.
  std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const override;
  int TypeId() const override;
  std::size_t RawSize() const override;
  const void* RawData() const override;
  /// String comparison with the zero-terminated text at `data` (`size` not used).
  int Compare(const void* data, std::size_t size) const override;

private:
  std::string text;
};

/// A name: letters, digits and "_", not starting with a digit; written bare.
class CVTIdentifier : public CVartypeIntf {
public:
  CVTIdentifier() = default;

  void SetRaw(const void* data, std::size_t size) override;
  /// The longest run of 0-9 a-z A-Z _ at the start of `text`; 0 when it is empty
  /// or starts with a digit.
  int FromText(const char* text) override;
  std::ostream& ToText(std::ostream& out) const override;
  std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const override;
  int TypeId() const override;
  std::size_t RawSize() const override;
  const void* RawData() const override;
  int Compare(const void* data, std::size_t size) const override;

private:
  std::string text;
};

/// true or false, held as one byte 0 or 1.
class CVTBool : public CVartypeIntf {
public:
  CVTBool() = default;

  /// Copies one byte from `data`; any non-zero byte is true.
  void SetRaw(const void* data, std::size_t size) override;
  /// "true" (4) or "false" (5) at the start of `text`, case-sensitive.
  int FromText(const char* text) override;
  std::ostream& ToText(std::ostream& out) const override;
  std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const override;
  int TypeId() const override;
  std::size_t RawSize() const override;
  const void* RawData() const override;
  /// -1 for false against a byte 1, +1 for true against a byte 0, else 0.
  int Compare(const void* data, std::size_t size) const override;

private:
  std::uint8_t value = 0;
};

/// No value at all: what an empty `CVartype` holds.
class CVTUndef : public CVartypeIntf {
public:
  CVTUndef() = default;

  void SetRaw(const void* data, std::size_t size) override;
  /// "undef" at the start of `text` gives 5.
  int FromText(const char* text) override;
  std::ostream& ToText(std::ostream& out) const override;
  std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const override;
  int TypeId() const override;
  std::size_t RawSize() const override;
  const void* RawData() const override;
  /// 1 for no content (null and size 0), else 0.
  int Compare(const void* data, std::size_t size) const override;
};
