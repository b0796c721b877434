/*
 * Builds a backup's file name, claims it on disk and works out the per-user folder. The functions
 * keep no state: what Name and UserFolder return fits Reserve as its proposed name and folder.
 * Reserve does not create the folder, so it must exist before the call.
 */
#include "app/backup_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "config/config_files.h"

namespace fs = std::filesystem;

namespace backup_file {

std::string Name(std::string_view serialText, long serialNumber) {
  std::string digits;
  for (char c : serialText) {
    if (c >= '0' && c <= '9') digits += c;
  }
  return digits.empty() ? TConfigFiles::ProposedFileName(serialNumber) : "config_" + digits + ".xml";
}

std::string Reserve(const std::string& folder, const std::string& proposed, std::string& error) {
  const fs::path base = fs::path(folder) / proposed;
  for (int n = 1; n <= 10000; ++n) {
    // The first try uses the proposed name as it is; later ones put the number before the
    // extension: config_12.xml, then config_12_2.xml.
    const fs::path next = n == 1 ? base
                                 : fs::path(folder) / (base.stem().string() + "_" + std::to_string(n) +
                                                       base.extension().string());
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return next.string();
    }
    // Only a taken name is worth another number; any other error ends the search at once.
    if (errno != EEXIST) {
      error = next.string() + ": " + std::strerror(errno);
      return "";
    }
  }
  error = base.string() + ": every numbered name is taken";
  return "";
}

std::string UserFolder(const TEnvironmentLookup& environment) {
  const char* data = environment ? environment("XDG_DATA_HOME") : nullptr;
  // A relative XDG_DATA_HOME is ignored and HOME is tried instead.
  if (data && *data == '/') return (fs::path(data) / "kavo-programmer" / "backups").string();
  const char* home = environment ? environment("HOME") : nullptr;
  if (home && *home == '/') {
    return (fs::path(home) / ".local" / "share" / "kavo-programmer" / "backups").string();
  }
  return "";
}

}  // namespace backup_file
