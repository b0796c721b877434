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
    return access;
  }
  access.exists = true;
  access.owner = UserName(st.st_uid);
  access.group = GroupName(st.st_gid);
  access.mode = ModeText(st.st_mode);
  access.userInGroup = InGroup(st.st_gid);
  return access;
}

std::string PortOpenAdvice(const std::string& path, int error) {
  const TPortAccess a = DescribePortAccess(path);
  std::string text = path + ": " + OsErrorText(error) + ".";
  switch (error) {
    case EACCES:
    case EPERM:
      if (!a.exists) {
        break;
      }
      text += " The port belongs to " + a.owner + ":" + a.group + " with mode " + a.mode + ".";
      if (!a.userInGroup) {
        text += " Add user " + a.user + " to group " + a.group + " (sudo usermod -aG " + a.group +
                " " + a.user + "), then log out and in again.";
      } else {
        text += " User " + a.user + " is in group " + a.group +
                " but the group may not use the port: install the udev rule of the cradle "
                "(60-kavo-cradle.rules) or ask the administrator.";
      }
      break;
    case EBUSY:
      text += " Another program has the port open (a second programmer, a terminal, or "
              "ModemManager probing the cradle). Close it; the udev rule of the cradle tells "
              "ModemManager to leave it alone.";
      break;
    case ENOENT:
    case ENXIO:
    case ENODEV:
    case EIO:
      text += " The cradle is not plugged in or was unplugged. Plug it in and refresh the port list.";
      break;
    case ENOTTY:
      text += " This is not a serial port.";
      break;
    case EINVAL:
      text += " The port refused the line settings (baud rate or frame).";
      break;
    default:
      break;
  }
  return text;
}
