// Port discovery against sysfs trees built by the test, the device-path rule, the
// port settings the worker derives from its loader, and the status texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serial/platform/port_path.h"
#include "serial/platform/sysfs_ports.h"
#include "serial/port_list.h"
#include "serial/port_settings.h"
#include "serial/status_codes.h"

namespace fs = std::filesystem;

namespace {

// A sysfs tree and a /dev folder, laid out as the kernel and udev lay them out.
class CSysfsTree {
public:
  explicit CSysfsTree(const std::string& name)
      : root(fs::path(KAVO_BINARY_DIR) / "serial-fixtures" / name) {
    // Removes what an aborted run may have left. Tests may also reuse a name, as the USB naming
    // cases do, and each tree has to start empty.
    fs::remove_all(root);
    fs::create_directories(Sys() / "class" / "tty");
    fs::create_directories(Dev());
  }
  ~CSysfsTree() {
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    fs::remove_all(root, ec);
  }
  fs::path Sys() const { return root / "sys"; }
  fs::path Dev() const { return root / "dev"; }

  // A tty whose device is `devicePath` (below sys/devices) bound to `driver`.
  void AddTty(const std::string& tty, const std::string& devicePath, const std::string& driver,
              const std::string& type = "", bool node = true) {
    // The tty folder lies below its device, and the class/tty entry is a link to it. Discovery
    // therefore has to follow links from the class folder to reach the driver and the USB
    // attributes.
    const fs::path device = Sys() / "devices" / devicePath;
    fs::create_directories(device);
    if (!driver.empty()) {
      const fs::path driverDir = Sys() / "bus" / "x" / "drivers" / driver;
      fs::create_directories(driverDir);
      // Several ttys may share one device, as the three serial8250 slots do. Creating the link a
      // second time would throw.
      if (!fs::exists(device / "driver")) {
        // A relative link is resolved from the folder that holds it, so the target is computed
        // relative to the device folder, not to the current directory.
        fs::create_directory_symlink(fs::relative(driverDir, device), device / "driver");
      }
    }
    const fs::path ttyDir = device / "tty" / tty;
    fs::create_directories(ttyDir);
    // Points from the tty back to its device, two levels up: the target is "../..".
    fs::create_directory_symlink(fs::relative(device, ttyDir), ttyDir / "device");
    if (!type.empty()) {
      std::ofstream(ttyDir / "type") << type << "\n";
    }
    fs::create_directory_symlink(fs::relative(ttyDir, Sys() / "class" / "tty"), Sys() / "class" / "tty" / tty);
    if (node) {
      // An empty regular file is enough as the node, because the tests only list ports and do not
      // open them.
      std::ofstream(Dev() / tty) << "";
    }
  }
  // Binds a driver to a folder that has no tty of its own, for the parents above a port. Unlike
  // AddTty it does not look for an existing link, so call it once per folder.
  void LinkDriver(const std::string& devicePath, const std::string& driver) {
    const fs::path device = Sys() / "devices" / devicePath;
    fs::create_directories(device);
    const fs::path driverDir = Sys() / "bus" / "x" / "drivers" / driver;
    fs::create_directories(driverDir);
    fs::create_directory_symlink(fs::relative(driverDir, device), device / "driver");
  }
  // A tty without a device (virtual console, ptmx).
  void AddVirtual(const std::string& tty) {
    const fs::path ttyDir = Sys() / "devices" / "virtual" / "tty" / tty;
    fs::create_directories(ttyDir);
    fs::create_directory_symlink(fs::relative(ttyDir, Sys() / "class" / "tty"), Sys() / "class" / "tty" / tty);
    std::ofstream(Dev() / tty) << "";
  }

