// Reading side of the XML access: result codes, encodings, lookups, fragments,
// empty handles and hostile input.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "xml/xml_access.h"

namespace {

// Feeds small documents to the XML reader and checks the result code, the reported position and
// the node handle that comes back. In-memory cases go through Parse, which passes the length
// explicitly, so a NUL byte inside a string reaches the parser instead of ending the input. Lookup
// tests then walk from the returned top node with Child, ChildWith, Attribute and Fragment; file
// tests write into a temporary folder and call XmlParseFile. One rule runs through the parse
// tests: a failed parse gives an empty handle, while success or a warning gives a usable one.
CXmlNode Parse(const std::string& text, const std::string& top, XmlResult& result) {
  return XmlParseBuffer(text.data(), text.size(), top, result);
}

// The errors a parse can give (the write errors are not among them).
bool IsParseError(int code) {
  // Success and the two warnings are left out on purpose: the truncation test relies on this to
  // reject a cut document that is merely warned about. A new parse error has to be added here, or
  // the truncation and random-byte tests fail on it.
  for (const int error : {XML_NO_DATA, XML_MISSING_START_TAG_NAME, XML_MISSING_END_TAG_NAME,
                          XML_UNMATCHED_END_TAG, XML_UNMATCHED_CLEAR_TAG_END, XML_UNEXPECTED_TOKEN,
                          XML_NO_ELEMENTS, XML_FILE_NOT_FOUND, XML_FIRST_TAG_NOT_FOUND,
                          XML_UNKNOWN_ENTITY, XML_CONVERSION_ERROR}) {
    if (code == error) return true;
  }
  return false;
}

// One row of the result-code table. The input is a std::string, not a char pointer, because some
// rows hold NUL bytes and give their length by hand; that length must be corrected whenever such a
// literal is edited.
struct CodeCase {
  const char* what;
  std::string input;
  const char* top;
  TXmlResultCode code;
  int line;    // 0 = not checked
  int column;  // 0 = not checked
};

TEST(XmlParse, ResultCodesForSmallInputs) {
  // The same fault can be a warning or an error, depending on whether a whole document was read
  // first: "</c>" after a closed top element only warns, "</a>" with nothing before it fails. With
  // several stray end tags the first one is reported, as in "<a/></b> <!-- x --> </c>", where
  // column 5 is the start of "</b>".
  const CodeCase cases[] = {
      {"plain document", "<languages/>", "languages", XML_OK, 0, 0},
      {"top element below a declaration, other case",
       "<?xml version=\"1.0\"?>\n<LANGUAGES><x/></LANGUAGES>", "languages", XML_OK, 0, 0},
      {"stray end tag after the document",
       "<a><b/></a>\n</c>", "a", XML_WARN_UNMATCHED_END_TAG, 2, 1},
      {"several stray end tags and a comment",
       "<a/></b> <!-- x --> </c>", "a", XML_WARN_UNMATCHED_END_TAG, 1, 5},
      {"text after the document", "<a/>\ntrailing words", "a", XML_WARN_NO_XML_TAG, 2, 1},
      {"text before the document", "junk<a/>", "a", XML_WARN_NO_XML_TAG, 1, 1},
      {"empty input", "", "a", XML_NO_DATA, 0, 0},
      {"white space only", " \r\n\t ", "a", XML_NO_DATA, 0, 0},
      {"byte-order mark only", "\xEF\xBB\xBF", "a", XML_NO_DATA, 0, 0},
      {"tag without a name", "<a><></a>", "a", XML_MISSING_START_TAG_NAME, 1, 5},
      {"blank after '<'", "< a/>", "a", XML_MISSING_START_TAG_NAME, 1, 2},
      {"end tag without a name", "<a>\n</>", "a", XML_MISSING_END_TAG_NAME, 2, 3},
      {"end tag names another element", "<a><b></a></b>", "a", XML_UNMATCHED_END_TAG, 1, 9},
      {"truncated: element left open", "<a><b></b>", "a", XML_UNMATCHED_END_TAG, 0, 0},
      {"end tag with nothing open", "</a>", "a", XML_UNMATCHED_END_TAG, 0, 0},
      {"comment not closed", "<a><!-- x</a>", "a", XML_UNMATCHED_CLEAR_TAG_END, 0, 0},
      {"CDATA not closed", "<a><![CDATA[x</a>", "a", XML_UNMATCHED_CLEAR_TAG_END, 0, 0},
      {"processing instruction not closed",
       "<a><?pi x</a>", "a", XML_UNMATCHED_CLEAR_TAG_END, 0, 0},
      {"attribute without value", "<a x></a>", "a", XML_UNEXPECTED_TOKEN, 0, 0},
      {"unquoted attribute value", "<a x=1/>", "a", XML_UNEXPECTED_TOKEN, 0, 0},
      {"truncated inside a tag", "<a><b", "a", XML_UNEXPECTED_TOKEN, 0, 0},
      {"truncated inside an end tag", "<a>x</a", "a", XML_UNEXPECTED_TOKEN, 0, 0},
      {"NUL character", std::string("<a>x\0y</a>", 10), "a", XML_UNEXPECTED_TOKEN, 1, 5},
      {"comment only", "<!-- nothing -->", "a", XML_NO_ELEMENTS, 0, 0},
      {"declaration only", "<?xml version=\"1.0\"?>", "a", XML_NO_ELEMENTS, 0, 0},
      {"other top element", "<wurzel/>", "languages", XML_FIRST_TAG_NOT_FOUND, 0, 0},
      {"top element only nested",
       "<x><languages/></x>", "languages", XML_FIRST_TAG_NOT_FOUND, 0, 0},
      {"unknown entity in text", "<a>\n  &foo;</a>", "a", XML_UNKNOWN_ENTITY, 2, 3},
      {"bare ampersand", "<a>A & B</a>", "a", XML_UNKNOWN_ENTITY, 1, 6},
      {"unknown entity in attribute", "<a v='&bar;'/>", "a", XML_UNKNOWN_ENTITY, 1, 7},
      {"reference to a forbidden character", "<a>&#0;</a>", "a", XML_UNKNOWN_ENTITY, 0, 0},
      {"reference beyond Unicode", "<a>&#x110000;</a>", "a", XML_UNKNOWN_ENTITY, 0, 0},
      {"malformed UTF-8", "<a>\xC3(</a>", "a", XML_CONVERSION_ERROR, 1, 4},
      {"overlong UTF-8", "<a>\xC0\xAF</a>", "a", XML_CONVERSION_ERROR, 0, 0},
      {"UTF-8 surrogate", "<a>\xED\xA0\x80</a>", "a", XML_CONVERSION_ERROR, 0, 0},
      {"UTF-16 with odd length",
       std::string("\xFF\xFE<\0a\0/\0>\0x", 11), "a", XML_CONVERSION_ERROR, 0, 0},
      {"UTF-16 lone surrogate",
       std::string("\xFF\xFE<\0a\0>\0\x00\xD8<\0/\0a\0>\0", 18), "a", XML_CONVERSION_ERROR, 0, 0},
  };
  for (const CodeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts from a code that no row expects, so a parser that returns without setting the result
    // is caught.
    XmlResult result{static_cast<TXmlResultCode>(99), 99, 99};
    const CXmlNode top = Parse(c.input, c.top, result);
    EXPECT_EQ(result.code, c.code) << XmlErrorText(result.code);
    // Zero can serve as "not checked" because a real position starts at 1.
    if (c.line != 0) {
      EXPECT_EQ(result.line, c.line);
    }
    if (c.column != 0) {
      EXPECT_EQ(result.column, c.column);
    }
    EXPECT_EQ(result.Failed(), XmlFailed(c.code));
    if (!XmlFailed(c.code)) {
      // An ASSERT leaves the whole test, so the rows after this one are not run when it fails.
      ASSERT_FALSE(top.IsEmpty());
      std::string name = top.Name();
      // The node keeps the spelling of the document, such as LANGUAGES, so the name is lowered
      // before the comparison; the top field of a row that succeeds must therefore be lower case.
      // The cast to unsigned char is needed because tolower is undefined for negative char values.
      for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      EXPECT_EQ(name, c.top);
    } else {
      EXPECT_TRUE(top.IsEmpty());
    }
  }
}

// A warning must not cost any content. One fault lies behind the document and one before it, and
// in both cases attributes and text are still found; the second half also shows that lookups
// ignore case after a warning.
TEST(XmlParse, WarningsKeepTheDocument) {
  XmlResult result;
  CXmlNode top = Parse("<a><b v='1'>text</b></a></a>", "a", result);
  ASSERT_EQ(result.code, XML_WARN_UNMATCHED_END_TAG);
  EXPECT_EQ(top.Child("b").Attribute("v").value_or(""), "1");
  EXPECT_EQ(top.Child("b").Fragment(0), "text");

  top = Parse("stray<a><b v='2'/></a>", "A", result);
  ASSERT_EQ(result.code, XML_WARN_NO_XML_TAG);
  EXPECT_EQ(top.Child("B").Attribute("V").value_or(""), "2");
}

TEST(XmlParse, ErrorTexts) {
  // The position in this array is the numeric code, so the order matters: index 3 belongs to
  // XML_NO_DATA and index 15 to XML_CANNOT_WRITE. A new code needs a new entry here and a higher
  // bound in the loop below.
  const char* expected[] = {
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
  for (int code = 0; code < 16; ++code) {
    EXPECT_STREQ(XmlErrorText(code), expected[code]) << code;
  }
  // -1 and 16 lie directly outside the valid range 0 to 15, where an off-by-one in the bounds
  // check would show.
  for (int code : {-1, 16, 19, 20, 1000}) {
    EXPECT_STREQ(XmlErrorText(code), "Unknown") << code;
  }
}

// Each code is exactly one of: no remark, a warning (the document comes), an error (no
// document, no file). A value outside the list is an error.
TEST(XmlParse, EachCodeIsOkAWarningOrAnError) {
  // A single kind per code makes the three groups exclusive: the checks below compare each
  // predicate with the kind, so a code that counted as both a warning and an error would fail one
  // of them.
  enum Kind { kOk, kWarning, kError };
  const struct {
    int code;
    Kind kind;
  } cases[] = {
      {XML_OK, kOk},
      {XML_WARN_UNMATCHED_END_TAG, kWarning},
      {XML_WARN_NO_XML_TAG, kWarning},
      {XML_NO_DATA, kError},
      {XML_MISSING_START_TAG_NAME, kError},
      {XML_MISSING_END_TAG_NAME, kError},
      {XML_UNMATCHED_END_TAG, kError},
      {XML_UNMATCHED_CLEAR_TAG_END, kError},
      {XML_UNEXPECTED_TOKEN, kError},
      {XML_NO_ELEMENTS, kError},
      {XML_FILE_NOT_FOUND, kError},
      {XML_FIRST_TAG_NOT_FOUND, kError},
      {XML_UNKNOWN_ENTITY, kError},
      {XML_CONVERSION_ERROR, kError},
      {XML_CANNOT_OPEN_FOR_WRITING, kError},
      {XML_CANNOT_WRITE, kError},
      {-1, kError},
      {16, kError},
      {99, kError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(XmlIsWarning(c.code), c.kind == kWarning);
    EXPECT_EQ(XmlFailed(c.code), c.kind == kError);
    // Built directly from the number, without a parse, so that the member functions are compared
    // with the free functions for write errors and out-of-range values too.
    const XmlResult result{static_cast<TXmlResultCode>(c.code), 0, 0};
    EXPECT_EQ(result.Ok(), c.kind == kOk);
    EXPECT_EQ(result.IsWarning(), c.kind == kWarning);
    EXPECT_EQ(result.Failed(), c.kind == kError);
    EXPECT_STREQ(result.Text(), XmlErrorText(c.code));
  }
  // The numbers are kept: a code latched in an int or written down stays the same code.
  EXPECT_EQ(XML_OK, 0);
  EXPECT_EQ(XML_NO_DATA, 3);
  EXPECT_EQ(XML_FILE_NOT_FOUND, 10);
  EXPECT_EQ(XML_CONVERSION_ERROR, 13);
  EXPECT_EQ(XML_CANNOT_WRITE, 15);
}

// The same document in each accepted encoding gives the same UTF-8 texts.
TEST(XmlParse, Encodings) {
  // The emoji is U+1F50B, which lies above U+FFFF. It takes four bytes in UTF-8 and a surrogate
  // pair in UTF-16, so the UTF-16 cases cover pairs as well as single units.
  const std::string text = "Größe \xD0\x9F\xD1\x80\xD0\xB8 \xF0\x9F\x94\x8B";  // ö, Russian, emoji
  const std::string xml = "<l n=\"" + text + "\">" + text + "</l>";
  std::u16string units;
  // The loop does no validation and depends on the fixture being well-formed UTF-8; a truncated
  // sequence would read past the end of the string.
  for (std::size_t i = 0; i < xml.size();) {  // small UTF-8 -> UTF-16 for the fixture
    const unsigned char b = static_cast<unsigned char>(xml[i]);
    char32_t cp;
    int n;
    // The lead byte gives the length and the top bits. For 0xD0 0x9F, n is 2 and cp starts as
    // 0x10; the next byte adds six bits, 0x10 << 6 | 0x1F, which is U+041F.
    if (b < 0x80) { cp = b; n = 1; }
    else if (b < 0xE0) { cp = b & 0x1F; n = 2; }
    else if (b < 0xF0) { cp = b & 0x0F; n = 3; }
    else { cp = b & 0x07; n = 4; }
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(xml[i + k]) & 0x3F);
    i += static_cast<std::size_t>(n);
    // Above U+FFFF the 20 bits left after subtracting 0x10000 are split in two. For U+1F50B the
    // rest is 0xF50B: the upper ten bits are 0x3D and give 0xD83D, the lower ten are 0x10B and
    // give 0xDD0B.
    if (cp >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(cp));
    }
  }
  const auto utf16 = [&](bool bigEndian, bool bom) {
    std::string out;
    if (bom) out += bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : units) {
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      // The braces matter: they build a string of exactly these two bytes, zero bytes included.
      // With parentheses the first char would be taken as a repeat count.
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  // In the cases without a byte-order mark only the content tells the byte order: the leading '<'
  // appears as 3C 00 in little endian and as 00 3C in big endian.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"UTF-8", xml},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + xml},
      {"UTF-8 with BOM and declaration",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + xml},
      {"UTF-16 LE with BOM", utf16(false, true)},
      {"UTF-16 BE with BOM", utf16(true, true)},
      {"UTF-16 LE without BOM", utf16(false, false)},
      {"UTF-16 BE without BOM", utf16(true, false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XmlResult result;
    const CXmlNode top = Parse(c.bytes, "L", result);
    ASSERT_EQ(result.code, XML_OK) << XmlErrorText(result.code);
    EXPECT_EQ(top.Fragment(0), text);
    EXPECT_EQ(top.Attribute("n").value_or("none"), text);
  }
}

TEST(XmlNode, CaseInsensitiveLookups) {
  XmlResult result;
  const CXmlNode top = Parse(
      "<languages>"
      "<language name='DE'><LabelAc>Code</LabelAc></language>"
      "<Language NAME='en'><labelac>Code EN</labelac><Empty attr=''/></Language>"
      "</languages>",
      "Languages", result);
  ASSERT_EQ(result.code, XML_OK);
  // Two children match here, since "Language" is equal to "language" when case is ignored; Child
  // gives the first in document order, which is the one named DE.
  EXPECT_EQ(top.Child("LANGUAGE").Attribute("name").value_or(""), "DE");
  // ChildWith compares the attribute value without regard to case as well: "de" finds name='DE'. A
  // child that lacks the attribute does not match, as the "code" lookup further down shows.
  EXPECT_EQ(top.ChildWith("language", "name", "de").Child("LABELAC").Fragment(0), "Code");
  EXPECT_EQ(top.ChildWith("LANGUAGE", "Name", "EN").Child("LabelAc").Fragment(0), "Code EN");
  EXPECT_TRUE(top.ChildWith("language", "name", "RU").IsEmpty());
  EXPECT_TRUE(top.ChildWith("language", "code", "DE").IsEmpty());
  // Case folding is ASCII only: no letter becomes another by accident.
  EXPECT_TRUE(top.Child("languagf").IsEmpty());
  // The search covers the children only; the node itself is never a candidate.
  EXPECT_TRUE(top.Child("languages").IsEmpty());
  const CXmlNode empty = top.ChildWith("language", "name", "EN").Child("empty");
  ASSERT_FALSE(empty.IsEmpty());
  EXPECT_EQ(empty.Name(), "Empty");
  // An attribute that is present but empty gives an empty string, a missing one gives nullopt.
  // Callers that use value_or("") cannot tell the two apart.
  EXPECT_EQ(empty.Attribute("ATTR"), std::optional<std::string>(""));
  EXPECT_EQ(empty.Attribute("other"), std::nullopt);
}

// A child element ends one text fragment and starts the next. Plain text is trimmed and its
// entities are resolved, CDATA keeps its blanks and markup characters, and a comment adds nothing.
// The text inside Hint belongs to Hint, so the top element has three fragments.
TEST(XmlNode, Fragments) {
  XmlResult result;
  const CXmlNode top = Parse(
      "<l>\n   first line  \n<br/>second &amp; &lt;more&gt;<Hint>h</Hint>"
      "<![CDATA[ <raw> ]]><!-- no fragment --></l>",
      "l", result);
  ASSERT_EQ(result.code, XML_OK);
  ASSERT_EQ(top.FragmentCount(), 3);
  EXPECT_EQ(top.Fragment(0), "first line");
  EXPECT_EQ(top.Fragment(1), "second & <more>");
  EXPECT_EQ(top.Fragment(2), " <raw> ");
  // An index outside 0 to FragmentCount() - 1 gives an empty string, so a caller can read a
  // fragment without checking the count first.
  EXPECT_EQ(top.Fragment(3), "");
  EXPECT_EQ(top.Fragment(-1), "");
  EXPECT_EQ(top.JoinedFragments(), "first line\nsecond & <more>\n <raw> ");
  EXPECT_EQ(top.Child("hint").JoinedFragments(), "h");
  EXPECT_EQ(top.Child("br").FragmentCount(), 0);
  EXPECT_EQ(top.Child("br").JoinedFragments(), "");

  // Children holds elements only, in document order; text, CDATA and the comment do not appear.
  const std::vector<CXmlNode> children = top.Children();
  ASSERT_EQ(children.size(), 2u);
  EXPECT_EQ(children[0].Name(), "br");
  EXPECT_EQ(children[1].Name(), "Hint");
}

TEST(XmlNode, EmptyHandlesFailEveryLookup) {
  XmlResult result;
  const CXmlNode failed = Parse("<a>", "a", result);
  ASSERT_NE(result.code, XML_OK);
  // Three ways to get an empty handle: default construction, a failed parse and a lookup without a
  // match. They must behave alike, because callers chain lookups and test only the last result.
  for (CXmlNode empty : {CXmlNode(), failed, Parse("<a/>", "a", result).Child("missing")}) {
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.Name(), "");
    EXPECT_TRUE(empty.Child("a").Child("b").IsEmpty());
    EXPECT_TRUE(empty.ChildWith("a", "b", "c").Child("d").IsEmpty());
    EXPECT_EQ(empty.Child("x").Attribute("y"), std::nullopt);
    EXPECT_EQ(empty.FragmentCount(), 0);
    EXPECT_EQ(empty.Fragment(0), "");
    EXPECT_EQ(empty.JoinedFragments(), "");
    EXPECT_TRUE(empty.Children().empty());
    EXPECT_TRUE(empty.AddChild("x").IsEmpty());
    // Has no return value to check, so the lookup after it shows that nothing was stored.
    empty.AddAttribute("x", "1");
    EXPECT_EQ(empty.Attribute("x"), std::nullopt);
  }
}

TEST(XmlNode, HandleKeepsTheDocumentAlive) {
  // Declared outside the block so that it outlives the top handle and the result. Once the block
  // ends, this handle to an inner node alone has to keep the tree alive.
  CXmlNode inner;
  {
    XmlResult result;
    const CXmlNode top = Parse("<a><b><c v='kept'>t</c></b></a>", "a", result);
    inner = top.Child("b").Child("c");
  }
  EXPECT_EQ(inner.Attribute("v").value_or(""), "kept");
  EXPECT_EQ(inner.Fragment(0), "t");
  CXmlNode copy = inner;
  // Dropping one handle must not release a document that another handle still refers to.
  inner = CXmlNode();
  EXPECT_EQ(copy.Name(), "c");
}

// Elements that a caller does not know are kept in the tree and do not disturb the search: the
// wanted element comes last, after 5000 others, which makes 5001 children.
TEST(XmlParse, ManyUnknownElementsAreRead) {
  std::string xml = "<languages>";
  for (int i = 0; i < 5000; ++i) {
    xml += "<unknown" + std::to_string(i) + " a='" + std::to_string(i) + "'>x</unknown" +
           std::to_string(i) + ">";
  }
  xml += "<language name='EN'><labelTitel>T</labelTitel></language></languages>";
  XmlResult result;
  const CXmlNode top = Parse(xml, "languages", result);
  ASSERT_EQ(result.code, XML_OK);
  EXPECT_EQ(top.Children().size(), 5001u);
  EXPECT_EQ(top.ChildWith("language", "name", "en").Child("labeltitel").Fragment(0), "T");
}

TEST(XmlParse, DeepNestingIsRefused) {
  // The documents are well formed, so only the depth can make them fail. The last value is far
  // beyond the limit, to show that such input ends in an error code rather than an exhausted
  // stack.
  for (int depth : {200, 300, 100000}) {
    SCOPED_TRACE(depth);
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<e>";
    for (int i = 0; i < depth; ++i) xml += "</e>";
    XmlResult result;
    const CXmlNode top = Parse(xml, "e", result);
    if (depth <= 256) {
      EXPECT_EQ(result.code, XML_OK);
      EXPECT_FALSE(top.IsEmpty());
    } else {
      EXPECT_EQ(result.code, XML_UNEXPECTED_TOKEN);
      EXPECT_EQ(result.line, 1);
      // Each "<e>" takes three columns, so 256 accepted tags fill columns 1 to 768 and the refused
      // one starts at 769. The depths 200 and 300 only bracket the limit; this column fixes it at
      // 256.
      EXPECT_EQ(result.column, 1 + 3 * 256);  // the 257th start tag
      EXPECT_TRUE(top.IsEmpty());
    }
  }
}

// Every proper prefix of a document (a file cut off while being written) is an
// error with an empty handle, never a partial document.
TEST(XmlParse, TruncatedDocumentsAreErrors) {
  // The text must end with the last '>' and no line break. With a line break at the end, the
  // prefix without it would already be a complete document and the loop would fail on it.
  const std::string xml =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<languages>\n"
      "\t<language name=\"DE\">\n\t\t<LabelAc>Code &amp; mehr<Hint>Tipp</Hint></LabelAc>\n"
      "\t\t<!-- c --><x><![CDATA[d]]></x>\n\t</language>\n</languages>";
  for (std::size_t length = 0; length < xml.size(); ++length) {
    SCOPED_TRACE(length);
    XmlResult result;
    // Calls the parser directly with a shorter length; the bytes behind the cut are still in
    // memory, so a parser that read past the given size would find the rest of the document.
    const CXmlNode top = XmlParseBuffer(xml.data(), length, "languages", result);
    EXPECT_TRUE(IsParseError(result.code)) << result.Text();
    EXPECT_TRUE(result.Failed());
    EXPECT_TRUE(top.IsEmpty());
  }
  XmlResult result;
  // The uncut text parses without a remark, which proves that the failures above come from the cut
  // alone.
  EXPECT_FALSE(Parse(xml, "languages", result).IsEmpty());
  EXPECT_EQ(result.code, XML_OK);
}

TEST(XmlParse, RandomBytesNeverCrash) {
  // The fixed seed gives the same byte sequences on each run, so a failing round can be
  // reproduced.
  std::mt19937 random(12345);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 200), '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Half of the rounds start like a tag, which takes them into the tag parsing more often than
    // pure noise would. An empty string has no first byte to replace and is skipped.
    if (round % 2 == 0 && !bytes.empty()) bytes[0] = '<';
    XmlResult result;
    const CXmlNode top = Parse(bytes, "", result);
    EXPECT_TRUE(result.Ok() || result.IsWarning() || IsParseError(result.code)) << result.Text();
    EXPECT_EQ(top.IsEmpty(), result.Failed());
  }
}

