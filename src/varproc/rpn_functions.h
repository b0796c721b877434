#pragma once
// The built-in functions of the postfix expression language. Each works on the
// processor's value stack; a function that returns false makes the whole
// expression fail, and the stack stays as the function left it.

#include <cstddef>
#include <cstdint>
#include <string>

#include "varproc/mini_vartype.h"

class var_processor_t;

/// A function callable by name in an expression. The base class is itself the
/// function "nop", which does nothing.
class var_proc_rpn_func_t {
public:
  var_proc_rpn_func_t() = default;
  var_proc_rpn_func_t(const var_proc_rpn_func_t&) = delete;
  var_proc_rpn_func_t& operator=(const var_proc_rpn_func_t&) = delete;
  virtual ~var_proc_rpn_func_t();

  /// The name as written in expressions (exact, case-sensitive match).
  virtual const char* Name() const;

  /// Runs the function on `stack`; `processor` gives access to the variables.
  /// Returns true on success.
  virtual bool Execute(var_proc_stack_t& stack, var_processor_t& processor);
};

/// "hexstr2num", "decstr2num", "octstr2num", "binstr2num": replaces the text on
/// top with the integer it spells in `radix` (leading white space, sign, for
/// radix 16 an optional 0x; no digits give 0; clamped to the signed 32-bit range).
class rpn_convert_numstr_to_int : public var_proc_rpn_func_t {
public:
  rpn_convert_numstr_to_int(std::int32_t radix, const char* name);
  const char* Name() const override;
  bool Execute(var_proc_stack_t& stack, var_processor_t& processor) override;

  /// Reads a number the way the conversion does; exposed for tests.
  static std::int32_t ParseClamped(const std::string& text, std::int32_t radix);

private:
  std::int32_t radix;
  const char* const name;
};

/// "num2hexstr", "num2decstr", "num2octstr", "num2binstr": replaces the integer on
/// top with its digits in `radix` as text (radix 10 signed; 16, 8 and 2 show the
/// 32-bit pattern unsigned; lower-case letters, no prefix, no leading zeros).
class rpn_convert_int_to_numstr : public var_proc_rpn_func_t {
public:
  rpn_convert_int_to_numstr(std::int32_t radix, const char* name);
  const char* Name() const override;
  bool Execute(var_proc_stack_t& stack, var_processor_t& processor) override;

  /// Formats a number the way the conversion does; exposed for tests.
  static std::string Format(std::int32_t value, std::int32_t radix);

private:
  std::int32_t radix;
  const char* const name;
};

/// "swap": exchanges the two top values, of any kind.
class rpn_swap : public var_proc_rpn_func_t {
public:
  const char* Name() const override;
  bool Execute(var_proc_stack_t& stack, var_processor_t& processor) override;
};

/// "cat": replaces the two top texts with second followed by top.
class rpn_cat : public var_proc_rpn_func_t {
public:
  /// Longest text cat builds. Without a bound, a short expression that stores
  /// and recalls a variable repeatedly doubles it until memory runs out.
  static constexpr std::size_t kMaxLength = 65536;

  const char* Name() const override;
  bool Execute(var_proc_stack_t& stack, var_processor_t& processor) override;
};

/// "rcl": replaces the name on top with the variable's value as text, or
/// "#unknown" when there is no such variable.
class rpn_rcl : public var_proc_rpn_func_t {
public:
  const char* Name() const override;
  bool Execute(var_proc_stack_t& stack, var_processor_t& processor) override;
};

/// "sto": pops a name and the text below it and stores the text under the name.
class rpn_sto : public var_proc_rpn_func_t {
public:
  const char* Name() const override;
  bool Execute(var_proc_stack_t& stack, var_processor_t& processor) override;
};
