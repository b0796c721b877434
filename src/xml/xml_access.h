// XML access: the small element / attribute / text interface through which the
// language catalogue and the configuration files read and write XML.
//
// Reading accepts UTF-8 (with or without byte-order mark) and UTF-16 with a
// byte-order mark (or recognised by the zero byte beside a leading '<'), and
// hands every text out as UTF-8. Element and attribute names, and the attribute
// values compared by ChildWith, match without regard to ASCII letter case. A failed parse gives an empty handle, and every lookup
// on an empty handle fails again, so callers chain lookups without checks.
// Nothing here throws.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pugi {
struct xml_node_struct;
}

// Result codes of a parse or a write, each with its text from XmlErrorText.
// Unscoped over an int, so that a caller may keep a code in an int (the language
// catalogue latches the last one); the numbers are fixed. A warning comes with the
// document; every other code but XML_OK with an empty handle. Callers ask
// XmlIsWarning and XmlFailed (or XmlResult's tests) which kind a code is, never its
// size.
enum TXmlResultCode : int {
  // "No error"
  XML_OK = 0,
  // "Warning: Unmatched end tag": only stray end tags follow the complete top element.
  XML_WARN_UNMATCHED_END_TAG = 1,
  // "Warning: No XML tag found": character text outside every element, dropped.
  XML_WARN_NO_XML_TAG = 2,
  // "Error: No XML data": empty input, only white space or a byte-order mark, a
  // document too large to hold, or memory exhausted.
  XML_NO_DATA = 3,
  // "Error: Missing start tag name": '<' not followed by a name.
  XML_MISSING_START_TAG_NAME = 4,
  // "Error: Missing end tag name": "</" not followed by a name.
  XML_MISSING_END_TAG_NAME = 5,
  // "Error: Unmatched end tag": an end tag naming another element or with nothing
  // open, or elements still open at the end (a truncated document).
  XML_UNMATCHED_END_TAG = 6,
  // "Error: Unmatched clear tag end": a comment, CDATA section, processing
  // instruction or document type declaration not closed properly.
  XML_UNMATCHED_CLEAR_TAG_END = 7,
  // "Error: Unexpected token found": a broken start tag, end tag, attribute or text,
  // a NUL character, or nesting too deep.
  XML_UNEXPECTED_TOKEN = 8,
  // "Error: No elements found": markup, but no element at all.
  XML_NO_ELEMENTS = 9,
  // "Error: File not found": the file cannot be opened or read.
  XML_FILE_NOT_FOUND = 10,
  // "Error: First Tag not found": no top-level element has the required name.
  XML_FIRST_TAG_NOT_FOUND = 11,
  // "Error: Unknown character entity": an '&' that starts no predefined entity and
  // no valid character reference.
  XML_UNKNOWN_ENTITY = 12,
  // "Error: unable to convert between WideChar and MultiByte chars": malformed
  // UTF-8, or UTF-16 with an odd length or a broken surrogate pair.
  XML_CONVERSION_ERROR = 13,
  // "Error: unable to open file for writing"
  XML_CANNOT_OPEN_FOR_WRITING = 14,
  // "Error: cannot write into file": writing or closing failed.
  XML_CANNOT_WRITE = 15,
};

// The text shown to the technician for a result code (listed beside
// TXmlResultCode); "Unknown" for any other value. Takes an int so that a code kept
// in an int needs no cast.
const char* XmlErrorText(int code);

// A warning: the document was read, and something outside its top element was
// dropped (XML_WARN_UNMATCHED_END_TAG, XML_WARN_NO_XML_TAG).
constexpr bool XmlIsWarning(int code) {
  return code == XML_WARN_UNMATCHED_END_TAG || code == XML_WARN_NO_XML_TAG;
}
// An error: no document (parse) or no file written (write). Every code but XML_OK and
// the warnings, a value outside the list included.
constexpr bool XmlFailed(int code) { return code != XML_OK && !XmlIsWarning(code); }

// Outcome of a parse: the result code, and the 1-based line and column (in
// characters) where the problem was seen; 0 and 0 when there is no position (file
// not found, top element missing, no error).
struct XmlResult {
  TXmlResultCode code = XML_OK;
  int line = 0;
  int column = 0;

