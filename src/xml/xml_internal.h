// Pieces shared by the XML reader and writer; not part of the public interface.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "xml/xml_access.h"

namespace xml_detail {

// The parsed or built document that every handle of it shares.
struct Document {
  pugi::xml_document doc;
};

// Documents above this size are refused (XML_NO_DATA): neither the language file nor a
// configuration file comes anywhere near it, and it keeps a stray huge file from
// exhausting memory.
constexpr std::size_t kMaxDocumentBytes = 64u * 1024u * 1024u;
// Deeper nesting is refused (XML_UNEXPECTED_TOKEN): our files are a few levels deep, and a
// limit keeps every walk over a document cheap and shallow.
constexpr int kMaxDepth = 256;

bool EqualsNoCase(std::string_view a, std::string_view b);
// An XML name as the writer may put it out: ASCII letters, digits, '_', ':',
// '-', '.' and any non-ASCII byte; not starting with a digit, '-' or '.'.
bool IsXmlName(std::string_view name);

// Turns the raw bytes into UTF-8 without byte-order mark: UTF-8 (BOM skipped)
// or UTF-16 LE/BE (with BOM, or recognised by a leading '<'). Returns XML_OK or
// XML_CONVERSION_ERROR (with badOffset = the byte offset in the input where
// decoding failed).
TXmlResultCode DecodeToUtf8(const unsigned char* data, std::size_t size, std::string& utf8,
                            std::size_t& badOffset);
// Checks that text is well-formed UTF-8 holding no NUL character. Returns XML_OK,
// XML_CONVERSION_ERROR (malformed UTF-8) or XML_UNEXPECTED_TOKEN (NUL), with the
// byte offset of the fault in badOffset.
TXmlResultCode CheckUtf8(std::string_view text, std::size_t& badOffset);
// 1-based line and column (in characters) of a byte offset of UTF-8 text.
void LineColumn(std::string_view text, std::size_t offset, XmlResult& result);
// Finds the first '&' in character data or an attribute value that does not
// start one of the five predefined entities or a valid character reference.
// Comments, CDATA sections, processing instructions and the document type
// declaration are skipped. Returns false and the offset when one is found.
bool CheckReferences(std::string_view text, std::size_t& badOffset);
// Appends value as an attribute value: the five predefined entities, tab, line
// feed and carriage return as character references (so they survive reading),
// other control characters dropped, malformed UTF-8 replaced by U+FFFD.
void AppendEscaped(std::string& out, std::string_view value);

}  // namespace xml_detail

// Lets the reader and writer reach into a handle.
struct CXmlNodeAccess {
  static CXmlNode Make(std::shared_ptr<xml_detail::Document> document, pugi::xml_node node) {
    return CXmlNode(std::move(document), node.internal_object());
  }
  static pugi::xml_node Node(const CXmlNode& handle) { return pugi::xml_node(handle.node_); }
  static const std::shared_ptr<xml_detail::Document>& Doc(const CXmlNode& handle) {
    return handle.document_;
  }
};
