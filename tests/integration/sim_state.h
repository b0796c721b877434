// The simulated handset's state file as the tests read it: the handset's own truth
// about its settings, one "key = value" line each.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

/// The state file as key -> value ("#" lines and lines without " = " skipped).
inline std::map<std::string, std::string> ReadSimulatorState(const std::filesystem::path& file) {
  std::map<std::string, std::string> state;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find(" = ");
    if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
    state[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return state;
}
