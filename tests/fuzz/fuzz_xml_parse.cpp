// Fuzz target: the XML access on arbitrary bytes (language and configuration
// files come from outside). Parses, then walks every element of the result with
// the lookups the language catalogue and the configuration load use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "xml/xml_access.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // libFuzzer's input is not terminated; the parser must not rely on that, but
  // give it a private copy so that any overread shows up at the copy's end.
  std::vector<std::uint8_t> copy(data, data + size);
  copy.push_back(0);

  for (const char* top : {"", "languages", "wurzelKAVELIN"}) {
    XmlResult result;
    const CXmlNode root = XmlParseBuffer(copy.data(), size, top, result);
    if (root.IsEmpty() != result.Failed() || XmlErrorText(result.code) == nullptr) {
      __builtin_trap();
    }
    std::vector<CXmlNode> pending{root};
    std::size_t visited = 0;
    while (!pending.empty() && visited < 100000) {
      const CXmlNode node = pending.back();
      pending.pop_back();
      ++visited;
      const std::string name = node.Name();
      (void)node.Attribute("name");
      (void)node.Attribute("value");
      (void)node.ChildWith("language", "name", "DE").Child("labelTitel").Fragment(0);
      (void)node.Child("Hint").JoinedFragments();
      const int count = node.FragmentCount();
      for (int i = -1; i <= count; ++i) {
        (void)node.Fragment(i);
      }
      (void)node.JoinedFragments();
      if (!name.empty()) {
        (void)node.Child(name);
      }
      for (const CXmlNode& child : node.Children()) {
        pending.push_back(child);
      }
    }
  }
  return 0;
}
