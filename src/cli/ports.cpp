// kavo-cli ports: the serial ports as the window lists them, the cradle of the mode
// marked, and for each port that cannot be opened the reason and the fix.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "cli/cli.h"
#include "serial/platform/port_access.h"
#include "serial/platform/port_path.h"
#include "serial/port_list.h"

namespace cli {

namespace {

int RunPorts(const TOptions& options, TOutput& output) {
  const bool normal = options.mode == TConnectionMode::Normal;
  std::vector<std::string> ports = EnumerateSerialPorts();
  // Ports named on the command line are looked at too, listed or not.
  for (const std::string& named : options.ports) {
    bool listed = false;
    for (const std::string& port : ports) {
      if (MakePortDevicePath(port) == MakePortDevicePath(named)) listed = true;
    }
    if (!listed) ports.push_back(named);
  }
  if (ports.empty()) {
    output.Error("no serial ports found");
    return kExitPortError;
  }
  // The window's port search: the last port of the mode's cradle driver.
  const char* driverWord = normal ? "USBSER" : "Silabser";
  int cradle = -1;
  for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
    if (PortDeviceName(ports[static_cast<std::size_t>(i)]).find(driverWord) != std::string::npos) {
      cradle = i;
    }
  }

  int code = kExitOk;
  for (int i = 0; i < static_cast<int>(ports.size()); ++i) {
    const std::string& port = ports[static_cast<std::size_t>(i)];
    const std::string path = MakePortDevicePath(port);
    const bool isCradle = i == cradle;
    bool named = false;
    for (const std::string& n : options.ports) named = named || MakePortDevicePath(n) == path;
    std::string line = port + (isCradle ? "  [cradle]" : "");
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      line += "  can be opened";
    } else {
      const int error = errno;
      line += "  cannot be opened: " + PortOpenAdvice(path, error);
      if (isCradle || named) code = kExitPortError;
    }
    output.Result(line);
  }
  if (cradle < 0 && options.ports.empty()) {
    output.Error(std::string("no cradle of the ") + (normal ? "normal" : "mini") +
                 " mode found (driver " + driverWord + ")");
    code = kExitPortError;
  }
  return code;
}

}  // namespace

const TCommandRow kPortsCommand = {
    .name = "ports",
    .argument = nullptr,
    .argumentWhat = nullptr,
    .freeText = false,
    .severalPorts = true,
    .options = {},
    .help = "the serial ports as the window lists them, the cradle\n"
            "marked; for a port that cannot be opened the reason and\n"
            "the fix",
    .run = RunPorts,
};

}  // namespace cli
