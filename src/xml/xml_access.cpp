// Reading side of the XML access over pugixml: handles, lookups and the parse
// with its mapping onto our result codes.
//
// How pugixml's statuses and our own checks map onto the result codes:
//
//   XML_WARN_UNMATCHED_END_TAG  after the top-level element was complete, only
//       stray end tags follow (with white space, comments or processing
//       instructions); the document before them is returned
//   XML_WARN_NO_XML_TAG  character text outside every element (before or after
//       the top-level element); the text is dropped, the document returned
//   XML_NO_DATA  empty input, only white space / byte-order mark, input above
//       kMaxDocumentBytes, or pugixml out of memory
//   XML_MISSING_START_TAG_NAME  status_unrecognized_tag: '<' not followed by a
//       name ("<>", "< a", "<1")
//   XML_MISSING_END_TAG_NAME  status_end_element_mismatch where "</" is not
//       followed by a name ("</>")
//   XML_UNMATCHED_END_TAG  status_end_element_mismatch otherwise: an end tag
//       naming another element, an end tag with nothing open, or data ending with
//       elements still open (a truncated document)
//   XML_UNMATCHED_CLEAR_TAG_END  status_bad_comment / bad_cdata / bad_pi /
//       bad_doctype: a comment, CDATA section, processing instruction or document
//       type declaration that is not closed properly
//   XML_UNEXPECTED_TOKEN  status_bad_start_element / bad_end_element /
//       bad_attribute / bad_pcdata / internal_error; a NUL character in the text;
//       nesting deeper than kMaxDepth
//   XML_NO_ELEMENTS  status_no_document_element: markup but no element at all
//   XML_FILE_NOT_FOUND  the file cannot be opened or read (status_file_not_found /
//       io_error)
//   XML_FIRST_TAG_NOT_FOUND  no top-level element has the required name
//   XML_UNKNOWN_ENTITY  '&' that starts none of the five predefined entities and
//       no valid character reference (pugixml itself passes those through
//       silently)
//   XML_CONVERSION_ERROR  malformed UTF-8, or UTF-16 with an odd length or a
//       broken surrogate pair
#include <sys/stat.h>

#include <cstdio>

#include "xml/xml_internal.h"

using xml_detail::Document;

