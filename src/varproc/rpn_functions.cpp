/*
 * Implements the words an expression can call, which take their operands from the end of the
 * shared stack vector. Apart from nop, a word first checks the stack depth and the operand kinds
 * and returns false on a mismatch; on success it overwrites, exchanges or pops the operands in
 * place. The conversions rely on static functions that depend only on their arguments, while rcl
 * and sto reach the variables through the processor, so a text stored early in an expression can
 * be recalled later in it.
 */
#include "varproc/rpn_functions.h"

#include <limits>
#include <utility>

#include "varproc/var_processor.h"

namespace {

bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// The value of a digit or letter in radixes up to 36, or 99 for anything else.
int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  // 99 exceeds the largest radix, so the single test `digit < radix` stops the scan at a foreign
  // character and also at the end of the text, where ByteAt gives 0.
  return 99;
}

unsigned char ByteAt(const std::string& text, std::size_t pos) {
  return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

}  // namespace

// --- nop ---------------------------------------------------------------------

var_proc_rpn_func_t::~var_proc_rpn_func_t() = default;

const char* var_proc_rpn_func_t::Name() const { return "nop"; }

bool var_proc_rpn_func_t::Execute(var_proc_stack_t&, var_processor_t&) { return true; }

// --- text to integer -----------------------------------------------------------

rpn_convert_numstr_to_int::rpn_convert_numstr_to_int(std::int32_t radix, const char* name)
    : radix(radix), name(name) {}

const char* rpn_convert_numstr_to_int::Name() const { return name; }

std::int32_t rpn_convert_numstr_to_int::ParseClamped(const std::string& text, std::int32_t radix) {
  if (radix < 2 || radix > 36) {
    return 0;
  }
  std::size_t pos = 0;
  while (IsBlank(ByteAt(text, pos))) {
    ++pos;
  }
  bool negative = false;
  if (ByteAt(text, pos) == '+' || ByteAt(text, pos) == '-') {
    negative = ByteAt(text, pos) == '-';
    ++pos;
  }
  // "0x" is a prefix only when a hexadecimal digit follows; otherwise the "0"
  // is the number and the "x" ends it, which gives the same value.
  if (radix == 16 && ByteAt(text, pos) == '0' &&
      (ByteAt(text, pos + 1) == 'x' || ByteAt(text, pos + 1) == 'X') &&
      DigitValue(ByteAt(text, pos + 2)) < 16) {
    pos += 2;
  }
  // The magnitude saturates just above the 32-bit range; every larger value
  // clamps the same way, so long digit strings cannot overflow anything.
  constexpr std::uint64_t kSaturated = std::uint64_t{1} << 32;
  std::uint64_t magnitude = 0;
  for (int digit = DigitValue(ByteAt(text, pos)); digit < radix;
       digit = DigitValue(ByteAt(text, ++pos))) {
    // With radix 16, "fF" gives 15, then 15 * 16 + 15 = 255. Starting from the cap of 2^32, a step
    // reaches at most 36 * 2^32 + 35, which fits 64 bits.
    magnitude = magnitude * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (magnitude > kSaturated) {
      magnitude = kSaturated;
    }
  }
  constexpr std::uint64_t kMaxPositive = std::numeric_limits<std::int32_t>::max();
  if (negative) {
    // The negative side reaches one further than the positive: "-2147483648" is exact, while
    // "2147483648" clamps to 2147483647.
    if (magnitude > kMaxPositive + 1) {
      return std::numeric_limits<std::int32_t>::min();
    }
    // Negated in 64 bits because a magnitude of 2147483648 has no positive 32-bit counterpart.
    return static_cast<std::int32_t>(-static_cast<std::int64_t>(magnitude));
  }
  if (magnitude > kMaxPositive) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(magnitude);
}

bool rpn_convert_numstr_to_int::Execute(var_proc_stack_t& stack, var_processor_t&) {
  if (stack.empty() || !stack.back().IsTextual()) {
    return false;
  }
  const std::int32_t value = ParseClamped(stack.back().text, radix);
  stack.back() = mini_vartype_t::Integer(value);
  return true;
}

// --- integer to text -----------------------------------------------------------

