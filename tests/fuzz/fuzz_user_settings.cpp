// Random settings files and locale names: reading never crashes or hangs, a value
// read is one line's, and a value written is read back with the file's other keys
// kept; a locale name maps to one of the six codes or to none.
//
// Input: the first byte splits the rest into a settings file and a locale name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ui/user_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/kavo-fuzz-settings-" + std::to_string(getpid()) + ".conf";
  if (size == 0) return 0;
  const std::size_t split = 1 + (data[0] % size);
  const std::string file(reinterpret_cast<const char*>(data) + 1, split - 1);
  const std::string locale(reinterpret_cast<const char*>(data) + split, size - split);

  const std::string code = LanguageCodeForLocale(locale);
  if (!code.empty() && !IsLanguageCode(code)) std::abort();

  if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  const std::string port = ReadUserSetting(path, "port");
  const std::string before = ReadUserSetting(path, kLanguageSetting);
  if (before.find('\n') != std::string::npos) std::abort();
  if (WriteUserSetting(path, kLanguageSetting, "RU")) {
    if (ReadUserSetting(path, kLanguageSetting) != "RU") std::abort();
    // Every other key keeps its value.
    if (ReadUserSetting(path, "port") != port) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