  // Attributes of a device folder below sys/devices (an empty value: an empty file).
  void Attributes(const std::string& devicePath, const std::vector<std::pair<std::string, std::string>>& values) {
    // Creates the folder if needed, so attributes can be written before or after the tty is added.
    const fs::path device = Sys() / "devices" / devicePath;
    fs::create_directories(device);
    // Values are written as given, so a caller that wants the line end of a real attribute
    // includes it.
    for (const auto& [name, value] : values) std::ofstream(device / name, std::ios::binary) << value;
  }
  // An attribute that is a link to nowhere.
  void BrokenAttribute(const std::string& devicePath, const std::string& name) {
    fs::create_symlink("missing-target", Sys() / "devices" / devicePath / name);
  }
  // A tty whose device link leads nowhere.
  void AddBrokenTty(const std::string& tty) {
    const fs::path ttyDir = Sys() / "devices" / "broken" / "tty" / tty;
    fs::create_directories(ttyDir);
    // Seen from the tty folder this leads to devices/broken/gone, which is not created.
    fs::create_directory_symlink("../../gone", ttyDir / "device");
    fs::create_directory_symlink(fs::relative(ttyDir, Sys() / "class" / "tty"), Sys() / "class" / "tty" / tty);
    std::ofstream(Dev() / tty) << "";
  }

