/*
 * Builds stack values in which `kind` decides whether `integer` or `text` counts, the unused one
 * keeping its default, and turns a value back into characters for output.
 */
#include "varproc/mini_vartype.h"

#include <utility>

mini_vartype_t mini_vartype_t::Integer(std::int32_t value) {
  mini_vartype_t v;
  v.kind = kInteger;
  v.integer = value;
  return v;
}

mini_vartype_t mini_vartype_t::Text(std::string value) {
  mini_vartype_t v;
  v.kind = kText;
  v.text = std::move(value);
  return v;
}

mini_vartype_t mini_vartype_t::Name(std::string value) {
  mini_vartype_t v;
  v.kind = kName;
  v.text = std::move(value);
  return v;
}

std::string mini_vartype_t::ToText() const {
  if (kind != kInteger) {
    return text;
  }
  return std::to_string(integer);
}
