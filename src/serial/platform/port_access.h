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

/// What keeps a port closed, as the technician can act on it.
enum class TPortProblem {
  None,
  Missing,      ///< no such device: the cradle is not plugged in or was unplugged
  Busy,         ///< another program has the port open
  JoinGroup,    ///< no permission; the port's group may use it: join that group
  InstallRule,  ///< no permission and no group to join: install the cradle's udev rule
  NotAPort,     ///< the device is no serial port
  Other,        ///< anything else (the operating system's text says what)
};

/// Why a port could not be opened: the problem and the words it needs.
struct TPortOpenFailure {
  TPortProblem problem = TPortProblem::None;
  std::string path;
  std::string group;   ///< JoinGroup: the group to join
  std::string user;    ///< JoinGroup: the user to add
  std::string osText;  ///< the operating system's text of the error ("Permission denied")
};

/// The cure for a permission error on a port described by `access`: JoinGroup only
/// when the port's group may read and write it, the user is not in it yet, and it is
/// not the superuser's group; InstallRule otherwise.
TPortProblem PermissionProblem(const TPortAccess& access);

/// Classifies a failure to open `path` with `error` (an errno value). A permission
/// problem names a group to join only when that group may read and write the port
/// and is not the superuser's group; otherwise the cure is the udev rule that gives
/// the cradle to the dialout group.
TPortOpenFailure ClassifyPortOpenFailure(const std::string& path, int error);

/// A sentence or two on why opening `path` failed with `error` (an errno value)
/// and what to do: join the device's group after a permission error, close the
/// other program after EBUSY, plug the cradle in after ENOENT, and so on.
std::string PortOpenAdvice(const std::string& path, int error);