namespace {

constexpr const char* kErrorTexts[] = {
    "No error",
    "Warning: Unmatched end tag",
    "Warning: No XML tag found",
    "Error: No XML data",
    "Error: Missing start tag name",
    "Error: Missing end tag name",
    "Error: Unmatched end tag",
    "Error: Unmatched clear tag end",
    "Error: Unexpected token found",
    "Error: No elements found",
    "Error: File not found",
    "Error: First Tag not found",
    "Error: Unknown character entity",
    "Error: unable to convert between WideChar and MultiByte chars",
    "Error: unable to open file for writing",
    "Error: cannot write into file",
};
static_assert(sizeof kErrorTexts / sizeof kErrorTexts[0] == XML_CANNOT_WRITE + 1,
              "one text for every TXmlResultCode");

// Trimmed text, CDATA kept, escapes decoded; comments, processing instructions
// and the declaration dropped. Parsing as a fragment keeps text outside the
// elements visible, so that it can be reported (XML_WARN_NO_XML_TAG).
constexpr unsigned kParseFlags =
    pugi::parse_default | pugi::parse_trim_pcdata | pugi::parse_fragment;

bool IsNameStart(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':' || u >= 0x80;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool IsFragment(pugi::xml_node node) {
  return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

// True when text from at on holds only end tags, white space, comments and
// processing instructions: what is left after a complete top-level element.
bool OnlyStrayEndTags(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    if (IsSpace(text[at])) {
      ++at;
      continue;
    }
    std::string_view terminator;
    if (text.compare(at, 2, "</") == 0) {
      std::size_t i = at + 2;
      if (i >= text.size() || !IsNameStart(text[i])) {
        return false;
      }
      while (i < text.size() && text[i] != '>' && text[i] != '<') {
        ++i;
      }
      if (i >= text.size() || text[i] != '>') {
        return false;
      }
      at = i + 1;
      continue;
    }
    if (text.compare(at, 4, "<!--") == 0) {
      terminator = "-->";
    } else if (text.compare(at, 2, "<?") == 0) {
      terminator = "?>";
    } else {
      return false;
    }
    const std::size_t end = text.find(terminator, at + 2);
    if (end == std::string_view::npos) {
      return false;
    }
    at = end + terminator.size();
  }
  return true;
}

TXmlResultCode MapStatus(const pugi::xml_parse_result& parsed, std::string_view text) {
  switch (parsed.status) {
    case pugi::status_ok:
      return XML_OK;
    case pugi::status_file_not_found:
    case pugi::status_io_error:
      return XML_FILE_NOT_FOUND;
    case pugi::status_out_of_memory:
      return XML_NO_DATA;
    case pugi::status_unrecognized_tag:
      return XML_MISSING_START_TAG_NAME;
    case pugi::status_bad_pi:
    case pugi::status_bad_comment:
    case pugi::status_bad_cdata:
    case pugi::status_bad_doctype:
      return XML_UNMATCHED_CLEAR_TAG_END;
    case pugi::status_no_document_element:
      return XML_NO_ELEMENTS;
    case pugi::status_end_element_mismatch: {
      const std::size_t at = static_cast<std::size_t>(parsed.offset);
      if (at >= 2 && at <= text.size() && text.compare(at - 2, 2, "</") == 0 &&
          (at == text.size() || !IsNameStart(text[at]))) {
        return XML_MISSING_END_TAG_NAME;
      }
      return XML_UNMATCHED_END_TAG;
    }
    default:
      return XML_UNEXPECTED_TOKEN;
  }
}

// The first element nested deeper than the limit, or an empty node.
pugi::xml_node TooDeep(const pugi::xml_document& doc) {
  pugi::xml_node node = doc.first_child();
  int depth = 1;
  while (node) {
    if (node.type() == pugi::node_element && depth > xml_detail::kMaxDepth) {
      return node;
    }
    if (node.first_child()) {
      node = node.first_child();
      ++depth;
      continue;
    }
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node.type() == pugi::node_document) {
        node = pugi::xml_node();
      }
    }
    if (node) {
      node = node.next_sibling();
    }
  }
  return pugi::xml_node();
}

CXmlNode Fail(XmlResult& result, TXmlResultCode code, std::string_view text, std::size_t offset) {
  result.code = code;
  xml_detail::LineColumn(text, offset, result);
  return CXmlNode();
}

CXmlNode FailWithoutPosition(XmlResult& result, TXmlResultCode code) {
  result = XmlResult{code, 0, 0};
  return CXmlNode();
}

// The parse proper, on text already decoded to UTF-8.
CXmlNode ParseText(const std::string& text, const std::string& topElement, XmlResult& result) {
  std::size_t bad = 0;
  if (const TXmlResultCode code = xml_detail::CheckUtf8(text, bad); code != XML_OK) {
    return Fail(result, code, text, bad);
  }
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
    return FailWithoutPosition(result, XML_NO_DATA);
  }

  auto document = std::make_shared<Document>();
  TXmlResultCode warning = XML_OK;
  std::size_t warningOffset = 0;
  std::string_view parsedText = text;
  pugi::xml_parse_result parsed =
      document->doc.load_buffer(text.data(), text.size(), kParseFlags, pugi::encoding_utf8);
  if (parsed.status == pugi::status_end_element_mismatch) {
    // Stray end tags after a complete document lose nothing: keep the document
    // before them and warn.
    const std::size_t at = static_cast<std::size_t>(parsed.offset);
    if (at >= 2 && at <= text.size() && text.compare(at - 2, 2, "</") == 0 &&
        OnlyStrayEndTags(text, at - 2)) {
      auto before = std::make_shared<Document>();
      const pugi::xml_parse_result prefix =
          before->doc.load_buffer(text.data(), at - 2, kParseFlags, pugi::encoding_utf8);
      if (prefix.status == pugi::status_ok &&
          before->doc.find_child([](pugi::xml_node n) { return n.type() == pugi::node_element; })) {
        document = before;
        parsed = prefix;
        warning = XML_WARN_UNMATCHED_END_TAG;
        warningOffset = at - 2;
        parsedText = std::string_view(text).substr(0, at - 2);
      }
    }
  }
  if (parsed.status != pugi::status_ok) {
    return Fail(result, MapStatus(parsed, text), text, static_cast<std::size_t>(parsed.offset));
  }
  if (!xml_detail::CheckReferences(parsedText, bad)) {
    return Fail(result, XML_UNKNOWN_ENTITY, text, bad);
  }
  if (const pugi::xml_node deep = TooDeep(document->doc)) {
    // The node's offset is that of its name; report the '<' before it.
    const std::ptrdiff_t offset = deep.offset_debug();
    return Fail(result, XML_UNEXPECTED_TOKEN, text,
                offset < 1 ? 0 : static_cast<std::size_t>(offset - 1));
  }

  pugi::xml_node top;
  bool anyElement = false;
  for (pugi::xml_node child : document->doc.children()) {
    if (child.type() == pugi::node_element) {
      anyElement = true;
      if (!top && (topElement.empty() || xml_detail::EqualsNoCase(child.name(), topElement))) {
        top = child;
      }
    } else if (IsFragment(child) && warning == XML_OK) {
      warning = XML_WARN_NO_XML_TAG;
      const std::ptrdiff_t offset = child.offset_debug();
      warningOffset = offset < 0 ? 0 : static_cast<std::size_t>(offset);
    }
  }
  if (!anyElement) {
    return FailWithoutPosition(result, XML_NO_ELEMENTS);
  }
  if (!top) {
    return FailWithoutPosition(result, XML_FIRST_TAG_NOT_FOUND);
  }
  result = XmlResult{};
  if (warning != XML_OK) {
    result.code = warning;
    xml_detail::LineColumn(text, warningOffset, result);
  }
  return CXmlNodeAccess::Make(document, top);
}

}  // namespace

