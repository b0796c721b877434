#pragma once
// The abstract value object every typed value implements.

#include <cstddef>
#include <cstdint>
#include <ostream>

/// One typed value (float, string, identifier, vector, bool, undef). Every
/// operation reports through its result; none throws.
class CVartypeIntf {
public:
  /// Deleting through the interface frees the whole value object.
  virtual ~CVartypeIntf();

  /// Replaces the value with raw content; how `size` is used depends on the type.
  virtual void SetRaw(const void* data, std::size_t size) = 0;

  /// Parses the type's text form at the start of the zero-terminated `text`.
  /// Returns the number of characters consumed, 0 when the text is not accepted.
  virtual int FromText(const char* text) = 0;

  /// Writes the type's text form.
  virtual std::ostream& ToText(std::ostream& out) const = 0;

  /// Copies the value's bytes into `buffer`, at most `capacity`; returns the count written.
  virtual std::size_t ToBytes(std::uint8_t* buffer, std::size_t capacity) const = 0;

  /// The registered id of the object's type.
  virtual int TypeId() const = 0;

  /// Size in bytes of the raw content.
  virtual std::size_t RawSize() const = 0;

  /// Address of the raw content; valid until the value changes.
  virtual const void* RawData() const = 0;

  /// Negative, zero or positive when the value is less than, equal to or greater
  /// than the raw content given.
  virtual int Compare(const void* data, std::size_t size) const = 0;

  /// Applies a display-format keyword or an edit command. Accepts nothing here.
  virtual bool SetOption(const char* text);
};