  // Reads the tree afresh on each call, so a test can change files between two calls. Ports added
  // with AddExtraSerialPort appear here too, although they are not part of the tree.
  std::vector<std::string> List() const { return EnumerateSerialPorts(Sys().string(), Dev().string()); }
  std::string P(const std::string& tty) const { return (Dev() / tty).string(); }

private:
  fs::path root;
};

TEST(PortDiscovery, CradlesShowTheirDriverWordsInNaturalOrder) {
  CSysfsTree tree("cradles");
  tree.AddTty("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0", "cp210x");
  tree.AddTty("ttyACM0", "pci0000:00/usb1/1-2/1-2:1.0", "cdc_acm");
  tree.AddTty("ttyUSB10", "pci0000:00/usb1/1-3/1-3:1.0/ttyUSB10", "ftdi_sio");
  tree.AddTty("ttyUSB2", "pci0000:00/usb1/1-4/1-4:1.0/ttyUSB2", "cp210x");
  // Neither has a device link, and both have a node in the dev folder, so a node alone must not be
  // enough to be listed.
  tree.AddVirtual("tty0");
  tree.AddVirtual("ptmx");
  // Numbers are compared as numbers, so ttyUSB2 comes before ttyUSB10. The cp210x and cdc_acm
  // drivers get their own words with the tty number; ftdi_sio keeps the plain driver name.
  const std::vector<std::string> expected = {
      tree.P("ttyACM0") + "(USBSER000)",
      tree.P("ttyUSB0") + "(Silabser0)",
      tree.P("ttyUSB2") + "(Silabser2)",
      tree.P("ttyUSB10") + "(ftdi_sio)",
  };
  EXPECT_EQ(tree.List(), expected);
}

// Each cradle is named by what a technician can see: the USB serial number, or the
// USB port path when there is none, with the product name.
TEST(PortDiscovery, UsbPortsAreNamedBySerialNumberOrPortPath) {
  using Attrs = std::vector<std::pair<std::string, std::string>>;
  // The idVendor file marks the folder as a USB device. With busnum 1, a devpath of 1.2 gives the
  // port path 1-1.2.
  const Attrs usbDevice = {{"idVendor", "10c4\n"}, {"busnum", "1\n"}};
  struct Case {
    const char* what;
    std::string tty, driver, usbDevice, ttyDevice;  // the tty's device below the USB device
    Attrs attributes;                               // of the USB device, besides idVendor/busnum
    bool brokenSerial;
    std::string expected;  // the entry after the path of the node
  };
  // In the last case each run of brackets, commas, controls and blanks becomes one space. The
  // product text ends at 40 characters: "Cradle rev 2 " takes 13, which leaves room for 27 of the
  // 60 letters.
  const std::vector<Case> cases = {
      {"serial and product", "ttyUSB0", "cp210x", "pci0000:00/usb1/1-1", "1-1:1.0/ttyUSB0",
       {{"devpath", "1\n"}, {"serial", "0001A3\n"}, {"product", "CP2102 USB to UART Bridge Controller\n"}},
       false, "(Silabser0, S/N 0001A3, CP2102 USB to UART Bridge Controller)"},
      {"no serial: the port path from busnum and devpath", "ttyUSB1", "ftdi_sio",
       "pci0000:00/usb1/1-1/1-1.2", "1-1.2:1.0/ttyUSB1", {{"devpath", "1.2\n"}, {"product", "FT232R USB UART\n"}},
       false, "(ftdi_sio, USB 1-1.2, FT232R USB UART)"},
      {"CDC-ACM: the tty's device is the interface", "ttyACM0", "cdc_acm", "pci0000:00/usb2/2-3",
       "2-3:1.0", {{"devpath", "3\n"}, {"serial", "KV-7781\n"}}, false, "(USBSER000, S/N KV-7781)"},
      {"an empty serial counts as none", "ttyUSB3", "cp210x", "pci0000:00/usb1/1-4", "1-4:1.0/ttyUSB3",
       {{"devpath", "4\n"}, {"serial", "\n"}}, false, "(Silabser3, USB 1-4)"},
      {"no devpath: the USB device folder's name", "ttyUSB4", "cp210x", "pci0000:00/usb1/1-5.3",
       "1-5.3:1.0/ttyUSB4", {}, false, "(Silabser4, USB 1-5.3)"},
      {"serial attribute a broken link", "ttyUSB5", "cp210x", "pci0000:00/usb1/1-6", "1-6:1.0/ttyUSB5",
       {{"devpath", "6\n"}}, true, "(Silabser5, USB 1-6)"},
      {"device text cleaned of controls and separators", "ttyUSB6", "cp210x", "pci0000:00/usb1/1-7",
       "1-7:1.0/ttyUSB6",
       {{"serial", std::string("AB(12),\x01\x1b[31m") + "\n"},
        {"product", "Cradle (rev 2)   " + std::string(60, 'x') + "\n"}},
       false, "(Silabser6, S/N AB 12 [31m, Cradle rev 2 " + std::string(27, 'x') + ")"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CSysfsTree tree("usb-names");
    tree.Attributes(c.usbDevice, usbDevice);
    tree.Attributes(c.usbDevice, c.attributes);
    // Used only where the case lists no serial attribute, because a link cannot be created over an
    // existing file.
    if (c.brokenSerial) tree.BrokenAttribute(c.usbDevice, "serial");
    // The tty's device lies one level (CDC-ACM) or two levels (USB serial) below the USB device,
    // so the label must be found in a parent folder.
    tree.AddTty(c.tty, c.usbDevice + "/" + c.ttyDevice, c.driver);
    const std::vector<std::string> list = tree.List();
    // Fatal, because list[0] is read next.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].substr(0, tree.P(c.tty).size()), tree.P(c.tty));
    EXPECT_EQ(list[0].substr(tree.P(c.tty).size()), c.expected);
    EXPECT_EQ(list[0].back(), ')');
  }
}

TEST(PortDiscovery, PortsOffUsbAndBrokenLinksHaveNoLabel) {
  CSysfsTree tree("not-usb");
  tree.AddTty("ttyS0", "pnp0/00:01", "serial", "4");
  // A USB-looking folder without idVendor is not taken for a USB device.
  tree.Attributes("pci0000:00/usb1/1-1", {{"serial", "NOTME\n"}});
  tree.AddTty("ttyUSB0", "pci0000:00/usb1/1-1/1-1:1.0/ttyUSB0", "cp210x");
  // Its node exists, but without a reachable device the port is left out of the list entirely.
  tree.AddBrokenTty("ttyUSB9");
  EXPECT_EQ(tree.List(), (std::vector<std::string>{tree.P("ttyS0") + "(serial)", tree.P("ttyUSB0") + "(Silabser0)"}));
  EXPECT_EQ(UsbDeviceLabel(tree.Sys().string(), (tree.Sys() / "devices" / "gone").string()), "");
}

TEST(PortDiscovery, TheDeviceNameOfAnEntry) {
  // The name runs from the first opening bracket to the next comma or closing bracket, or to the
  // end if neither follows. Cutting at the comma keeps a serial number such as USBSER1 from being
  // taken for the device name.
  const struct {
    const char* entry;
    const char* device;
  } cases[] = {
      {"ttyUSB0(Silabser0)", "Silabser0"},
      {"ttyUSB0(Silabser0, S/N USBSER1, Cradle)", "Silabser0"},
      {"/dev/pts/4(Silabser-sim)", "Silabser-sim"},
      {"ttyUSB0", ""},
      {"ttyUSB0(", ""},
      {"ttyUSB0(cp210x", "cp210x"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortDeviceName(c.entry), c.device) << c.entry;
}

TEST(PortDiscovery, PlaceholderUartSlotsAreLeftOut) {
  CSysfsTree tree("uarts");
  // A real on-board port (type 4, a 16550A), and three slots without hardware (type 0).
  tree.AddTty("ttyS0", "pnp0/00:01", "serial", "4");
  // The three slots share one device folder and have nodes and a driver, so only the type 0 tells
  // them from a real port.
  tree.AddTty("ttyS1", "platform/serial8250", "serial8250", "0");
  tree.AddTty("ttyS2", "platform/serial8250", "serial8250", "0");
  tree.AddTty("ttyS3", "platform/serial8250", "serial8250", "0");
  EXPECT_EQ(tree.List(), std::vector<std::string>{tree.P("ttyS0") + "(serial)"});
}

TEST(PortDiscovery, NewKernelsShowTheHardwareDriverBehindTheSerialCorePort) {
  CSysfsTree tree("serialbase");
  // The serial core puts a ctrl and a port device between the tty and the hardware.
  tree.LinkDriver("pnp0/00:01", "serial");
  // The tty's own device is bound to "port" and its parent to "ctrl". Discovery has to pass over
  // both to reach "serial" one level higher.
  tree.LinkDriver("pnp0/00:01/00:01:0", "ctrl");
  tree.AddTty("ttyS0", "pnp0/00:01/00:01:0/00:01:0.0", "port", "4");
  EXPECT_EQ(tree.List(), std::vector<std::string>{tree.P("ttyS0") + "(serial)"});
}

TEST(PortDiscovery, NoPortsAtAll) {
  CSysfsTree tree("empty");
  EXPECT_TRUE(tree.List().empty());
  tree.AddVirtual("tty1");
  EXPECT_TRUE(tree.List().empty());
  // A missing sysfs folder gives an empty list, not an exception.
  EXPECT_TRUE(EnumerateSerialPorts((tree.Sys() / "missing").string(), tree.Dev().string()).empty());
}

TEST(PortDiscovery, PortWithoutDeviceNodeYetIsNotListed) {
  CSysfsTree tree("nonode");
  // The last argument leaves out the node, the state in which sysfs already shows a port that
  // cannot be opened yet.
  tree.AddTty("ttyUSB0", "usb/1-1:1.0/ttyUSB0", "cp210x", "", false);
  EXPECT_TRUE(tree.List().empty());
  std::ofstream(tree.Dev() / "ttyUSB0") << "";
  EXPECT_EQ(tree.List(), std::vector<std::string>{tree.P("ttyUSB0") + "(Silabser0)"});
}

TEST(PortDiscovery, DriverFromUeventWhenTheLinkIsMissing) {
  CSysfsTree tree("uevent");
  // The empty driver name skips the driver link. AddTty also creates the device folder, which must
  // exist before the uevent file can be written into it.
  tree.AddTty("ttyACM3", "usb/2-1:1.2", "");
  std::ofstream(tree.Sys() / "devices" / "usb" / "2-1:1.2" / "uevent")
      << "DEVTYPE=usb_interface\nDRIVER=cdc_acm\nINTERFACE=2/2/1\n";
  EXPECT_EQ(tree.List(), std::vector<std::string>{tree.P("ttyACM3") + "(USBSER003)"});
}

TEST(PortDiscovery, ExtraPortsFollowTheSysfsPorts) {
  CSysfsTree tree("extra");
  tree.AddTty("ttyUSB0", "usb/1-1:1.0/ttyUSB0", "cp210x");
  ASSERT_TRUE(AddExtraSerialPort("/dev/pts/7", "Silabser-sim"));
  // An opening bracket separates path and name in a list entry. One inside either part would make
  // the entry ambiguous, so both are refused, and so is an empty path.
  EXPECT_FALSE(AddExtraSerialPort("/dev/pts/(8)", "x"));
  EXPECT_FALSE(AddExtraSerialPort("/dev/pts/8", "a(b"));
  EXPECT_FALSE(AddExtraSerialPort("", "x"));
  ASSERT_TRUE(AddExtraSerialPort("/dev/pts/9", "USBSER-sim"));
  // The same path again changes the name and adds no second entry, which is why two extra ports
  // are listed below.
  ASSERT_TRUE(AddExtraSerialPort("/dev/pts/7", "Silabser-sim2"));  // replaces the name
  EXPECT_EQ(tree.List(), (std::vector<std::string>{tree.P("ttyUSB0") + "(Silabser0)",
                                                   "/dev/pts/7(Silabser-sim2)", "/dev/pts/9(USBSER-sim)"}));
  EXPECT_TRUE(RemoveExtraSerialPort("/dev/pts/9"));
  EXPECT_FALSE(RemoveExtraSerialPort("/dev/pts/9"));
  EXPECT_EQ(tree.List().size(), 2u);
  // The extra ports are held outside the tree and outlive it, so they have to be cleared or later
  // tests in this process would list them.
  ClearExtraSerialPorts();
  EXPECT_EQ(tree.List().size(), 1u);
  // The engine opens what the list shows.
  EXPECT_EQ(MakePortDevicePath("/dev/pts/7(Silabser-sim)"), "/dev/pts/7");
}

TEST(PortDiscovery, SystemListIsWellFormed) {
  // Runs against the real machine, so it checks only the form of the entries; with no ports the
  // loop body does not run.
  for (const std::string& entry : EnumerateSerialPorts()) {
    SCOPED_TRACE(entry);
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry.back(), ')');
    EXPECT_NE(entry.find('('), std::string::npos);
    // A bracket at index 0 would mean an entry without a device path.
    EXPECT_NE(entry.find('('), 0u);
  }
}

TEST(PortDiscovery, DeviceNamesAndOrder) {
  EXPECT_EQ(DriverDeviceName("cp210x", "ttyUSB0"), "Silabser0");
  EXPECT_EQ(DriverDeviceName("cp210x", "ttyUSB12"), "Silabser12");
  EXPECT_EQ(DriverDeviceName("cdc_acm", "ttyACM0"), "USBSER000");
  // Three digits are the minimum width, not a limit: 0 becomes 000, while 1234 keeps all four
  // digits.
  EXPECT_EQ(DriverDeviceName("cdc_acm", "ttyACM1234"), "USBSER1234");
  EXPECT_EQ(DriverDeviceName("ch341", "ttyUSB1"), "ch341");
  EXPECT_EQ(DriverDeviceName("", "ttyX"), "unknown");
  EXPECT_TRUE(TtyNameLess("ttyS2", "ttyS10"));
  EXPECT_FALSE(TtyNameLess("ttyS10", "ttyS2"));
  // The letters decide before the number does, so ACM9 comes before S0.
  EXPECT_TRUE(TtyNameLess("ttyACM9", "ttyS0"));
  EXPECT_TRUE(TtyNameLess("ttyS", "ttyS0"));
  // Numbers of 20 and 21 digits do not fit into 64 bits, so the order must not depend on
  // converting them to an integer.
  EXPECT_TRUE(TtyNameLess("ttyS99999999999999999999", "ttyS100000000000000000000"));
}

TEST(PortDiscovery, UeventValues) {
  // The key must fill the line from its start up to the equals sign: neither XDRIVER nor DRIVERX
  // matches. The found flag tells an empty value (DRIVER=) from a missing key.
  const struct {
    std::string text;
    const char* key;
    bool found;
    const char* value;
  } cases[] = {
      {"DRIVER=cp210x\n", "DRIVER", true, "cp210x"},
      {"A=1\nDRIVER=cdc_acm", "DRIVER", true, "cdc_acm"},
      {"XDRIVER=no\nDRIVER=\n", "DRIVER", true, ""},
      {"DRIVERX=no\n", "DRIVER", false, ""},
      {"DRIVER", "DRIVER", false, ""},
      {"", "DRIVER", false, ""},
      {std::string("DRIVER=a\0b\n", 11), "DRIVER", true, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string value;
    EXPECT_EQ(ParseUeventValue(c.text.data(), c.text.size(), c.key, value), c.found);
    if (c.found) {
      // A value is taken as bytes up to the line end, a stray NUL included.
      EXPECT_EQ(value, c.value != nullptr ? std::string(c.value) : std::string("a\0b", 3));
    }
  }
}

TEST(DevicePath, BareNamesGetDevAndDisplayTextsAreCut) {
  // The text is cut at the first opening bracket, then "/dev/" is put in front unless it already
  // starts with a slash. So "a(b)(c)" gives /dev/a, and "pts/3" gets the prefix despite its inner
  // slash.
  const struct {
    const char* text;
    const char* path;
  } cases[] = {
      {"ttyUSB0", "/dev/ttyUSB0"},
      {"ttyUSB0(Silabser0)", "/dev/ttyUSB0"},
      {"ttyACM0(USBSER000)", "/dev/ttyACM0"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {"/dev/pts/3(Silabser-sim)", "/dev/pts/3"},
      {"pts/3", "/dev/pts/3"},
      {"a(b)(c)", "/dev/a"},
      {"", "/dev/"},
      {"(x)", "/dev/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MakePortDevicePath(c.text), c.path);
  }
}

TEST(PortSettings, FrameAndTimeoutTable) {
  // Mode 0 gives only the maximum interval, mode 1 uses the value as the interval, and mode 2 sets
  // interval and multiplier to the maximum with the value as constant. Mode 3 and the unknown mode
  // 9 use a short interval plus the constant. A negative value becomes 0.
  const struct {
    std::uint32_t baud;
    const char* frame;
    std::int32_t mode;
    std::int32_t value;
    // False does not mean empty settings: the readable parts of the frame text are kept and the
    // others get defaults. "8N" still yields eight data bits, no parity and one stop bit.
    bool valid;
    int dataBits;
    char parity;
    bool check;
    // 15 stands for one and a half stop bits, written as the digit 5 in the frame text.
    int stopBits;
    // Start bit, data bits, a parity bit if there is one, and stop bits. 7E2 gives 1 + 7 + 1 + 2 =
    // 11; 5O5 gives 1 + 5 + 1 + 2 = 9, with one and a half stop bits counted as two.
    int frameBits;
    // In mode 3 it depends on the baud rate: 3 at 10 baud, 1 at 19200. A baud rate of 0 also gives
    // 1, so it must not be used as a divisor.
    std::uint32_t interval;
    std::uint32_t multiplier;
    std::uint32_t constant;
  } cases[] = {
      {19200, "8N1", 3, 12, true, 8, 'N', false, 1, 10, 1, 0, 12},
      {9600, "7E2", 3, 12, true, 7, 'E', true, 2, 11, 1, 0, 12},
      {19200, "8X1", 3, 12, false, 8, 'N', true, 1, 10, 1, 0, 12},
      {19200, "5O5", 3, 12, true, 5, 'O', true, 15, 9, 1, 0, 12},
      {19200, "8M1", 3, 12, true, 8, 'M', true, 1, 11, 1, 0, 12},
      {19200, "8S?", 3, 12, false, 8, 'S', true, 1, 11, 1, 0, 12},
      {19200, "?N1", 3, 12, false, 0, 'N', false, 1, 2, 1, 0, 12},
      {19200, "9N1", 3, 12, true, 9, 'N', false, 1, 11, 1, 0, 12},
      {19200, "8N", 3, 12, false, 8, 'N', false, 1, 10, 1, 0, 12},
      {19200, nullptr, 3, 12, false, 0, 'N', true, 1, 2, 1, 0, 12},
      {19200, "8N1", 0, 12, true, 8, 'N', false, 1, 10, kPortTimeoutMax, 0, 0},
      {19200, "8N1", 1, 40, true, 8, 'N', false, 1, 10, 40, 0, 0},
      {19200, "8N1", 2, 40, true, 8, 'N', false, 1, 10, kPortTimeoutMax, kPortTimeoutMax, 40},
      {19200, "8N1", 9, 40, true, 8, 'N', false, 1, 10, 1, 0, 40},
      {10, "8N1", 3, 40, true, 8, 'N', false, 1, 10, 3, 0, 40},
      {0, "8N1", 3, 40, true, 8, 'N', false, 1, 10, 1, 0, 40},
      {19200, "8N1", 3, -5, true, 8, 'N', false, 1, 10, 1, 0, 0},
  };
  for (const auto& c : cases) {
    // The null frame is replaced here because a std::string must not be built from a null pointer.
    SCOPED_TRACE(std::string(c.frame ? c.frame : "(null)") + " mode " + std::to_string(c.mode) +
                 " baud " + std::to_string(c.baud));
    const TWorkerPortSettings s = BuildPortSettings(c.baud, c.frame, c.mode, c.value);
    EXPECT_EQ(s.frameValid, c.valid);
    EXPECT_EQ(s.line.baudRate, c.baud);
    EXPECT_EQ(s.line.dataBits, c.dataBits);
    EXPECT_EQ(s.line.parity, c.parity);
    EXPECT_EQ(s.line.parityCheck, c.check);
    EXPECT_EQ(s.line.stopBits, c.stopBits);
    EXPECT_EQ(s.frameBits, c.frameBits);
    EXPECT_EQ(s.timeouts.readInterval, c.interval);
    EXPECT_EQ(s.timeouts.readMultiplier, c.multiplier);
    EXPECT_EQ(s.timeouts.readConstant, c.constant);
    // The write timeouts are the same in each row, whatever the mode and value are.
    EXPECT_EQ(s.timeouts.writeMultiplier, 10u);
    EXPECT_EQ(s.timeouts.writeConstant, 0u);
  }
}

TEST(StatusCodes, NamesAndTexts) {
  EXPECT_STREQ(DownloadStatusText(DL_OK), "Ok: Protocol finished, all right");
  EXPECT_STREQ(DownloadStatusText(DL_COM_OPEN_ERROR),
               "Com_Open_Error: Error opening the com port, protocol not started");
  EXPECT_STREQ(DownloadStatusText(DL_OTHER_ERROR), "Other_Error: Something went wrong...");
  EXPECT_STREQ(DownloadStatusName(DL_FILE_PARSE_ERROR), "File_Parse_error");
  EXPECT_STREQ(DownloadStatusName(DL_TERMINATED), "Terminated");
  EXPECT_STREQ(DownloadStatusName(-1), "Unknown");
  // 15 is the first number behind the known codes 0 to 14, so it checks the upper bound as -1
  // checks the lower one.
  EXPECT_STREQ(DownloadStatusText(15), "Unknown");
  for (std::int32_t code = 0; code <= 14; ++code) {
    SCOPED_TRACE(code);
    const std::string text = DownloadStatusText(code);
    const std::string name = DownloadStatusName(code);
    // The added 2 covers the colon and the space: for "Terminated" the first 12 characters are
    // compared.
    EXPECT_EQ(text.substr(0, name.size() + 2), name + ": ");  // every text starts with its name
  }
}

}  // namespace