const char* XmlErrorText(int code) {
  constexpr int count = static_cast<int>(sizeof kErrorTexts / sizeof kErrorTexts[0]);
  return code >= 0 && code < count ? kErrorTexts[code] : "Unknown";
}

CXmlNode::CXmlNode() = default;

CXmlNode::CXmlNode(std::shared_ptr<Document> document, pugi::xml_node_struct* node)
    : document_(node ? std::move(document) : nullptr), node_(document_ ? node : nullptr) {}

bool CXmlNode::IsEmpty() const { return node_ == nullptr; }

std::string CXmlNode::Name() const { return pugi::xml_node(node_).name(); }

CXmlNode CXmlNode::Child(const std::string& name) const {
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (child.type() == pugi::node_element && xml_detail::EqualsNoCase(child.name(), name)) {
      return CXmlNode(document_, child.internal_object());
    }
  }
  return CXmlNode();
}

CXmlNode CXmlNode::ChildWith(const std::string& name, const std::string& attribute,
                             const std::string& value) const {
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (child.type() != pugi::node_element || !xml_detail::EqualsNoCase(child.name(), name)) {
      continue;
    }
    const CXmlNode candidate(document_, child.internal_object());
    const std::optional<std::string> actual = candidate.Attribute(attribute);
    if (actual && xml_detail::EqualsNoCase(*actual, value)) {
      return candidate;
    }
  }
  return CXmlNode();
}

std::optional<std::string> CXmlNode::Attribute(const std::string& name) const {
  for (pugi::xml_attribute attribute : pugi::xml_node(node_).attributes()) {
    if (xml_detail::EqualsNoCase(attribute.name(), name)) {
      return std::string(attribute.value());
    }
  }
  return std::nullopt;
}

int CXmlNode::FragmentCount() const {
  int count = 0;
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (IsFragment(child)) {
      ++count;
    }
  }
  return count;
}

std::string CXmlNode::Fragment(int i) const {
  if (i < 0) {
    return std::string();
  }
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (IsFragment(child) && i-- == 0) {
      return child.value();
    }
  }
  return std::string();
}

std::string CXmlNode::JoinedFragments() const {
  std::string joined;
  bool first = true;
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (IsFragment(child)) {
      if (!first) {
        joined += '\n';
      }
      joined += child.value();
      first = false;
    }
  }
  return joined;
}

std::vector<CXmlNode> CXmlNode::Children() const {
  std::vector<CXmlNode> children;
  for (pugi::xml_node child : pugi::xml_node(node_).children()) {
    if (child.type() == pugi::node_element) {
      children.push_back(CXmlNode(document_, child.internal_object()));
    }
  }
  return children;
}

