#pragma once
// Serial port discovery from sysfs: every tty with a real device behind it.

#include <cstddef>
#include <string>
#include <vector>

/// One serial port found in sysfs.
struct TSysfsPort {
  std::string name;      ///< tty name, "ttyUSB0"
  std::string portName;  ///< what the engine's Start opens: "ttyUSB0", or a full path under a test /dev root
  std::string driver;    ///< kernel driver of the device, "cp210x"
  std::string device;    ///< device name shown in the port list, "Silabser0"
  /// What a technician can see of the cradle, for telling several apart: the USB
  /// serial number ("S/N 0001A3") or, without one, the USB port path ("USB 1-1.2"),
  /// followed by the product name when the device has one; "" for a port that is not
  /// on USB or whose attributes cannot be read.
  std::string label;
};

/// The label of a tty's device (see TSysfsPort::label): walks up from `device` (a
/// resolved path below `sysfsRoot`/devices) to the USB device above it, the first
/// folder with an idVendor attribute, and reads its serial, busnum, devpath and
/// product. Text from the device is cleaned: control characters, "(", ")" and ","
/// are replaced by blanks, runs of blanks become one, and each part is cut to 40
/// characters.
std::string UsbDeviceLabel(const std::string& sysfsRoot, const std::string& device);

/// Lists the ttys under `sysfsRoot`/class/tty that have a device behind them and a
/// node under `devRoot`, in natural name order (ttyS2 before ttyS10). Left out:
/// virtual consoles and pseudo-terminals (no device), and on-board UART slots the
/// kernel reserves without hardware (their "type" attribute is 0, "unknown").
std::vector<TSysfsPort> ListSysfsSerialPorts(const std::string& sysfsRoot, const std::string& devRoot);

/// The name under which a port of `driver` is shown: "cp210x" gives "Silabser<n>",
/// "cdc_acm" gives "USBSER<nnn>" (n = the number of the tty), so that the cradle
/// search can keep looking for those words; other drivers show their own name.
std::string DriverDeviceName(const std::string& driver, const std::string& ttyName);

/// Finds `key` in a uevent text ("KEY=VALUE" lines; `text` need not be
/// zero-terminated) and copies its value. False when the key is not there.
bool ParseUeventValue(const char* text, std::size_t size, const std::string& key, std::string& value);

/// Natural order of tty names: "ttyS2" < "ttyS10" < "ttyUSB0".
bool TtyNameLess(const std::string& a, const std::string& b);
