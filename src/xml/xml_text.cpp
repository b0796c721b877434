// Byte-level helpers of the XML access: input decoding, UTF-8 checks, positions,
// reference checks and attribute escaping.
#include <cstdint>

#include "xml/xml_internal.h"
#include "text/utf8.h"

namespace xml_detail {
namespace {

// Folds A to Z only, whatever the locale. Bytes of 0x80 and above pass unchanged, so non-ASCII
// letters match only when their bytes are equal.
char FoldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// start is 2 after a byte-order mark and 0 without one. badOffset counts bytes of the raw input,
// mark included, so it is no offset into utf8. After a surrogate error utf8 keeps what was decoded
// before it.
TXmlResultCode DecodeUtf16(const unsigned char* data, std::size_t size, std::size_t start,
                           bool bigEndian, std::string& utf8, std::size_t& badOffset) {
  // Checked before the loop because unit() reads two bytes at a time: with an even length, data[at
  // + 1] is always inside the input. The offset reported is that of the last byte, which has no
  // partner.
  if ((size - start) % 2 != 0) {
    badOffset = size - 1;
    return XML_CONVERSION_ERROR;
  }
  utf8.clear();
  utf8.reserve(size - start);
  const auto unit = [&](std::size_t at) -> std::uint32_t {
    return bigEndian ? (std::uint32_t{data[at]} << 8) | data[at + 1]
                     : (std::uint32_t{data[at + 1]} << 8) | data[at];
  };
  for (std::size_t at = start; at < size; at += 2) {
    std::uint32_t cp = unit(at);
    if (cp >= 0xD800 && cp <= 0xDBFF) {
      if (size - at < 4) {
        badOffset = at;
        return XML_CONVERSION_ERROR;
      }
      const std::uint32_t next = unit(at + 2);
      if (next < 0xDC00 || next > 0xDFFF) {
        badOffset = at;
        return XML_CONVERSION_ERROR;
      }
      // Each surrogate carries ten bits above 0x10000. D83D DE00 gives 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600. The extra step of 2 below, added to the loop's own, passes the second
      // unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
      at += 2;
    } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
      // A valid pair is consumed whole above, so a low surrogate met here has no high one before
      // it.
      badOffset = at;
      return XML_CONVERSION_ERROR;
    }
    Utf8Append(utf8, static_cast<char32_t>(cp));
  }
  return XML_OK;
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view prefix) {
  // Needs at <= text.size(); beyond that the unsigned subtraction would wrap and the length test
  // would pass wrongly.
  return text.size() - at >= prefix.size() && text.compare(at, prefix.size(), prefix) == 0;
}

bool IsXmlChar(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
         (cp >= 0xE000 && cp <= 0xFFFD) || (cp >= 0x10000 && cp <= 0x10FFFF);
}

// True when text[at] ('&') starts a predefined entity or a character reference
// naming a character that XML allows.
bool IsKnownReference(std::string_view text, std::size_t at) {
  for (std::string_view entity : {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"}) {
    if (StartsWith(text, at, entity)) {
      return true;
    }
  }
  if (!StartsWith(text, at, "&#")) {
    return false;
  }
  std::size_t i = at + 2;
  // Only a lower-case x marks hexadecimal. "&#X41;" is read as decimal, stops at the X without a
  // digit and is refused.
  const bool hex = i < text.size() && text[i] == 'x';
  if (hex) {
    ++i;
  }
  std::uint32_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    // "&#x41;" gives 4, then 4 * 16 + 1 = 65, and the loop stops at the semicolon.
    value = value * (hex ? 16 : 10) + digit;
    ++digits;
    // Testing after every digit keeps value far below 32-bit overflow however many digits follow;
    // leading zeros do no harm.
    if (value > 0x10FFFF) {
      return false;
    }
  }
  return digits > 0 && i < text.size() && text[i] == ';' && IsXmlChar(value);
}

// Skips from at to just past the terminator; text.size() when it is missing.
std::size_t SkipPast(std::string_view text, std::size_t at, std::string_view terminator) {
  const std::size_t end = text.find(terminator, at);
  return end == std::string_view::npos ? text.size() : end + terminator.size();
}

}  // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) {
      return false;
    }
  }
  return true;
}

bool IsXmlName(std::string_view name) {
  if (name.empty()) {
    return false;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    // The unsigned copy matters: where char is signed, bytes from 0x80 up would be negative and
    // fail the c >= 0x80 test.
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
                        c == ':' || c >= 0x80;
    const bool other = (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!(letter || (i > 0 && other))) {
      return false;
    }
  }
  return true;
}

