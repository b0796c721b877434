/*
 * Strips the display suffix and roots bare names; empty text yields "/dev/".
 */
#include "serial/platform/port_path.h"

std::string MakePortDevicePath(const std::string& portName) {
  std::string path = portName.substr(0, portName.find('('));
  if (path.empty() || path.front() != '/') {
    path.insert(0, "/dev/");
  }
  return path;
}
