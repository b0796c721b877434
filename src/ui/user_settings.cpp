#include "ui/user_settings.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <cstdint>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A settings file holds a few short lines; anything much larger is not ours.
constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  std::size_t from = 0, to = text.size();
  while (from < to && std::isspace(static_cast<unsigned char>(text[from]))) ++from;
  while (to > from && std::isspace(static_cast<unsigned char>(text[to - 1]))) --to;
  return std::string(text.substr(from, to - from));
}

// The lines of the settings file: none when there is no file; nullopt when something
// is there that cannot be read as one (a folder, no permission, far too large).
std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  if (path.empty()) return std::nullopt;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (status.type() == fs::file_type::not_found) return lines;
  if (error || status.type() != fs::file_type::regular) return std::nullopt;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error || size > kMaxSettingsBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The key of a "key=value" line; "" for any other line.
std::string KeyOf(const std::string& line) {
  const std::size_t equals = line.find('=');
  return equals == std::string::npos ? std::string() : Trim(std::string_view(line).substr(0, equals));
}

}  // namespace

std::string LanguageCodeForLocale(std::string_view locale) {
  // "ll_CC.codeset@modifier": the language is the letters before "_", "." or "@".
  std::size_t end = 0;
  while (end < locale.size() && std::isalpha(static_cast<unsigned char>(locale[end]))) ++end;
  if (end < locale.size() && locale[end] != '_' && locale[end] != '.' && locale[end] != '@') {
    return "";
  }
  const std::string language = Lower(locale.substr(0, end));
  struct Pair {
    const char* language;
    const char* code;
  };
  static const Pair pairs[] = {{"de", "DE"}, {"en", "EN"}, {"ru", "RU"},
                               {"es", "SP"}, {"fr", "F"},  {"it", "I"}};
  for (const Pair& pair : pairs) {
    if (language == pair.language) return pair.code;
  }
  return "";
}

std::string LanguageCodeFromEnvironment(const TEnvironmentLookup& environment) {
  if (!environment) return "";
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = environment(name);
    if (value != nullptr && *value != '\0') return LanguageCodeForLocale(value);
  }
  return "";
}

bool IsLanguageCode(std::string_view code) {
  for (const char* known : {"DE", "EN", "RU", "SP", "F", "I"}) {
    if (code == known) return true;
  }
  return false;
}

std::string UserSettingsPath(const TEnvironmentLookup& environment) {
  if (!environment) return "";
  fs::path folder;
  const char* config = environment("XDG_CONFIG_HOME");
  const char* home = environment("HOME");
  // The XDG rule: a relative XDG_CONFIG_HOME is ignored.
  if (config != nullptr && *config != '\0' && fs::path(config).is_absolute()) {
    folder = config;
  } else if (home != nullptr && *home != '\0' && fs::path(home).is_absolute()) {
    folder = fs::path(home) / ".config";
  } else {
    return "";
  }
  return (folder / "kavo-programmer" / "settings.conf").string();
}

std::string ReadUserSetting(const std::string& path, std::string_view key) {
  std::string value;
  const std::optional<std::vector<std::string>> lines = ReadLines(path);
  if (!lines) return value;
  for (const std::string& line : *lines) {
    if (KeyOf(line) != key) continue;
    value = Trim(std::string_view(line).substr(line.find('=') + 1));  // the last one wins
  }
  return value;
}

bool WriteUserSetting(const std::string& path, std::string_view key, std::string_view value) {
  if (path.empty() || key.empty()) return false;
  // A file that is there but cannot be read is not overwritten: it may be someone's.
  std::optional<std::vector<std::string>> read = ReadLines(path);
  if (!read) return false;
  std::vector<std::string>& lines = *read;
  const std::string entry = std::string(key) + "=" + std::string(value);
  bool replaced = false;
  for (std::string& line : lines) {
    if (KeyOf(line) != key) continue;
    line = replaced ? std::string() : entry;
    replaced = true;
  }
  if (!replaced) lines.push_back(entry);

  std::error_code error;
  const fs::path target(path);
  if (target.has_parent_path()) fs::create_directories(target.parent_path(), error);
  if (error) return false;
  // Written beside the file and renamed over it: a failed write leaves the old file.
  const fs::path temporary = target.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : lines) {
      if (!line.empty()) out << line << '\n';
    }
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temporary, error);
      return false;
    }
  }
  fs::rename(temporary, target, error);
  if (error) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return false;
  }
  return true;
}