CXmlNode CXmlNode::AddChild(const std::string& name) {
  pugi::xml_node self(node_);
  if (self.type() != pugi::node_element || !xml_detail::IsXmlName(name)) {
    return CXmlNode();
  }
  pugi::xml_node child = self.append_child(pugi::node_element);
  if (!child || !child.set_name(name.c_str())) {
    return CXmlNode();
  }
  return CXmlNode(document_, child.internal_object());
}

void CXmlNode::AddAttribute(const std::string& name, const std::string& value) {
  pugi::xml_node self(node_);
  if (self.type() != pugi::node_element || !xml_detail::IsXmlName(name)) {
    return;
  }
  for (pugi::xml_attribute attribute : self.attributes()) {
    if (xml_detail::EqualsNoCase(attribute.name(), name)) {
      attribute.set_value(value.c_str());
      return;
    }
  }
  pugi::xml_attribute attribute = self.append_attribute(name.c_str());
  attribute.set_value(value.c_str());
}

namespace {

CXmlNode ParseBuffer(const void* data, std::size_t size, const std::string& topElement,
                     XmlResult& result) {
  result = XmlResult{};
  if (data == nullptr || size == 0 || size > xml_detail::kMaxDocumentBytes) {
    return FailWithoutPosition(result, XML_NO_DATA);
  }
  std::string text;
  std::size_t bad = 0;
  const TXmlResultCode code =
      xml_detail::DecodeToUtf8(static_cast<const unsigned char*>(data), size, text, bad);
  if (code != XML_OK) {
    // The position counts the characters decoded before the broken unit.
    result.code = code;
    xml_detail::LineColumn(text, text.size(), result);
    return CXmlNode();
  }
  return ParseText(text, topElement, result);
}

CXmlNode ParseFile(const std::string& path, const std::string& topElement, XmlResult& result) {
  result = XmlResult{};
  // Only regular files: a directory, a pipe or a device is "not found" rather
  // than something to read from forever.
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return FailWithoutPosition(result, XML_FILE_NOT_FOUND);
  }
  if (static_cast<unsigned long long>(info.st_size) > xml_detail::kMaxDocumentBytes) {
    return FailWithoutPosition(result, XML_NO_DATA);
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return FailWithoutPosition(result, XML_FILE_NOT_FOUND);
  }
  std::string bytes;
  char chunk[65536];
  bool failed = false;
  while (true) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file);
    bytes.append(chunk, got);
    if (bytes.size() > xml_detail::kMaxDocumentBytes) {
      break;  // grew while we read; the size check below refuses it
    }
    if (got < sizeof chunk) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) {
    return FailWithoutPosition(result, XML_FILE_NOT_FOUND);
  }
  if (bytes.empty() || bytes.size() > xml_detail::kMaxDocumentBytes) {
    return FailWithoutPosition(result, XML_NO_DATA);
  }
  return ParseBuffer(bytes.data(), bytes.size(), topElement, result);
}

}  // namespace

// Allocation failure is the only exception that can arise below; it is reported
// like any other document we cannot hold in memory.
CXmlNode XmlParseBuffer(const void* data, std::size_t size, const std::string& topElement,
                        XmlResult& result) {
  try {
    return ParseBuffer(data, size, topElement, result);
  } catch (...) {
    return FailWithoutPosition(result, XML_NO_DATA);
  }
}

CXmlNode XmlParseFile(const std::string& path, const std::string& topElement, XmlResult& result) {
  try {
    return ParseFile(path, topElement, result);
  } catch (...) {
    return FailWithoutPosition(result, XML_NO_DATA);
  }
}

CXmlNode XmlCreateDocument(const std::string& rootName) {
  if (!xml_detail::IsXmlName(rootName)) {
    return CXmlNode();
  }
  std::shared_ptr<Document> document;
  try {
    document = std::make_shared<Document>();
  } catch (...) {
    return CXmlNode();
  }
  pugi::xml_node root = document->doc.append_child(pugi::node_element);
  if (!root || !root.set_name(rootName.c_str())) {
    return CXmlNode();
  }
  return CXmlNodeAccess::Make(document, root);
}
