#pragma once
// The list of serial ports for the port choice box, as "%s(%s)" texts: the port
// name and, in parentheses, the name of the driver's device ("ttyUSB0(Silabser0)").
// A CP210x cradle shows "Silabser<n>" and a CDC-ACM cradle "USBSER<nnn>", so the
// window finds its cradle with a plain substring search of the device name. A USB
// port carries after the device name what a technician can read on the cradle or
// its cable: "ttyUSB0(Silabser0, S/N 0001A3, CP2102 USB to UART Bridge Controller)",
// or the USB port path when it has no serial number ("..., USB 1-1.2, ...").

#include <string>
#include <vector>

/// The serial ports of this machine (from /sys and /dev), followed by the extra
/// ports added with AddExtraSerialPort, in that order.
std::vector<std::string> EnumerateSerialPorts();

/// The same from another sysfs and /dev root (a test tree), followed by the extra
/// ports. Ports under a /dev root other than "/dev" are listed with their full path.
std::vector<std::string> EnumerateSerialPorts(const std::string& sysfsRoot, const std::string& devRoot);

/// The device name of a port list entry: the text after "(" up to the first "," or
/// ")" ("Silabser0" for the entries above); "" for a text without "(".
std::string PortDeviceName(const std::string& entry);

/// Adds a device that sysfs does not show, such as the pseudo-terminal of the
/// simulated handset ("/dev/pts/4" with device name "Silabser-sim"); it is listed
/// as "/dev/pts/4(Silabser-sim)". A path or name containing "(" or ")" is refused
/// (false), because the engine cuts the port text at the first "(". Adding the
/// same path again replaces its device name. Safe from any thread.
bool AddExtraSerialPort(const std::string& path, const std::string& deviceName);

/// Removes one extra port (false when it was not there), or all of them.
bool RemoveExtraSerialPort(const std::string& path);
void ClearExtraSerialPorts();
