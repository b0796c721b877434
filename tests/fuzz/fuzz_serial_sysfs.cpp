// Outside text the serial layer reads: sysfs uevent files, tty names, port texts
// from the port list, and a loader's frame text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "serial/platform/port_path.h"
#include "serial/platform/sysfs_ports.h"
#include "serial/port_settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The uevent parser takes a length; give it a buffer of exactly that size so
  // any read past the end is caught.
  std::vector<char> exact(data, data + size);
  std::string value;
  ParseUeventValue(exact.data(), exact.size(), "DRIVER", value);
  ParseUeventValue(exact.data(), exact.size(), "D", value);

  // Everything else takes zero-terminated or std::string text.
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t half = size / 2;
  const std::string a = text.substr(0, half);
  const std::string b = text.substr(half);
  const bool ab = TtyNameLess(a, b);
  const bool ba = TtyNameLess(b, a);
  if (ab && ba) {
    __builtin_trap();  // not a strict order
  }
  DriverDeviceName(a, b);
  const std::string path = MakePortDevicePath(text);
  if (path.find('(') != std::string::npos || path.empty()) {
    __builtin_trap();
  }
  std::string frame(text.c_str());  // up to the first NUL, terminated
  BuildPortSettings(size > 0 ? data[0] * 300u : 0u, frame.c_str(), size > 1 ? data[1] % 5 : 3,
                    size > 2 ? static_cast<std::int8_t>(data[2]) : 12);
  BuildPortSettings(19200, nullptr, 3, 12);
  return 0;
}
