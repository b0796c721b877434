#pragma once
// The variable processor: named byte-text variables and the expansion of "$"
// references in texts, including the parenthesised postfix expressions.
//
// Reference forms: "$$" (a single "$"), "$name", "${name}", "${name:offset}",
// "${name:offset:length}" and "${(expression)}". A name is an ASCII letter or
// "_" followed by letters, digits or "_". Unknown variables read as "#unknown".
// Anything else after "$" is not a reference and stays in the text as it is.
//
// Texts are byte strings and may hold any byte. A zero byte ends the text for
// the reference parser (as in a zero-terminated text), so no reference spans a
// zero byte; ExpandAll still looks for "$" along the whole string.
//
// The processor takes no lock: callers on two threads must serialise their calls.
// No operation throws.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "varproc/mini_vartype.h"
#include "varproc/rpn_functions.h"

class var_processor_t {
public:
  /// Starts with no variables and the thirteen built-in functions.
  var_processor_t();
  ~var_processor_t();
  var_processor_t(const var_processor_t&) = delete;
  var_processor_t& operator=(const var_processor_t&) = delete;

  /// Stores `value` under `name`. True if the variable is new, false if it existed
  /// (its value is replaced either way) or if `name` is null (nothing stored).
  bool SetVariable(const char* name, const std::string& value);

  /// As above with a zero-terminated value; a null value stores nothing and gives false.
  bool SetVariable(const char* name, const char* value);

  /// Copies the variable's value into `out` and returns true; returns false and
  /// leaves `out` alone when there is no such variable (or `name` is null).
  bool GetVariable(std::string& out, const char* name) const;

  /// Replaces every reference in `text`, left to right; inserted text is never
  /// scanned again. Returns the number of references replaced.
  int ExpandAll(std::string& text);

  /// Replaces the one reference that starts at `position` and returns the length
  /// of the inserted text, or -1 (text unchanged) when no reference starts there.
  int ExpandAt(std::string& text, long position);

  /// The value stack as the last expression left it.
  const var_proc_stack_t& Stack() const { return stack; }

  /// The registered functions, in registration order.
  const std::vector<std::unique_ptr<var_proc_rpn_func_t>>& Functions() const { return functions; }

private:
  /// Recognises the reference at `pos` (which holds "$"). On success gives the
  /// number of characters it spans and the text that replaces it.
  bool MatchReference(const std::string& text, std::size_t pos, std::size_t& length,
                      std::string& result);

  /// Evaluates the expression that starts at `begin` (just after the "(").
  /// On success gives its length (characters before the ")") and its result text.
  bool Evaluate(const std::string& text, std::size_t begin, std::size_t& length,
                std::string& result);

  /// The registered function with exactly this name, or null.
  var_proc_rpn_func_t* FindFunction(const std::string& name) const;

  std::map<std::string, std::string> variables;
  var_proc_stack_t stack;
  std::vector<std::unique_ptr<var_proc_rpn_func_t>> functions;
};
