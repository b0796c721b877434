#include "serial/platform/sysfs_ports.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// sysfs attributes are small; anything longer is not what we look for.
constexpr std::size_t kAttributeLimit = 4096;

bool ReadAttribute(const fs::path& file, std::string& text) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return false;
  }
  text.assign(kAttributeLimit, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(in.gcount()));
  return true;
}

std::string Trim(const std::string& text) {
  std::size_t b = 0;
  std::size_t e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return text.substr(b, e - b);
}

std::string DriverOfDevice(const fs::path& device) {
  std::error_code ec;
  const fs::path link = fs::read_symlink(device / "driver", ec);
  if (!ec && !link.filename().empty()) {
    return link.filename().string();
  }
  std::string uevent;
  std::string driver;
  if (ReadAttribute(device / "uevent", uevent) &&
      ParseUeventValue(uevent.data(), uevent.size(), "DRIVER", driver)) {
    return driver;
  }
  return std::string();
}

// Newer kernels put a "port" device of the serial core (bus serial-base, with a
// "ctrl" device above it) between a UART tty and the hardware; the driver worth
// showing is the one of the hardware further up.
std::string DriverOf(const fs::path& sysfsRoot, fs::path device) {
  std::error_code ec;
  const fs::path stop = fs::weakly_canonical(sysfsRoot / "devices", ec);
  for (int depth = 0; depth < 8; ++depth) {
    const std::string driver = DriverOfDevice(device);
    if (driver != "port" && driver != "ctrl") {
      return driver;
    }
    const fs::path parent = device.parent_path();
    if (parent == device || parent == stop || parent.empty()) {
      break;
    }
    device = parent;
  }
  return std::string();
}

// A device attribute as a technician may read it: printable, one line, short, and
// free of the characters that separate the parts of a port list entry.
std::string CleanAttribute(const std::string& raw) {
  constexpr std::size_t kPartLimit = 40;
  std::string clean;
  bool blank = false;
  for (const char c : raw) {
    const auto u = static_cast<unsigned char>(c);
    const bool separator = u < 0x20 || u == 0x7f || c == '(' || c == ')' || c == ',' || c == ' ';
    if (separator) {
      blank = !clean.empty();
      continue;
    }
    if (blank) clean += ' ';
    blank = false;
    clean += c;
  }
  if (clean.size() > kPartLimit) {
    std::size_t cut = kPartLimit;
    // Never cut a UTF-8 sequence in half.
    while (cut > 0 && (static_cast<unsigned char>(clean[cut]) & 0xC0) == 0x80) --cut;
    clean.resize(cut);
  }
  return clean;
}

std::string CleanAttributeOf(const fs::path& file) {
  std::string raw;
  return ReadAttribute(file, raw) ? CleanAttribute(raw) : std::string();
}

bool IsUsbPortPath(const std::string& text) {
  // "1-1.2": bus number, "-", port numbers joined by ".".
  const std::size_t dash = text.find('-');
  if (dash == 0 || dash == std::string::npos || dash + 1 == text.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == dash) continue;
    if (!std::isdigit(static_cast<unsigned char>(c)) && !(c == '.' && i > dash)) return false;
  }
  return true;
}

std::string TrailingNumber(const std::string& name) {
  std::size_t i = name.size();
  while (i > 0 && std::isdigit(static_cast<unsigned char>(name[i - 1]))) --i;
  return name.substr(i);
}

}  // namespace

std::string UsbDeviceLabel(const std::string& sysfsRoot, const std::string& devicePath) {
  std::error_code ec;
  const fs::path stop = fs::weakly_canonical(fs::path(sysfsRoot) / "devices", ec);
  fs::path device(devicePath);
  for (int depth = 0; depth < 8; ++depth) {
    if (device.empty() || device == stop || device == device.parent_path()) return std::string();
    if (fs::exists(device / "idVendor", ec)) break;
    device = device.parent_path();
  }
  if (!fs::exists(device / "idVendor", ec)) return std::string();

  std::string where;
  const std::string serial = CleanAttributeOf(device / "serial");
  if (!serial.empty()) {
    where = "S/N " + serial;
  } else {
    const std::string bus = CleanAttributeOf(device / "busnum");
    const std::string ports = CleanAttributeOf(device / "devpath");
    std::string path = bus.empty() || ports.empty() ? std::string() : bus + "-" + ports;
    if (!IsUsbPortPath(path)) path = device.filename().string();  // the kernel names it so
    if (IsUsbPortPath(path)) where = "USB " + path;
  }
  const std::string product = CleanAttributeOf(device / "product");
  if (where.empty()) return product;
  return product.empty() ? where : where + ", " + product;
}