// Gives each test a folder of its own. Process id and test name are both part of the path, so test
// programs running at the same time do not share files.
class XmlParseFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("kavo_xml_parse_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  // GoogleTest calls this even after an ASSERT has ended the test body, so the folder goes away on
  // failure too.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(XmlParseFileTest, FileCases) {
  const std::string good = (dir_ / "good.xml").string();
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before anything reads it.
  std::ofstream(good, std::ios::binary) << "\xEF\xBB\xBF<languages><language name='DE'/></languages>";
  const std::string empty = (dir_ / "empty.xml").string();
  std::ofstream(empty, std::ios::binary) << "";
  const std::string huge = (dir_ / "huge.xml").string();
  {
    std::ofstream(huge, std::ios::binary) << "<a>";
    // Grows the file to 65 MiB; the added part reads as zero bytes. Although it starts with a tag,
    // the table expects XML_NO_DATA, the same code as for an empty file.
    std::filesystem::resize_file(huge, 65u * 1024u * 1024u);  // sparse, cheap
  }
  const struct {
    std::string path;
    TXmlResultCode code;
  } cases[] = {
      {good, XML_OK},
      {(dir_ / "missing.xml").string(), XML_FILE_NOT_FOUND},
      {dir_.string(), XML_FILE_NOT_FOUND},
      {"", XML_FILE_NOT_FOUND},
      {empty, XML_NO_DATA},
      {huge, XML_NO_DATA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Line and column start at 99 so that the zero checks below prove that a failed file read
    // resets them.
    XmlResult result{static_cast<TXmlResultCode>(99), 99, 99};
    const CXmlNode top = XmlParseFile(c.path, "LANGUAGES", result);
    EXPECT_EQ(result.code, c.code);
    EXPECT_EQ(top.IsEmpty(), c.code != XML_OK);
    if (c.code != XML_OK) {
      EXPECT_EQ(result.line, 0);
      EXPECT_EQ(result.column, 0);
    }
  }
  XmlResult result;
  EXPECT_EQ(XmlParseFile(good, "languages", result).Child("language").Attribute("name"),
            std::optional<std::string>("DE"));
}

}  // namespace
