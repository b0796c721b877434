#pragma once
// A pseudo-terminal for engine tests: the engine opens the slave side by its path,
// the test reads and writes the master side as the handset would.

#include <fcntl.h>
#include <sys/stat.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

class CPtyPair {
public:
  CPtyPair() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
      CloseMaster();
      return;
    }
    char name[128] = {0};
    if (ptsname_r(master, name, sizeof name) == 0) {
      slavePath = name;
    }
    // Keep one slave descriptor of our own: without any, the master reads EIO
    // between the engine's connections, and the far side's data could be lost.
    slave = open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~CPtyPair() {
    CloseMaster();
    CloseSlave();
  }
  CPtyPair(const CPtyPair&) = delete;
  CPtyPair& operator=(const CPtyPair&) = delete;

  bool Ok() const { return master >= 0 && slave >= 0 && !slavePath.empty(); }
  int Master() const { return master; }
  int Slave() const { return slave; }
  const std::string& SlavePath() const { return slavePath; }

  /// Closes the handset side: the engine's tty hangs up as if the cradle was unplugged.
  void CloseMaster() {
    if (master >= 0) {
      close(master);
      master = -1;
    }
  }
  void CloseSlave() {
    if (slave >= 0) {
      close(slave);
      slave = -1;
    }
  }

  bool WriteAll(const void* data, std::size_t size) {
    const auto* p = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
      const ssize_t n = write(master, p, size);
      if (n <= 0) {
        return false;
      }
      p += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  bool WriteAll(const std::string& text) { return WriteAll(text.data(), text.size()); }

  /// Reads until `count` bytes have come or `timeoutMs` has passed.
  std::string Read(std::size_t count, int timeoutMs = 10000) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        break;
      }
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(master, buffer, std::min(sizeof buffer, count - out.size()));
      if (n <= 0) {
        break;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }

  /// Whatever arrives within `ms` (for checks that nothing was sent).
  std::string ReadFor(int ms) {
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) {
        return out;
      }
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left)) <= 0) {
        continue;
      }
      char buffer[4096];
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) {
        return out;
      }
      out.append(buffer, static_cast<std::size_t>(n));
    }
  }

  /// The line settings of the slave side, as the engine left them.
  bool SlaveTermios(termios& t) const { return tcgetattr(master, &t) == 0; }

private:
  int master = -1;
  int slave = -1;
  std::string slavePath;
};

/// Polls `condition` every few milliseconds for up to `timeoutMs`.
template <class F>
bool WaitFor(F condition, int timeoutMs = 10000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return condition();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

/// For the tests of a port the user may not open: gives the pair's port to root and
/// group with mode, then takes the effective user id of "nobody" (65534). Returns ""
/// when done, else why the test cannot run here (it needs root). The caller takes root
/// back with seteuid(0) once the port was tried.
inline std::string TryPortAsNobody(const CPtyPair& pty, gid_t group, mode_t mode) {
  if (geteuid() != 0) return "needs root to give the port away and take a user's id";
  if (!pty.Ok()) return "no pseudo-terminal";
  if (chown(pty.SlavePath().c_str(), 0, group) != 0 || chmod(pty.SlavePath().c_str(), mode) != 0) {
    return "the port could not be given away";
  }
  if (seteuid(65534) != 0) return "running as root without the right to change user";
  return "";
}
