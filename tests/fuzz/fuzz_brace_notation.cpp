// Fuzzes the text parsers of all six value types with arbitrary input, and
// checks the round trips that must hold for vectors, strings and identifiers.
// Any crash, sanitizer report or broken round trip is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "values/vartype.h"
#include "values/vt_scalars.h"
#include "values/vt_vector.h"

namespace {

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

std::string RawBytes(const CVartypeIntf& value) {
  const auto* data = static_cast<const char*>(value.RawData());
  return data != nullptr ? std::string(data, value.RawSize()) : std::string();
}

std::string TextOf(const CVartypeIntf& value) {
  std::ostringstream out;
  value.ToText(out);
  return out.str();
}

// Exercises the output slots on a value just parsed. Compare gets content of the
// kind each type compares against: zero-terminated text for the text types, a
// double for float, one byte for bool.
void ExerciseSlots(CVartypeIntf& value, const char* text, std::size_t length) {
  (void)TextOf(value);
  std::uint8_t buffer[64];
  const std::size_t written = value.ToBytes(buffer, sizeof buffer);
  Check(written <= sizeof buffer);
  const int id = value.TypeId();
  if (id == typeIdFloat) {
    double number = static_cast<double>(length);
    (void)value.Compare(&number, sizeof number);
  } else if (id == typeIdBool) {
    const auto byte = static_cast<std::uint8_t>(text[0]);
    (void)value.Compare(&byte, 1);
  } else {
    (void)value.Compare(text, length);
    (void)value.Compare(text, 0);
    (void)value.Compare(text, length + 100);
  }
}

// The bytes a vector written in format "str" reads back as, when it holds no
// backslash: bytes shown as "\#" come back as "#".
std::string StrFormatReadBack(const std::string& bytes) {
  std::string expected;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    const bool shown = b == '\r' || b == '\n' || b == '\t' || (b >= 0x20 && b < 0x80);
    expected.push_back(shown ? c : '#');
  }
  return expected;
}

void CheckVectorRoundTrips(const CVTVector& parsed) {
  const std::string bytes = RawBytes(parsed);
  static const char* const kExact[] = {"bin", "oct", "dec", "hex"};
  for (const char* option : kExact) {
    CVTVector out;
    out.SetRaw(bytes.data(), bytes.size());
    Check(out.SetOption(option));
    const std::string text = TextOf(out);
    CVTVector in;
    Check(in.FromText(text.c_str()) == static_cast<int>(text.size()));
    Check(RawBytes(in) == bytes);
  }
  {
    CVTVector out;
    out.SetRaw(bytes.data(), bytes.size());
    Check(out.SetOption("str"));
    const std::string text = TextOf(out);
    CVTVector in;
    const int consumed = in.FromText(text.c_str());
    if (bytes.find('\\') == std::string::npos) {
      Check(consumed == static_cast<int>(text.size()));
      Check(RawBytes(in) == StrFormatReadBack(bytes));
    }
  }
  {
    CVTVector out;
    out.SetRaw(bytes.data(), bytes.size());
    Check(out.SetOption("hex0x"));
    const std::string text = TextOf(out);
    CVTVector in;
    Check(in.FromText(text.c_str()) == (bytes.empty() ? static_cast<int>(text.size()) : 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = (RegisterValueTypes(), true);
  (void)registered;

  // The parsers take zero-terminated text; a zero inside the input simply ends it.
  std::unique_ptr<char[]> owned(new char[size + 1]);
  if (size != 0) std::memcpy(owned.get(), data, size);
  owned[size] = '\0';
  const char* text = owned.get();
  const std::size_t length = std::strlen(text);

  const int ids[] = {typeIdFloat, typeIdString, typeIdIdentifier, typeIdVector, typeIdBool, typeIdUndef};
  for (const int id : ids) {
    CVartype handle;
    handle.EnsureType(id);
    CVartypeIntf* value = handle.Value();
    Check(value != nullptr && value->TypeId() == id);
    const int consumed = value->FromText(text);
    Check(consumed >= 0 && static_cast<std::size_t>(consumed) <= length);
    ExerciseSlots(*value, text, length);

    CVartype copy;
    copy.Assign(handle);
    Check(copy.Value()->TypeId() == id);
    Check(RawBytes(*copy.Value()) == RawBytes(*value));

    if (consumed == 0) continue;
    if (id == typeIdVector) {
      Check(text[consumed - 1] == '}');
      CheckVectorRoundTrips(*static_cast<CVTVector*>(value));
    } else if (id == typeIdString) {
      const std::string bytes = RawBytes(*value);
      if (bytes.find('\\') == std::string::npos) {
        CVTString in;
        const std::string written = TextOf(*value);
        Check(in.FromText(written.c_str()) == static_cast<int>(written.size()));
        Check(RawBytes(in) == StrFormatReadBack(bytes));
      }
    } else if (id == typeIdIdentifier) {
      CVTIdentifier in;
      const std::string written = TextOf(*value);
      Check(in.FromText(written.c_str()) == static_cast<int>(written.size()));
      Check(RawBytes(in) == RawBytes(*value));
    } else if (id == typeIdFloat) {
      // The hexadecimal form reads back as the shown 32-bit integer.
      double number = 0;
      (void)CVartypeTools::ReadNumber(text, number);
      CVTFloat out;
      out.SetRaw(&number, sizeof number);
      Check(out.SetOption("hex"));
      const std::string written = TextOf(out);
      double back = -1;
      Check(CVartypeTools::ReadNumber(written.c_str(), back) == static_cast<int>(written.size()));
      Check(back == static_cast<double>(static_cast<std::uint32_t>(CVTFloat::DisplayInteger(number))));
    }
  }

  // The edit commands take outside text too.
  CVTVector edited;
  edited.SetRaw("abc", 3);
  const std::size_t before = edited.RawSize();
  if (!edited.SetOption(text)) Check(edited.RawSize() == before);
  CVTFloat number;
  (void)number.SetOption(text);
  return 0;
}
