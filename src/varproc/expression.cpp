// The postfix expression evaluator of the "${(...)}" reference form.

#include <utility>

#include "varproc/text_scan.h"
#include "varproc/var_processor.h"

using namespace varproc_detail;

namespace {

/// Reads a text literal whose opening quote is at `pos`; moves `pos` past the
/// closing quote. Fails on "\0", "\x" and when the text ends before the closing
/// quote (also directly after a backslash).
bool ReadLiteral(const std::string& text, std::size_t& pos, std::string& literal) {
  std::size_t p = pos + 1;
  literal.clear();
  for (;;) {
    const unsigned char c = ByteAt(text, p);
    if (c == 0) {
      return false;
    }
    if (c == '\'') {
      pos = p + 1;
      return true;
    }
    if (c != '\\') {
      literal.push_back(static_cast<char>(c));
      ++p;
      continue;
    }
    const unsigned char escaped = ByteAt(text, p + 1);
    char byte;
    switch (escaped) {
      case 0:
      case '0':
      case 'x':
        return false;
      case 'a': byte = '\x07'; break;
      case 'b': byte = '\x08'; break;
      case 'e': byte = '\x1b'; break;
      case 'f': byte = '\x0c'; break;
      case 'n': byte = '\x0a'; break;
      case 'r': byte = '\x0d'; break;
      case 't': byte = '\x09'; break;
      case 'v': byte = '\x0b'; break;
      default: byte = static_cast<char>(escaped); break;  // covers \' \" and \\ too
    }
    literal.push_back(byte);
    p += 2;
  }
}

}  // namespace

var_proc_rpn_func_t* var_processor_t::FindFunction(const std::string& name) const {
  for (const auto& function : functions) {
    if (name == function->Name()) {
      return function.get();
    }
  }
  return nullptr;
}

bool var_processor_t::Evaluate(const std::string& text, std::size_t begin, std::size_t& length,
                               std::string& result) {
  stack.clear();
  std::size_t pos = begin;
  for (;;) {
    while (IsSeparator(ByteAt(text, pos))) {
      if (ByteAt(text, pos) == 0) {
        return false;  // the text ended inside the expression
      }
      ++pos;
    }
    const unsigned char c = ByteAt(text, pos);
    if (c == ')') {
      break;
    }
    std::int32_t number = 0;
    if (ReadWrappingInteger(text, pos, number)) {
      stack.push_back(mini_vartype_t::Integer(number));
      continue;
    }
    if (c == '\'') {
      std::string literal;
      if (!ReadLiteral(text, pos, literal)) {
        return false;
      }
      stack.push_back(mini_vartype_t::Text(std::move(literal)));
      continue;
    }
    if (IsIdentifierStart(c)) {
      std::string identifier = ReadIdentifier(text, pos);
      if (var_proc_rpn_func_t* function = FindFunction(identifier)) {
        if (!function->Execute(stack, *this)) {
          return false;
        }
      } else {
        stack.push_back(mini_vartype_t::Name(std::move(identifier)));
      }
      continue;
    }
    return false;
  }
  length = pos - begin;
  if (length == 0) {
    return false;  // "()" is not an expression; "( )" is an empty one
  }
  result = stack.empty() ? std::string("#empty") : stack.back().ToText();
  return true;
}