bool ParseUeventValue(const char* text, std::size_t size, const std::string& key, std::string& value) {
  if (text == nullptr || key.empty()) {
    return false;
  }
  std::size_t pos = 0;
  while (pos < size) {
    std::size_t end = pos;
    while (end < size && text[end] != '\n') ++end;
    const std::size_t length = end - pos;
    if (length > key.size() && text[pos + key.size()] == '=' &&
        std::equal(key.begin(), key.end(), text + pos)) {
      value.assign(text + pos + key.size() + 1, length - key.size() - 1);
      return true;
    }
    pos = end + 1;
  }
  return false;
}

bool TtyNameLess(const std::string& a, const std::string& b) {
  const std::string na = TrailingNumber(a);
  const std::string nb = TrailingNumber(b);
  const std::string pa = a.substr(0, a.size() - na.size());
  const std::string pb = b.substr(0, b.size() - nb.size());
  if (pa != pb) {
    return pa < pb;
  }
  // Compare the numbers by length first (no leading zeros in tty names), so that
  // no digit string, however long, has to fit an integer.
  const std::string ta = na.substr(std::min(na.find_first_not_of('0'), na.size()));
  const std::string tb = nb.substr(std::min(nb.find_first_not_of('0'), nb.size()));
  if (ta.size() != tb.size()) {
    return ta.size() < tb.size();
  }
  if (ta != tb) {
    return ta < tb;
  }
  return a < b;
}

std::string DriverDeviceName(const std::string& driver, const std::string& ttyName) {
  const std::string number = TrailingNumber(ttyName);
  if (driver == "cp210x") {
    return "Silabser" + (number.empty() ? std::string("0") : number);
  }
  if (driver == "cdc_acm") {
    std::string padded = number.empty() ? std::string("0") : number;
    if (padded.size() < 3) {
      padded.insert(0, 3 - padded.size(), '0');
    }
    return "USBSER" + padded;
  }
  return driver.empty() ? std::string("unknown") : driver;
}

std::vector<TSysfsPort> ListSysfsSerialPorts(const std::string& sysfsRoot, const std::string& devRoot) {
  std::vector<TSysfsPort> ports;
  std::error_code ec;
  const fs::path classDir = fs::path(sysfsRoot) / "class" / "tty";
  fs::directory_iterator it(classDir, ec);
  if (ec) {
    return ports;
  }
  std::vector<std::string> names;
  while (it != fs::directory_iterator()) {
    names.push_back(it->path().filename().string());
    it.increment(ec);
    if (ec) {
      return ports;  // sysfs changed under us; the next search sees the new state
    }
  }
  std::sort(names.begin(), names.end(), TtyNameLess);

  const bool systemDev = fs::path(devRoot).lexically_normal() == fs::path("/dev");
  for (const std::string& name : names) {
    const fs::path tty = classDir / name;
    // Virtual consoles, ptmx and pseudo-terminals have no device behind them.
    const fs::path device = fs::canonical(tty / "device", ec);
    if (ec) {
      continue;
    }
    // An on-board UART slot without hardware still gets a tty; the serial core
    // reports its type as 0 (unknown).
    std::string type;
    if (ReadAttribute(tty / "type", type) && Trim(type) == "0") {
      continue;
    }
    const fs::path node = fs::path(devRoot) / name;
    if (!fs::exists(node, ec)) {
      continue;  // udev has not made the node yet; the next search finds it
    }
    TSysfsPort port;
    port.name = name;
    port.portName = systemDev ? name : node.string();
    port.driver = DriverOf(fs::path(sysfsRoot), device);
    port.device = DriverDeviceName(port.driver, name);
    port.label = UsbDeviceLabel(sysfsRoot, device.string());
    ports.push_back(port);
  }
  return ports;
}
