// The includes of src/ run only down the layers of docs/architecture.md: each folder
// includes its own headers and those of the layers below it that it uses; only gui-qt/
// includes Qt, only xml/ includes pugixml, only register/ includes a database library;
// values/, varproc/ and text/ include nothing of ours but themselves; sim/ includes
// nothing of the tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Which folders of src/ each folder may include from (itself always).
const std::map<std::string, std::set<std::string>>& AllowedLayers() {
  static const std::map<std::string, std::set<std::string>> allowed = {
      {"text", {}},
      {"values", {}},
      {"varproc", {}},
      {"serial", {"values", "varproc"}},
      {"sim", {}},
      {"controls", {"text"}},
      {"xml", {"text"}},
      {"ui", {"controls", "xml", "text"}},
      {"editors", {"ui", "controls", "xml", "text"}},
      {"config", {"ui", "editors", "controls", "xml", "text"}},
      {"dialogue", {"ui", "editors", "controls", "xml", "text", "serial", "values", "varproc"}},
      {"register", {"text"}},
      {"app", {"register", "ui", "editors", "config", "dialogue", "controls", "xml", "text",
               "serial", "values", "varproc"}},
      {"cli", {"app", "register", "ui", "editors", "config", "dialogue", "controls", "xml", "text",
               "serial", "values", "varproc"}},
      {"gui-qt", {"app", "register", "ui", "editors", "config", "dialogue", "controls", "xml",
                  "text", "serial", "values", "varproc"}},
  };
  return allowed;
}

struct Include {
  std::string file;
  int line;
  std::string target;  // as written between the quotes or brackets
  bool angled;
};

// The target of an include line ("#include <x>" or "#include "x""), or none.
bool ParseInclude(const std::string& text, std::string& target, bool& angled) {
  std::size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos || text[i] != '#') return false;
  i = text.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || text.compare(i, 7, "include") != 0) return false;
  i = text.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (text[i] != '<' && text[i] != '"')) return false;
  angled = text[i] == '<';
  const std::size_t end = text.find(angled ? '>' : '"', i + 1);
  if (end == std::string::npos) return false;
  target = text.substr(i + 1, end - i - 1);
  return true;
}

std::vector<Include> IncludesOf(const fs::path& file, const fs::path& root) {
  std::vector<Include> found;
  std::ifstream in(file);
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    std::string target;
    bool angled = false;
    if (ParseInclude(text, target, angled)) {
      found.push_back({fs::relative(file, root).string(), line, target, angled});
    }
  }
  return found;
}

bool IsSource(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".cpp" || ext == ".inc";
}

TEST(Layering, IncludesRunOnlyDownTheLayers) {
  const fs::path src = fs::path(KAVO_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src));
  std::size_t checked = 0;
  for (const fs::directory_entry& folder : fs::directory_iterator(src)) {
    if (!folder.is_directory()) continue;
    const std::string layer = folder.path().filename().string();
    const auto rule = AllowedLayers().find(layer);
    ASSERT_NE(rule, AllowedLayers().end()) << "src/" << layer << " is no known layer";
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.path())) {
      if (!entry.is_regular_file() || !IsSource(entry.path())) continue;
      for (const Include& include : IncludesOf(entry.path(), src)) {
        ++checked;
        const std::string where = include.file + ":" + std::to_string(include.line) + " " +
                                  include.target;
        if (include.angled) {
          const bool qt = include.target.rfind("Q", 0) == 0 || include.target.rfind("qt", 0) == 0;
          EXPECT_TRUE(!qt || layer == "gui-qt") << where << ": Qt below the window";
          const bool pugi = include.target.rfind("pugi", 0) == 0;
          EXPECT_TRUE(!pugi || layer == "xml") << where << ": pugixml outside xml/";
          const bool database = include.target.rfind("SQLiteCpp", 0) == 0 ||
                                include.target.rfind("sqlite3", 0) == 0 ||
                                include.target.rfind("pqxx", 0) == 0;
          EXPECT_TRUE(!database || layer == "register") << where << ": a database outside register/";
          continue;
        }
        const std::string::size_type slash = include.target.find('/');
        if (slash == std::string::npos) continue;  // a file beside it (generated tables)
        const std::string target = include.target.substr(0, slash);
        if (!AllowedLayers().count(target)) continue;  // not one of ours
        EXPECT_TRUE(target == layer || rule->second.count(target))
            << where << ": src/" << layer << " may not include src/" << target;
      }
    }
  }
  EXPECT_GT(checked, 100u) << "the scan found hardly any includes";
}

}  // namespace