rpn_convert_int_to_numstr::rpn_convert_int_to_numstr(std::int32_t radix, const char* name)
    : radix(radix), name(name) {}

const char* rpn_convert_int_to_numstr::Name() const { return name; }

std::string rpn_convert_int_to_numstr::Format(std::int32_t value, std::int32_t radix) {
  if (radix == 10) {
    return std::to_string(value);
  }
  if (radix < 2 || radix > 36) {
    return std::string();
  }
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  // The unsigned pattern makes -1 come out as "ffffffff" in radix 16, whereas the radix 10 branch
  // above gives "-1".
  auto pattern = static_cast<std::uint32_t>(value);
  const auto base = static_cast<std::uint32_t>(radix);
  char buffer[33];  // 32 binary digits at most
  std::size_t length = 0;
  // The body runs before the test so that 0 yields "0" rather than an empty text.
  do {
    // Digits emerge lowest first and fill the buffer from its end: 26 in radix 16 puts 'a' in the
    // last place and '1' before it, giving "1a".
    buffer[sizeof buffer - 1 - length] = kDigits[pattern % base];
    ++length;
    pattern /= base;
  } while (pattern != 0);
  return std::string(buffer + sizeof buffer - length, length);
}

bool rpn_convert_int_to_numstr::Execute(var_proc_stack_t& stack, var_processor_t&) {
  if (stack.empty() || stack.back().kind != mini_vartype_t::kInteger) {
    return false;
  }
  stack.back() = mini_vartype_t::Text(Format(stack.back().integer, radix));
  return true;
}

// --- stack and variables ---------------------------------------------------------

const char* rpn_swap::Name() const { return "swap"; }

bool rpn_swap::Execute(var_proc_stack_t& stack, var_processor_t&) {
  if (stack.size() < 2) {
    return false;
  }
  std::swap(stack[stack.size() - 1], stack[stack.size() - 2]);
  return true;
}

const char* rpn_cat::Name() const { return "cat"; }

bool rpn_cat::Execute(var_proc_stack_t& stack, var_processor_t&) {
  if (stack.size() < 2 || !stack.back().IsTextual()) {
    return false;
  }
  if (!stack[stack.size() - 2].IsTextual()) {
    stack.pop_back();  // the top is consumed before the second is looked at
    return false;
  }
  const std::string& second = stack[stack.size() - 2].text;
  const std::string& top = stack.back().text;
  // The first test keeps the subtraction from wrapping below zero. Lengths 65000 and 536 just fit;
  // 65000 and 537 fail with both operands still on the stack.
  if (second.size() > kMaxLength || top.size() > kMaxLength - second.size()) {
    return false;
  }
  // Joined in a separate string because `second` and `top` refer into the stack and must stay
  // valid until both are copied.
  std::string joined;
  joined.reserve(second.size() + top.size());
  joined.append(second).append(top);
  stack.pop_back();
  stack.back() = mini_vartype_t::Text(std::move(joined));
  return true;
}

const char* rpn_rcl::Name() const { return "rcl"; }

bool rpn_rcl::Execute(var_proc_stack_t& stack, var_processor_t& processor) {
  if (stack.empty() || stack.back().kind != mini_vartype_t::kName) {
    return false;
  }
  std::string value;
  if (!processor.GetVariable(value, stack.back().text.c_str())) {
    // An unknown name does not fail the expression; this text goes on as an ordinary operand.
    value = "#unknown";
  }
  stack.back() = mini_vartype_t::Text(std::move(value));
  return true;
}

const char* rpn_sto::Name() const { return "sto"; }

bool rpn_sto::Execute(var_proc_stack_t& stack, var_processor_t& processor) {
  if (stack.size() < 2 || stack.back().kind != mini_vartype_t::kName) {
    return false;
  }
  // Taken out before the pop, which destroys the element holding it.
  const std::string name = std::move(stack.back().text);
  stack.pop_back();  // the name is consumed before the value is looked at
  if (!stack.back().IsTextual()) {
    return false;
  }
  processor.SetVariable(name.c_str(), stack.back().text);
  // Nothing is pushed in return, so an expression consisting only of a store leaves the stack
  // empty and expands to "#empty".
  stack.pop_back();
  return true;
}
