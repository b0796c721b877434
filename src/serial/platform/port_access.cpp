/*
 * Explains a failed port open from the errno value and the device node's owner, group and mode.
 * ClassifyPortOpenFailure maps the error to a problem and inspects the node only for permission
 * errors, where PermissionProblem chooses between joining a group and installing the udev rule.
 * PortOpenAdvice builds its text on that classification, so a new error case belongs there first.
 */
#include "serial/platform/port_access.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "serial/platform/serial_port.h"

namespace {

std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    // The entry's strings point into buffer, so the name is copied into the returned string before
    // buffer is destroyed.
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
  std::vector<char> buffer(16384);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

// Tests the groups of the running process, not the group database, so a membership added after
// login does not count until a new session. The effective group is compared separately because
// getgroups need not include it.
bool InGroup(gid_t gid) {
  if (getegid() == gid) {
    return true;
  }
  const int count = getgroups(0, nullptr);
  if (count <= 0) {
    return false;
  }
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int got = getgroups(count, groups.data());
  // If the second getgroups fails, got is -1, the loop is skipped and the answer is false.
  for (int i = 0; i < got; ++i) {
    if (groups[static_cast<std::size_t>(i)] == gid) {
      return true;
    }
  }
  return false;
}

std::string ModeText(mode_t mode) {
  std::string text = S_ISCHR(mode) ? "c" : S_ISDIR(mode) ? "d" : S_ISREG(mode) ? "-" : "?";
  const char* letters = "rwxrwxrwx";
  for (int i = 0; i < 9; ++i) {
    // Bit 8 is the owner's read bit and bit 0 the others' execute bit, so 0660 on a character
    // device gives "crw-rw----". Set-id and sticky bits are not shown.
    text += (mode & (1u << (8 - i))) ? letters[i] : '-';
  }
  return text;
}

}  // namespace

TPortAccess DescribePortAccess(const std::string& path) {
  TPortAccess access;
  access.user = UserName(geteuid());
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    // Only user is filled in here; exists stays false, which PermissionProblem turns into
    // InstallRule.
    return access;
  }
  access.exists = true;
  access.owner = UserName(st.st_uid);
  access.group = GroupName(st.st_gid);
  access.mode = ModeText(st.st_mode);
  access.userInGroup = InGroup(st.st_gid);
  return access;
}

TPortProblem PermissionProblem(const TPortAccess& a) {
  // "crw-rw----": the group's read and write bits are characters 4 and 5.
  const bool groupMayUse = a.mode.size() >= 6 && a.mode[4] == 'r' && a.mode[5] == 'w';
  // GroupName falls back to the number when group 0 has no name, hence the test for "0" as well.
  const bool rootsGroup = a.group == "root" || a.group == "0";
  return a.exists && groupMayUse && !a.userInGroup && !rootsGroup ? TPortProblem::JoinGroup
                                                                   : TPortProblem::InstallRule;
}

TPortOpenFailure ClassifyPortOpenFailure(const std::string& path, int error) {
  TPortOpenFailure failure;
  failure.path = path;
  failure.osText = OsErrorText(error);
  switch (error) {
    case 0:
      failure.problem = TPortProblem::None;
      break;
    case EACCES:
    case EPERM: {
      const TPortAccess a = DescribePortAccess(path);
      failure.problem = PermissionProblem(a);
      // Group and user are filled in for JoinGroup alone; with any other problem they stay empty.
      if (failure.problem == TPortProblem::JoinGroup) {
        failure.group = a.group;
        failure.user = a.user;
      }
      break;
    }
    case EBUSY:
      failure.problem = TPortProblem::Busy;
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:
      failure.problem = TPortProblem::Missing;
      break;
    case ENOTTY:
      failure.problem = TPortProblem::NotAPort;
      break;
    default:
      failure.problem = TPortProblem::Other;
      break;
  }
  return failure;
}

std::string PortOpenAdvice(const std::string& path, int error) {
  const TPortOpenFailure failure = ClassifyPortOpenFailure(path, error);
  std::string text = path + ": " + failure.osText + ".";
  switch (failure.problem) {
    case TPortProblem::JoinGroup:
    case TPortProblem::InstallRule: {
      // The failure record carries no owner or mode, so the node is looked at again; if it has
      // vanished meanwhile, the sentence is left out.
      const TPortAccess a = DescribePortAccess(path);
      if (a.exists) {
        text += " The port belongs to " + a.owner + ":" + a.group + " with mode " + a.mode + ".";
      }
      if (failure.problem == TPortProblem::JoinGroup) {
        text += " Add user " + failure.user + " to group " + failure.group + " (sudo usermod -aG " +
                failure.group + " " + failure.user + "), then log out and in again.";
      } else {
        text += " No group of the port may be joined for it: install the udev rule of the "
                "cradle (60-kavo-cradle.rules), which gives the port to the group dialout, "
                "plug the cradle in again, and join dialout if you are not in it.";
      }
      break;
    }
    case TPortProblem::Busy:
      text += " Another program has the port open (a second programmer, a terminal, or "
              "ModemManager probing the cradle). Close it; the udev rule of the cradle tells "
              "ModemManager to leave it alone.";
      break;
    case TPortProblem::Missing:
      text += " The cradle is not plugged in or was unplugged. Plug it in and refresh the port list.";
      break;
    case TPortProblem::NotAPort:
      text += " This is not a serial port.";
      break;
    default:
      // EINVAL has no case of its own in the classification and arrives here as Other.
      if (error == EINVAL) text += " The port refused the line settings (baud rate or frame).";
      break;
  }
  return text;
}
