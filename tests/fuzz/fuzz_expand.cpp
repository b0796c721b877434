// Fuzzes "$" expansion: ExpandAll on random text with a few variables set, and
// ExpandAt at a position taken from the input.
//
// Input: two bytes of position (little-endian), then the text. The text may hold
// any byte, zero included.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "varproc/var_processor.h"

namespace {

void Check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

const char* const kNames[] = {"x", "empty", "long", "dollar", "bin", "v"};

void SetVariables(var_processor_t& processor) {
  processor.SetVariable("x", "Hello");
  processor.SetVariable("empty", "");
  processor.SetVariable("long", std::string(300, 'L') + "${x}$$");
  processor.SetVariable("dollar", "$x${x:1}$$${( x rcl )}");
  processor.SetVariable("bin", std::string("\0\xff'\\)}", 6));
}

/// ExpandAll written out as ExpandAt at each "$", resuming after the inserted
/// text: the result must match the real one exactly.
int ExpandAllByExpandAt(var_processor_t& processor, std::string& text) {
  int count = 0;
  std::size_t pos = text.find('$');
  while (pos != std::string::npos) {
    const int inserted = processor.ExpandAt(text, static_cast<long>(pos));
    if (inserted >= 0) {
      ++count;
      pos += static_cast<std::size_t>(inserted);
    } else {
      ++pos;
    }
    pos = text.find('$', pos);
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) {
    return 0;
  }
  const long position = static_cast<long>(data[0] | (data[1] << 8)) - 2;  // -2 .. 65533
  const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);

  // ExpandAll against the step-by-step algorithm, on twin processors.
  var_processor_t processor;
  var_processor_t twin;
  SetVariables(processor);
  SetVariables(twin);
  std::string text = input;
  const int count = processor.ExpandAll(text);
  std::string stepwise = input;
  const int stepwiseCount = ExpandAllByExpandAt(twin, stepwise);
  Check(count == stepwiseCount);
  Check(text == stepwise);
  Check(count >= 0);
  if (count == 0) {
    Check(text == input);
  }
  std::size_t dollars = 0;
  for (char c : input) {
    dollars += c == '$' ? 1 : 0;
  }
  Check(static_cast<std::size_t>(count) <= dollars);
  for (const char* name : kNames) {
    std::string a = "unset";
    std::string b = "unset";
    Check(processor.GetVariable(a, name) == twin.GetVariable(b, name));
    Check(a == b);
  }

  // ExpandAt at one position: either nothing changes, or the text before the
  // position stays, the inserted text follows, and then an unchanged tail of
  // the original that is shorter than what followed the "$".
  var_processor_t single;
  SetVariables(single);
  std::string at = input;
  const int inserted = single.ExpandAt(at, position);
  if (inserted < 0) {
    Check(inserted == -1);
    Check(at == input);
  } else {
    const auto pos = static_cast<std::size_t>(position);
    Check(position >= 0 && pos < input.size() && input[pos] == '$');
    const auto length = static_cast<std::size_t>(inserted);
    Check(at.size() >= pos + length);
    Check(at.compare(0, pos, input, 0, pos) == 0);
    const std::size_t tail = at.size() - pos - length;
    Check(tail + 2 <= input.size() - pos);  // a reference spans at least two characters
    Check(at.compare(pos + length, tail, input, input.size() - tail, tail) == 0);
  }
  return 0;
}
