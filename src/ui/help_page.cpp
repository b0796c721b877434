/*
 * Turns a language code into a guide folder through a fixed table, then probes the disk on every
 * call and returns the first page found, so nothing is remembered between calls.
 */
#include "ui/help_page.h"

#include <cctype>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

struct GuideLanguage {
  const char* code;    // the program state's LanguageCode
  const char* folder;  // the guide's folder, an ISO 639-1 code
};

constexpr GuideLanguage kGuideLanguages[] = {
    {"DE", "de"}, {"EN", "en"}, {"RU", "ru"}, {"SP", "es"}, {"F", "fr"}, {"I", "it"},
};

constexpr const char* kFallbackFolder = "en";

std::string Upper(std::string text) {
  // toupper is undefined for negative values, which bytes above 127 are where char is signed.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

bool IsFile(const fs::path& path) {
  // With the error_code overload a path that cannot be examined counts as no file instead of
  // throwing.
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::string GuideFolderOfLanguage(const std::string& languageCode) {
  const std::string code = Upper(languageCode);
  for (const GuideLanguage& language : kGuideLanguages) {
    if (code == language.code) return language.folder;
  }
  return "";
}

std::string HelpPageForLanguage(const std::string& helpFile, const std::string& languageCode) {
  if (helpFile.empty()) return helpFile;
  const fs::path folder = fs::path(helpFile).parent_path();
  const std::string own = GuideFolderOfLanguage(languageCode);
  // An empty folder name would yield the index.html beside the guides and skip the English one.
  if (!own.empty()) {
    const fs::path page = folder / own / "index.html";
    if (IsFile(page)) return page.string();
  }
  const fs::path fallback = folder / kFallbackFolder / "index.html";
  if (IsFile(fallback)) return fallback.string();
  return helpFile;
}
