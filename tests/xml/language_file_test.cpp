// Completeness check of the shipped language file data/languages.xml: all six
// languages, every key of the key table in each, and every element (component,
// key, Hint child) that one language has present and non-empty in all others.
// The check itself is tested on small fixtures first, so that a broken check
// cannot pass silently.
#include <gtest/gtest.h>

#include <cctype>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "xml/xml_access.h"

namespace {

// Values of the name attribute of the language elements. The order here is the order in which
// missing languages are reported; the later checks go through a sorted map instead.
const std::vector<std::string> kLanguageCodes = {"DE", "EN", "RU", "SP", "F", "I"};

// Every key the program reads from a language element.
std::vector<std::string> KeyTable() {
  // The 22 names without a regular pattern; the loops below add 6 + 28 + 7 more, which makes 63
  // keys.
  std::vector<std::string> keys = {
      "labelTitel",   "labelTAGnr",    "labelVersion",  "LabelAkku",     "LabelBatterie",
      "labelProVariant", "labelDatei", "labelDatei1",   "labelDatei2",   "labelDatei3",
      "labelDatei4",  "labelSprache",  "labelHilfe",    "labelAbout",    "labelHomepage",
      "labelURL1",    "labelURL2",     "TabSheetTramveko", "labelBrelquin", "labelOSKUR",
      "labelAnleitung", "labelNoBrowser"};
  for (int i = 1; i <= 6; ++i) keys.push_back("labelSprache" + std::to_string(i));
  for (int i = 1; i <= 28; ++i) keys.push_back("labelStatus" + std::to_string(i));
  // These are elements of their own, such as labelStatus22Hint, and not Hint children of
  // labelStatus22.
  for (int i = 22; i <= 28; ++i) keys.push_back("labelStatus" + std::to_string(i) + "Hint");
  return keys;
}

// Used to compare element names regardless of case. The cast to unsigned char is needed because
// std::tolower is undefined for negative values, which a plain char can have for bytes above 0x7F.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// What is kept for one element. The map key is in lower case, so the original spelling has to be
// stored here for the messages.
struct Entry {
  std::string path;  // as written in the first language that has it
  std::string text;
};

// Elements of one language element: each child ("LabelAc") and each element
// below a child ("LabelAc/Hint"), keyed case-insensitively. Line-break elements
// inside a text are part of the text, not elements of their own.
std::map<std::string, Entry> ElementsOf(const CXmlNode& language, std::vector<std::string>& problems,
                                        const std::string& code) {
  std::map<std::string, Entry> entries;
  for (const CXmlNode& child : language.Children()) {
    const std::string path = child.Name();
    // emplace does not overwrite, so for a duplicate the first text counts and the second is just
    // reported. Names that differ in case alone are duplicates too.
    if (!entries.emplace(Lower(path), Entry{path, child.JoinedFragments()}).second) {
      problems.push_back("language " + code + " has the element " + path + " twice");
    }
    for (const CXmlNode& inner : child.Children()) {
      // Without this, two line breaks in one text would be reported as a duplicate, and a language
      // that breaks a line elsewhere would seem to lack an element.
      if (Lower(inner.Name()) == "br") continue;
      const std::string innerPath = path + "/" + inner.Name();
      if (!entries.emplace(Lower(innerPath), Entry{innerPath, inner.JoinedFragments()}).second) {
        problems.push_back("language " + code + " has the element " + innerPath + " twice");
      }
    }
  }
  return entries;
}

// All problems found; empty when the file is complete.
std::vector<std::string> CheckLanguages(const CXmlNode& languages, const std::vector<std::string>& codes,
                                        const std::vector<std::string>& keys) {
  // Problems are collected in a fixed order: missing languages and duplicates, then the key table,
  // then the comparison between languages. The fixtures compare the whole list, so changing this
  // order breaks them. A key that one language lacks and another has is reported twice, once as a
  // key and once as an element.
  std::vector<std::string> problems;
  std::map<std::string, std::map<std::string, Entry>> byLanguage;
  for (const std::string& code : codes) {
    const CXmlNode language = languages.ChildWith("language", "name", code);
    if (language.IsEmpty()) {
      problems.push_back("language " + code + " is missing");
      // A missing language stays out of byLanguage, so it gives a single message and not one more
      // for every key and element.
      continue;
    }
    byLanguage[code] = ElementsOf(language, problems, code);
  }
  // Union of all elements, remembering one language that has a text for each.
  std::map<std::string, std::pair<std::string, std::string>> textOwner;  // key -> (code, text)
  std::map<std::string, std::string> pathOf;
  // The map is sorted by code and emplace keeps the first entry, so the spelling in pathOf and the
  // owner of a text come from the first code in that order: DE before EN.
  for (const auto& [code, entries] : byLanguage) {
    for (const auto& [key, entry] : entries) {
      pathOf.emplace(key, entry.path);
      if (!entry.text.empty()) textOwner.emplace(key, std::make_pair(code, entry.text));
    }
  }
  for (const std::string& keyName : keys) {
    for (const auto& [code, entries] : byLanguage) {
      // The entries are keyed in lower case, so the key has to be converted before it is looked
      // up.
      if (entries.count(Lower(keyName)) == 0) {
        problems.push_back("language " + code + " lacks the key " + keyName);
      } else if (entries.at(Lower(keyName)).text.empty()) {
        // Stricter than the comparison below: a key from the table needs a text even if it is
        // empty in every language.
        problems.push_back("language " + code + " has an empty text for the key " + keyName);
      }
    }
  }
  for (const auto& [code, entries] : byLanguage) {
    // pathOf holds every element that at least one language has, so each language is measured
    // against all the others and none serves as the master.
    for (const auto& [key, path] : pathOf) {
      const auto found = entries.find(key);
      const auto owner = textOwner.find(key);
      if (found == entries.end()) {
        // An element without an owner is empty wherever it occurs, and that is accepted. The owner
        // cannot be the language being checked, since its own text is empty here.
        problems.push_back("language " + code + " lacks the element " + path);
      } else if (found->second.text.empty() && owner != textOwner.end()) {
        problems.push_back("language " + code + " has an empty text in " + path + " where " +
                           owner->second.first + " has \"" + owner->second.second + "\"");
      }
    }
  }
  return problems;
}

// Runs a fixture through the parser and the same check as the real file, but from memory.
std::vector<std::string> CheckText(const std::string& xml, const std::vector<std::string>& codes,
                                   const std::vector<std::string>& keys) {
  XmlResult result;
  const CXmlNode top = XmlParseBuffer(xml.data(), xml.size(), "languages", result);
  return CheckLanguages(top, codes, keys);
}

// Puts one problem on each line for the failure message; an empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

// Two languages and one key are enough to trigger the different kinds of problem. The complete
// case also mixes upper and lower case in 'en', labeltitel and hint, and must still give no
// problem. With the key missing everywhere, the languages agree with each other, so the key table
// alone can reveal it.
TEST(LanguageCheck, FindsWhatIsMissing) {
  const std::vector<std::string> codes = {"DE", "EN"};
  const std::vector<std::string> keys = {"labelTitel"};
  const struct {
    const char* what;
    std::string xml;
    std::vector<std::string> expected;
  } cases[] = {
      {"complete",
       "<languages><language name='DE'><labelTitel>T</labelTitel><LabelAc>A<Hint>h</Hint></LabelAc>"
       "<LabelB>x<br/>y</LabelB></language>"
       "<language name='en'><labeltitel>T</labeltitel><LabelAc>A<hint>h</hint></LabelAc>"
       "<LabelB>x<br/>y</LabelB></language></languages>",
       {}},
      {"language missing", "<languages><language name='DE'><labelTitel>T</labelTitel></language></languages>",
       {"language EN is missing"}},
      {"component missing",
       "<languages><language name='DE'><labelTitel>T</labelTitel><LabelAc>A</LabelAc></language>"
       "<language name='EN'><labelTitel>T</labelTitel></language></languages>",
       {"language EN lacks the element LabelAc"}},
      {"hint missing",
       "<languages><language name='DE'><labelTitel>T</labelTitel><LabelAc>A</LabelAc></language>"
       "<language name='EN'><labelTitel>T</labelTitel><LabelAc>A<Hint>h</Hint></LabelAc></language></languages>",
       {"language DE lacks the element LabelAc/Hint"}},
      {"empty text",
       "<languages><language name='DE'><labelTitel>T</labelTitel><LabelAc>A</LabelAc></language>"
       "<language name='EN'><labelTitel>T</labelTitel><LabelAc></LabelAc></language></languages>",
       {"language EN has an empty text in LabelAc where DE has \"A\""}},
      {"key missing everywhere",
       "<languages><language name='DE'/><language name='EN'/></languages>",
       {"language DE lacks the key labelTitel", "language EN lacks the key labelTitel"}},
      {"duplicate element",
       "<languages><language name='DE'><labelTitel>T</labelTitel><labelTitel>U</labelTitel></language>"
       "<language name='EN'><labelTitel>T</labelTitel></language></languages>",
       {"language DE has the element labelTitel twice"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Comparing the full list catches superfluous messages as well as missing ones.
    EXPECT_EQ(CheckText(c.xml, codes, keys), c.expected);
  }
}

class LanguageFile : public ::testing::Test {
protected:
  // The path starts at the source directory, a macro the build has to define, so the tests do not
  // depend on the directory they are started from.
  static CXmlNode Load(XmlResult& result) {
    return XmlParseFile(std::string(KAVO_SOURCE_DIR) + "/data/languages.xml", "languages", result);
  }
};

TEST_F(LanguageFile, ParsesWithoutErrorOrWarning) {
  XmlResult result;
  const CXmlNode top = Load(result);
  // Any code other than XML_OK fails here, even if a tree was built. The position is part of the
  // message, so the place in the language file can be found directly.
  EXPECT_EQ(result.code, XML_OK) << XmlErrorText(result.code) << " at line " << result.line
                                 << ", column " << result.column;
  EXPECT_FALSE(top.IsEmpty());
}

TEST_F(LanguageFile, IsComplete) {
  XmlResult result;
  const CXmlNode top = Load(result);
  // Stops here if there is no tree. Going on would report all six languages as missing and hide
  // the parse error that caused it.
  ASSERT_FALSE(top.IsEmpty()) << XmlErrorText(result.code);
  const std::vector<std::string> problems = CheckLanguages(top, kLanguageCodes, KeyTable());
  // Prints every problem at once, so a translator can work through the list in one go.
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << Join(problems);
  // Checks nothing; it prints figures per language for the test log. Only children with a Hint
  // element inside them count as hints, so labelStatus22Hint adds to the elements but not to the
  // hints.
  for (const std::string& code : kLanguageCodes) {
    const CXmlNode language = top.ChildWith("language", "name", code);
    std::size_t hints = 0;
    for (const CXmlNode& child : language.Children()) hints += child.Child("Hint").IsEmpty() ? 0 : 1;
    std::cout << "language " << code << ": " << language.Children().size() << " elements, "
              << hints << " with a Hint\n";
  }
}

}  // namespace