TXmlResultCode DecodeToUtf8(const unsigned char* data, std::size_t size, std::string& utf8,
                            std::size_t& badOffset) {
  badOffset = 0;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    return DecodeUtf16(data, size, 2, false, utf8, badOffset);
  }
  if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
    return DecodeUtf16(data, size, 2, true, utf8, badOffset);
  }
  // UTF-16 without byte-order mark still shows itself by the zero byte beside
  // the opening '<'.
  if (size >= 2 && data[0] == '<' && data[1] == 0) {
    return DecodeUtf16(data, size, 0, false, utf8, badOffset);
  }
  if (size >= 2 && data[0] == 0 && data[1] == '<') {
    return DecodeUtf16(data, size, 0, true, utf8, badOffset);
  }
  std::size_t start = 0;
  if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    start = 3;
  }
  // The bytes are copied unchecked, so XML_OK here does not mean well-formed UTF-8; CheckUtf8
  // tests for that.
  utf8.assign(reinterpret_cast<const char*>(data) + start, size - start);
  return XML_OK;
}

// Moves one whole sequence at a time, so badOffset is the first byte of the faulty sequence. It is
// left untouched on success.
TXmlResultCode CheckUtf8(std::string_view text, std::size_t& badOffset) {
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '\0') {
      badOffset = i;
      return XML_UNEXPECTED_TOKEN;
    }
    const std::size_t length = Utf8SequenceLength(text, i);
    if (length == 0) {
      badOffset = i;
      return XML_CONVERSION_ERROR;
    }
    i += length;
  }
  return XML_OK;
}

void LineColumn(std::string_view text, std::size_t offset, XmlResult& result) {
  if (offset > text.size()) {
    offset = text.size();
  }
  int line = 1;
  int column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++line;
      column = 1;
    } else if (!Utf8IsContinuation(c)) {
      ++column;
    }
  }
  result.line = line;
  result.column = column;
}

// A single forward scan, not a parser: an unclosed construct simply ends it with true. The longer
// prefixes "<!--" and "<![CDATA[" must be tested before "<!", which would match them too.
bool CheckReferences(std::string_view text, std::size_t& badOffset) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '&') {
      if (!IsKnownReference(text, i)) {
        badOffset = i;
        return false;
      }
      ++i;
    } else if (c != '<') {
      ++i;
    } else if (StartsWith(text, i, "<!--")) {
      i = SkipPast(text, i + 4, "-->");
    } else if (StartsWith(text, i, "<![CDATA[")) {
      i = SkipPast(text, i + 9, "]]>");
    } else if (StartsWith(text, i, "<?")) {
      i = SkipPast(text, i + 2, "?>");
    } else if (StartsWith(text, i, "<!")) {
      // Document type declaration, possibly with an internal subset in brackets.
      const std::size_t stop = text.find_first_of("[>", i);
      if (stop == std::string_view::npos) {
        return true;
      }
      // In <!DOCTYPE a [<!ENTITY b "c">]> the bracket comes first, so the '>' inside the subset
      // does not end the declaration. The entity b is not recorded, so a later &b; is still
      // refused.
      i = text[stop] == '[' ? SkipPast(text, SkipPast(text, stop, "]"), ">") : stop + 1;
    } else {
      // A start or end tag: only the quoted attribute values hold references.
      ++i;
      while (i < text.size() && text[i] != '>') {
        if (text[i] == '"' || text[i] == '\'') {
          const char quote = text[i++];
          // Quoted values are walked separately so that a '>' inside one, as in b="1>2", does not
          // end the tag.
          while (i < text.size() && text[i] != quote) {
            if (text[i] == '&' && !IsKnownReference(text, i)) {
              badOffset = i;
              return false;
            }
            ++i;
          }
        }
        // Passes the closing quote or an ordinary tag character; the test covers a value still
        // open at the end of the text.
        if (i < text.size()) {
          ++i;
        }
      }
      if (i < text.size()) {
        ++i;
      }
    }
  }
  return true;
}

// value is plain text, not markup: an "&amp;" already in it comes out as "&amp;amp;".
void AppendEscaped(std::string& out, std::string_view value) {
  for (std::size_t i = 0; i < value.size();) {
    const char c = value[i];
    switch (c) {
      case '&': out += "&amp;"; ++i; continue;
      case '<': out += "&lt;"; ++i; continue;
      case '>': out += "&gt;"; ++i; continue;
      case '"': out += "&quot;"; ++i; continue;
      case '\'': out += "&apos;"; ++i; continue;
      case '\t': out += "&#9;"; ++i; continue;
      case '\n': out += "&#10;"; ++i; continue;
      case '\r': out += "&#13;"; ++i; continue;
      // The continue statements above go on with the for loop; only characters without an escape
      // of their own reach the code below.
      default: break;
    }
    // Without the cast, a signed char would make every non-ASCII byte negative and drop it here.
    if (static_cast<unsigned char>(c) < 0x20) {
      ++i;  // not representable in XML 1.0
      continue;
    }
    const std::size_t length = Utf8SequenceLength(value, i);
    if (length == 0) {
      // Only one byte is passed after a fault, so a valid character right behind a stray byte is
      // kept, and a run of bad bytes may give several replacement characters.
      Utf8Append(out, kUtf8Replacement);
      ++i;
    } else {
      out.append(value.substr(i, length));
      i += length;
    }
  }
}

}  // namespace xml_detail