  // Read without any remark (XML_OK).
  bool Ok() const { return code == XML_OK; }
  // Read, with a warning: the handle is the top element.
  bool IsWarning() const { return XmlIsWarning(code); }
  // Not read: the handle is empty.
  bool Failed() const { return XmlFailed(code); }
  // The code's text for the technician (XmlErrorText).
  const char* Text() const { return XmlErrorText(code); }
};

namespace xml_detail {
struct Document;
}

// A shared handle to one element. The document lives while any handle to one of
// its elements does. A default-constructed handle is empty.
class CXmlNode {
public:
  // An empty handle: every lookup on it gives an empty handle, none or "".
  CXmlNode();

  bool IsEmpty() const;
  // The element's name as written in the document; "" for an empty handle.
  std::string Name() const;

  // First child element with that name (letter case ignored).
  CXmlNode Child(const std::string& name) const;
  // First child element with that name whose attribute equals value (letter case
  // ignored in the element name, the attribute name and the value).
  CXmlNode ChildWith(const std::string& name, const std::string& attribute,
                     const std::string& value) const;
  // Attribute value by name (letter case ignored); none when absent, "" when empty.
  std::optional<std::string> Attribute(const std::string& name) const;

  // Text fragments: the text and CDATA children of this element, in document
  // order, each trimmed of surrounding white space when it is plain text.
  int FragmentCount() const;
  // Fragment i; "" when i is out of range.
  std::string Fragment(int i) const;
  // All fragments joined with one line feed between them.
  std::string JoinedFragments() const;
  // The child elements in document order.
  std::vector<CXmlNode> Children() const;

  // Builder: appends a child element and returns it; an empty handle when this
  // handle is empty or the name is not a valid XML name.
  CXmlNode AddChild(const std::string& name);
  // Builder: sets an attribute (replacing one of the same name); ignored on an
  // empty handle or for a name that is not a valid XML name.
  void AddAttribute(const std::string& name, const std::string& value);

private:
  friend struct CXmlNodeAccess;
  CXmlNode(std::shared_ptr<xml_detail::Document> document, pugi::xml_node_struct* node);

  std::shared_ptr<xml_detail::Document> document_;
  pugi::xml_node_struct* node_ = nullptr;
};

// Parses a file; the document's top-level element must be named topElement
// (letter case ignored; an XML declaration before it is allowed). On an error
// (result.Failed(): XML_NO_DATA to XML_CONVERSION_ERROR) the handle is empty; on
// success or a warning (result.IsWarning()) it is the top element.
// An empty topElement accepts the first top-level element.
CXmlNode XmlParseFile(const std::string& path, const std::string& topElement, XmlResult& result);
// The same for bytes in memory (need not be zero-terminated).
CXmlNode XmlParseBuffer(const void* data, std::size_t size, const std::string& topElement,
                        XmlResult& result);
// A new document with one root element of that name; returns the root element
// (empty when the name is not a valid XML name).
CXmlNode XmlCreateDocument(const std::string& rootName);
// Who may read a file that a write creates or replaces: as this process's
// file-creation mask allows (a replaced file keeps its own permissions), or the owner
// alone (files that hold secrets: a replaced file's wider permissions are not kept).
// Either way a replaced file keeps its owner and group where this process may set
// them.
enum class TNewFileAccess { ProcessDefault, OwnerOnly };

// What a write replaced: whether a file was there, and its permission bits.
struct TReplacedFile {
  bool existed = false;
  unsigned mode = 0;  // permission bits (07777) of the file replaced
};

// Writes the whole document that the node belongs to, formatted: byte-order mark,
// XML declaration with "utf-8", one element per line indented with tabs, line
// feeds only. Returns XML_OK, XML_CANNOT_OPEN_FOR_WRITING or XML_CANNOT_WRITE
// (cannot write or close); an empty handle has no document to write and gives
// XML_CANNOT_OPEN_FOR_WRITING. The file is replaced only after a complete write, so
// a failed write leaves any previous file as it was. A path that is a symbolic link
// to a regular file writes that file (the link stays); a link to nothing or to
// anything but a regular file is refused, as is any path that is no regular file.
// `replaced`, when given, tells what was replaced.
TXmlResultCode XmlWriteFile(const CXmlNode& anyNodeOfDocument, const std::string& path,
                            TNewFileAccess access = TNewFileAccess::ProcessDefault,
                            TReplacedFile* replaced = nullptr);
// The bytes XmlWriteFile writes for the document, without a file; "" for an empty
// handle.
std::string XmlFormatDocument(const CXmlNode& anyNodeOfDocument);
