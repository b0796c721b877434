#pragma once
// Why a port could not be opened, in words a technician can act on.

#include <string>

/// Who may open a device node.
struct TPortAccess {
  bool exists = false;
  std::string owner;      ///< user name of the node's owner (or its number)
  std::string group;      ///< group name of the node (or its number)
  std::string mode;       ///< "crw-rw----"
  std::string user;       ///< the user this program runs as
  bool userInGroup = false;  ///< the user is in `group` (primary or supplementary)
};

/// Looks at the node behind `path` (after MakePortDevicePath).
TPortAccess DescribePortAccess(const std::string& path);

/// A sentence or two on why opening `path` failed with `error` (an errno value)
/// and what to do: join the device's group after a permission error, close the
/// other program after EBUSY, plug the cradle in after ENOENT, and so on.
std::string PortOpenAdvice(const std::string& path, int error);
