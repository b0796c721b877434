/*
 * Builds the port list texts from two sources: the ports sysfs shows at the time of the call, and
 * a process-wide table of extra ports that lasts until it is changed. Listing, adding, removing
 * and clearing lock the same mutex around that table.
 */
#include "serial/port_list.h"

#include <cstdio>
#include <mutex>
#include <utility>

#include "serial/platform/sysfs_ports.h"

namespace {

std::mutex extraMutex;
// Callers must hold extraMutex for as long as they use the reference, because it leads to the
// shared table itself.
std::vector<std::pair<std::string, std::string>>& Extras() {
  static std::vector<std::pair<std::string, std::string>> extras;
  return extras;
}

std::string Entry(const std::string& port, const std::string& device, const std::string& label = "") {
  return port + "(" + device + (label.empty() ? "" : ", " + label) + ")";
}

bool Acceptable(const std::string& text) {
  return text.find_first_of("()") == std::string::npos;
}

}  // namespace

std::vector<std::string> EnumerateSerialPorts() { return EnumerateSerialPorts("/sys", "/dev"); }

std::vector<std::string> EnumerateSerialPorts(const std::string& sysfsRoot, const std::string& devRoot) {
  std::vector<std::string> list;
  for (const TSysfsPort& port : ListSysfsSerialPorts(sysfsRoot, devRoot)) {
    list.push_back(Entry(port.portName, port.device, port.label));
  }
  // Locked only after the sysfs scan, so file access there does not hold up a thread changing the
  // extra ports.
  std::lock_guard<std::mutex> guard(extraMutex);
  for (const auto& extra : Extras()) {
    list.push_back(Entry(extra.first, extra.second));
  }
  return list;
}

std::string PortDeviceName(const std::string& entry) {
  const std::size_t open = entry.find('(');
  if (open == std::string::npos) return std::string();
  const std::size_t end = entry.find_first_of(",)", open + 1);
  // In "ttyUSB0(Silabser0, USB 1-1)" open is 7 and end is 17, so 17 - 7 - 1 = 9 characters are
  // taken. Without an end mark the rest of the text is returned.
  return entry.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
}

bool AddExtraSerialPort(const std::string& path, const std::string& deviceName) {
  if (path.empty() || !Acceptable(path) || !Acceptable(deviceName)) {
    return false;
  }
  std::lock_guard<std::mutex> guard(extraMutex);
  for (auto& extra : Extras()) {
    if (extra.first == path) {
      extra.second = deviceName;
      return true;
    }
  }
  Extras().emplace_back(path, deviceName);
  return true;
}

bool RemoveExtraSerialPort(const std::string& path) {
  std::lock_guard<std::mutex> guard(extraMutex);
  auto& extras = Extras();
  for (auto it = extras.begin(); it != extras.end(); ++it) {
    if (it->first == path) {
      extras.erase(it);
      return true;
    }
  }
  return false;
}

void ClearExtraSerialPorts() {
  std::lock_guard<std::mutex> guard(extraMutex);
  Extras().clear();
}
