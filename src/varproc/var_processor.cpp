/*
 * Keeps the variable table and rewrites the `$` references in a text. ExpandAll and ExpandAt both
 * pass the position of a `$` to MatchReference, which reports the span and the replacement but
 * leaves the text alone; the callers do the editing. Plain names are looked up in the table, while
 * the parenthesised form runs through Evaluate, whose functions may read or store variables
 * themselves. Since matching goes from left to right, a variable stored by one expression is
 * visible to the references after it.
 */
#include "varproc/var_processor.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "varproc/text_scan.h"

using namespace varproc_detail;

// Evaluate looks an identifier up here before treating it as a name, so a registered word cannot
// name a variable for rcl or sto; "$swap" still reads a variable.
var_processor_t::var_processor_t() {
  functions.push_back(std::make_unique<var_proc_rpn_func_t>());
  functions.push_back(std::make_unique<rpn_convert_numstr_to_int>(16, "hexstr2num"));
  functions.push_back(std::make_unique<rpn_convert_numstr_to_int>(10, "decstr2num"));
  functions.push_back(std::make_unique<rpn_convert_numstr_to_int>(8, "octstr2num"));
  functions.push_back(std::make_unique<rpn_convert_numstr_to_int>(2, "binstr2num"));
  functions.push_back(std::make_unique<rpn_convert_int_to_numstr>(16, "num2hexstr"));
  functions.push_back(std::make_unique<rpn_convert_int_to_numstr>(10, "num2decstr"));
  functions.push_back(std::make_unique<rpn_convert_int_to_numstr>(8, "num2octstr"));
  functions.push_back(std::make_unique<rpn_convert_int_to_numstr>(2, "num2binstr"));
  functions.push_back(std::make_unique<rpn_swap>());
  functions.push_back(std::make_unique<rpn_cat>());
  functions.push_back(std::make_unique<rpn_rcl>());
  functions.push_back(std::make_unique<rpn_sto>());
}

var_processor_t::~var_processor_t() = default;

bool var_processor_t::SetVariable(const char* name, const std::string& value) {
  if (name == nullptr) {
    return false;
  }
  try {
    auto [it, created] = variables.try_emplace(name, value);
    if (!created) {
      it->second = value;
    }
    return created;
  } catch (...) {  // out of memory: nothing stored
    return false;
  }
}

bool var_processor_t::SetVariable(const char* name, const char* value) {
  if (name == nullptr || value == nullptr) {
    return false;
  }
  try {
    // The explicit std::string selects the other overload; passing `value` itself would call this
    // one again without end.
    return SetVariable(name, std::string(value));
  } catch (...) {
    return false;
  }
}

bool var_processor_t::GetVariable(std::string& out, const char* name) const {
  if (name == nullptr) {
    return false;
  }
  try {
    const auto it = variables.find(name);
    if (it == variables.end()) {
      return false;
    }
    out = it->second;
    return true;
  } catch (...) {
    return false;
  }
}

// Sets `length` and `result` only on a match.
bool var_processor_t::MatchReference(const std::string& text, std::size_t pos, std::size_t& length,
                                     std::string& result) {
  const unsigned char next = ByteAt(text, pos + 1);
  if (next == '$') {
    length = 2;
    result = "$";
    return true;
  }

  std::size_t p = pos + 1;
  std::string name;
  std::int32_t offset = 0;
  std::int32_t cut = 0;
  if (IsIdentifierStart(next)) {
    name = ReadIdentifier(text, p);
  } else if (next == '{') {
    ++p;
    if (ByteAt(text, p) == '(') {
      ++p;
      std::size_t expressionLength = 0;
      std::string value;
      if (!Evaluate(text, p, expressionLength, value)) {
        return false;
      }
      // For "${(1)}" at 0, `p` is 3 and the expression length 1, so `p` becomes 5, the place of
      // the "}", and the whole reference spans 6.
      p += expressionLength + 1;  // the expression and its ")"
      // The "}" must follow the ")" directly. The expression has already run by now, so variables
      // it stored stay stored even if this check fails.
      if (ByteAt(text, p) != '}' || value.size() > static_cast<std::size_t>(INT_MAX)) {
        return false;
      }
      length = p + 1 - pos;
      result = std::move(value);
      return true;
    }
    if (!IsIdentifierStart(ByteAt(text, p))) {
      return false;
    }
    name = ReadIdentifier(text, p);
    if (ByteAt(text, p) == ':') {
      ++p;
      if (!ReadWrappingInteger(text, p, offset)) {
        return false;
      }
      if (ByteAt(text, p) == ':') {
        ++p;
        if (!ReadWrappingInteger(text, p, cut)) {
          return false;
        }
      }
    }
    if (ByteAt(text, p) != '}') {
      return false;
    }
    ++p;
  } else {
    return false;
  }

  const auto it = variables.find(name);
  if (it == variables.end()) {
    result = "#unknown";
  } else {
    const std::string& value = it->second;
    std::size_t start = 0;
    // With the value "abcdef", "${name:2:3}" starts at 2, has 4 characters left and is cut to
    // "cde". A zero or negative offset starts at the beginning, and one past the end gives an
    // empty text.
    if (offset > 0) {
      start = std::min(static_cast<std::size_t>(offset), value.size());
    }
    std::size_t count = value.size() - start;
    // A zero or negative length means no cut, the same as leaving it out.
    if (cut > 0 && static_cast<std::size_t>(cut) < count) {
      count = static_cast<std::size_t>(cut);
    }
    // The inserted length must fit the int that ExpandAt reports.
    if (count > static_cast<std::size_t>(INT_MAX)) {
      return false;
    }
    result.assign(value, start, count);
  }
  length = p - pos;
  return true;
}

int var_processor_t::ExpandAt(std::string& text, long position) {
  try {
    if (position < 0 || static_cast<unsigned long>(position) >= text.size()) {
      return -1;
    }
    const auto pos = static_cast<std::size_t>(position);
    if (text[pos] != '$') {
      return -1;
    }
    std::size_t length = 0;
    std::string result;
    if (!MatchReference(text, pos, length, result)) {
      return -1;
    }
    text.replace(pos, length, result);
    // 0 is a success, namely an empty replacement; a caller can resume at `position` plus this
    // value.
    return static_cast<int>(result.size());
  } catch (...) {  // out of memory: the text stays as it was
    return -1;
  }
}

int var_processor_t::ExpandAll(std::string& text) {
  // Builds the expanded text beside the original rather than replacing in place,
  // so that many references cost linear time. The outcome is the same as calling
  // ExpandAt at each "$" and resuming the search after the inserted text.
  try {
    int count = 0;
    std::string expanded;
    std::size_t copied = 0;  // the original text before this is in `expanded`
    std::size_t pos = text.find('$');
    while (pos != std::string::npos) {
      std::size_t length = 0;
      std::string result;
      if (MatchReference(text, pos, length, result)) {
        // With x = "12", "a$x b" adds "a" and "12" here and moves `copied` to 3; the final append
        // supplies " b".
        expanded.append(text, copied, pos - copied).append(result);
        pos += length;
        copied = pos;
        if (count < INT_MAX) {
          ++count;
        }
      } else {
        // Steps over the `$` alone, so a reference inside a rejected one is still found: in
        // "${$x}" the inner "$x" is replaced.
        ++pos;
      }
      pos = text.find('$', pos);
    }
    if (count > 0) {
      expanded.append(text, copied, std::string::npos);
      // `text` changes only here, after the last allocation.
      text.swap(expanded);
    }
    return count;
  } catch (...) {  // out of memory: the text stays as it was
    return 0;
  }
}
