#pragma once
// One value of the expression stack and the stack itself.

#include <cstdint>
#include <string>
#include <vector>

/// A value on the expression stack: a signed 32-bit integer, a text, or a name
/// (an identifier that is not a function; rcl and sto use it as a variable name,
/// everything else treats it as a text).
struct mini_vartype_t {
  /// Values of `kind`.
  static constexpr std::uint32_t kInteger = 0;
  static constexpr std::uint32_t kText = 1;
  static constexpr std::uint32_t kName = 2;

  /// 0 integer, 1 text, 2 name.
  std::uint32_t kind = kInteger;
  /// The value when kind is kInteger.
  std::int32_t integer = 0;
  /// The characters when kind is kText or kName (may hold any byte).
  std::string text;

  static mini_vartype_t Integer(std::int32_t value);
  static mini_vartype_t Text(std::string value);
  static mini_vartype_t Name(std::string value);

  /// True for texts and names: a name is a text everywhere except where a
  /// variable name is asked for.
  bool IsTextual() const { return kind == kText || kind == kName; }

  /// The value as it appears in an expanded text: an integer in signed decimal,
  /// a text or a name as its own characters.
  std::string ToText() const;
};

/// The processor's value stack; the top is back().
using var_proc_stack_t = std::vector<mini_vartype_t>;
