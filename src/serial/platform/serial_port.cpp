#include "serial/platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "serial/platform/wake_event.h"

namespace {

struct TBaud {
  std::uint32_t rate;
  speed_t code;
};

// The rates termios names; a cradle runs at 9600 or 19200, the rest are here so a
// loader for another device can ask for them.
constexpr TBaud kBaudRates[] = {
    {50, B50},         {75, B75},         {110, B110},       {134, B134},
    {150, B150},       {200, B200},       {300, B300},       {600, B600},
    {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

bool BaudCode(std::uint32_t rate, speed_t& code) {
  for (const TBaud& b : kBaudRates) {
    if (b.rate == rate) {
      code = b.code;
      return true;
    }
  }
  return false;
}

std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// Readiness flags that say the device is no longer there.
constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;

}  // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() { Close(); }

bool CSerialPort::Open(const std::string& path) {
  Close();
  lastError = 0;
  struct stat st{};
  if (stat(path.c_str(), &st) != 0) {
    lastError = errno;
    return false;
  }
  // Opening a FIFO, a directory or a file is never what the technician meant, and
  // a FIFO would not even answer.
  if (!S_ISCHR(st.st_mode)) {
    lastError = ENOTTY;
    return false;
  }
  // Non-blocking so that the open does not wait for a carrier; every wait is
  // done with poll() afterwards.
  const int handle = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (handle < 0) {
    lastError = errno;
    return false;
  }
  if (!isatty(handle)) {
    lastError = ENOTTY;
    close(handle);
    return false;
  }
  // TIOCEXCL refuses further opens by anyone but root; the flock() also keeps out
  // cooperating programs that run as root (two instances of this tool).
  if (ioctl(handle, TIOCEXCL) != 0) {
    lastError = errno;
    close(handle);
    return false;
  }
  if (flock(handle, LOCK_EX | LOCK_NB) != 0) {
    lastError = (errno == EWOULDBLOCK) ? EBUSY : errno;
    close(handle);
    return false;
  }
  fd = handle;
  return true;
}

bool CSerialPort::Configure(const TPortLineSettings& s) {
  if (fd < 0) {
    lastError = EBADF;
    return false;
  }
  speed_t speed = 0;
  if (!BaudCode(s.baudRate, speed)) {
    lastError = EINVAL;
    return false;
  }
  tcflag_t size = 0;
  switch (s.dataBits) {
    case 5: size = CS5; break;
    case 6: size = CS6; break;
    case 7: size = CS7; break;
    case 8: size = CS8; break;
    default:
      lastError = EINVAL;
      return false;
  }
  tcflag_t parity = 0;
  switch (s.parity) {
    case 'O': parity = PARENB | PARODD; break;
    case 'E': parity = PARENB; break;
    case 'M': parity = PARENB | PARODD | CMSPAR; break;
    case 'S': parity = PARENB | CMSPAR; break;
    default: parity = 0; break;
  }
  // Built from zero: raw input and output, no echo, no signals, no flow control
  // (neither CRTSCTS nor IXON/IXOFF), modem status lines ignored, every special
  // character zero. With VMIN = VTIME = 0 a read never blocks; poll() does the waiting.
  termios t{};
  t.c_cflag = CREAD | CLOCAL | size | parity | (s.stopBits != 1 ? CSTOPB : 0);
  t.c_iflag = s.parityCheck ? INPCK : 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0) {
    lastError = errno;
    return false;
  }
  if (tcsetattr(fd, TCSANOW, &t) != 0) {
    lastError = errno;
    return false;
  }
  // tcsetattr succeeds when any part of the request was applied; a driver that
  // cannot do the rate silently keeps another one, which would garble every byte.
  // (The frame is not read back: a pseudo-terminal always reports 8 bits without
  // parity whatever it was given, and it is still a good port.)
  termios applied{};
  if (tcgetattr(fd, &applied) != 0) {
    lastError = errno;
    return false;
  }
  if (cfgetospeed(&applied) != speed) {
    lastError = EINVAL;
    return false;
  }
  // DTR and RTS off. A pseudo-terminal has no modem lines and says so; that is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  [[maybe_unused]] int ignored = ioctl(fd, TIOCMBIC, &lines);
  return true;
}

void CSerialPort::SetTimeouts(const TPortTimeouts& t) { timeouts = t; }

void CSerialPort::Purge() {
  if (fd >= 0) {
    tcflush(fd, TCIOFLUSH);
  }
}

void CSerialPort::AbortWrites() {
  if (fd >= 0) {
    tcflush(fd, TCOFLUSH);
  }
}

long CSerialPort::ReadAvailable(std::uint8_t* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n > 0) {
      return static_cast<long>(n);
    }
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN) {
        return 0;
      }
      lastError = errno;
      return -1;
    }
    // In raw mode with VMIN = VTIME = 0 an empty queue reads as 0 bytes, and so
    // does a hung-up tty (a USB adapter that was unplugged). poll() tells them apart.
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & kGone) != 0) {
      lastError = ENODEV;
      return -1;
    }
    return 0;
  }
}

// 1 = the port has something (data or a hang-up), 0 = time-out, 2 = woken, -1 = error.
int CSerialPort::WaitReadable(long timeoutMs, int wake1, int wake2) {
  pollfd p[3] = {{fd, POLLIN, 0}, {wake1, POLLIN, 0}, {wake2, POLLIN, 0}};
  const std::uint64_t start = NowMs();
  for (;;) {
    long wait = -1;
    if (timeoutMs >= 0) {
      const std::uint64_t spent = NowMs() - start;
      wait = spent >= static_cast<std::uint64_t>(timeoutMs) ? 0 : timeoutMs - static_cast<long>(spent);
    }
    const int r = poll(p, 3, static_cast<int>(wait > 0x7FFFFFFF ? 0x7FFFFFFF : wait));
    if (r < 0) {
      if (errno == EINTR) {
        continue;
      }
      lastError = errno;
      return -1;
    }
    if (r == 0) {
      return 0;
    }
    if (p[0].revents != 0) {
      return 1;
    }
    for (int i = 1; i < 3; ++i) {
      if (p[i].revents != 0) {
        ClearWakeHandle(p[i].fd);
      }
    }
    return 2;
  }
}

long CSerialPort::Read(std::uint8_t* buffer, std::size_t capacity, int wake1, int wake2) {
  if (fd < 0) {
    lastError = EBADF;
    return -1;
  }
  if (capacity == 0) {
    return 0;
  }
  const TPortTimeouts& t = timeouts;
  if (t.readInterval == kPortTimeoutMax && t.readMultiplier == 0 && t.readConstant == 0) {
    return ReadAvailable(buffer, capacity);
  }
  if (t.readInterval == kPortTimeoutMax && t.readMultiplier == kPortTimeoutMax &&
      t.readConstant != 0 && t.readConstant != kPortTimeoutMax) {
    const long n = ReadAvailable(buffer, capacity);
    if (n != 0) {
      return n;
    }
    const int w = WaitReadable(static_cast<long>(t.readConstant), wake1, wake2);
    if (w < 0) {
      return -1;
    }
    return w == 1 ? ReadAvailable(buffer, capacity) : 0;
  }

  // General case: a total limit over the whole read and a gap limit between bytes.
  const std::uint64_t total =
      static_cast<std::uint64_t>(t.readMultiplier) * capacity + t.readConstant;
  const std::uint64_t start = NowMs();
  const long gap = (t.readInterval == kPortTimeoutMax) ? 0 : static_cast<long>(t.readInterval);
  std::size_t got = 0;
  while (got < capacity) {
    const long n = ReadAvailable(buffer + got, capacity - got);
    if (n < 0) {
      // Hand over what came before the failure; the next read reports it.
      return got > 0 ? static_cast<long>(got) : -1;
    }
    got += static_cast<std::size_t>(n);
    if (got == capacity) {
      break;
    }
    long wait = -1;
    if (total != 0) {
      const std::uint64_t spent = NowMs() - start;
      if (spent >= total) {
        break;
      }
      wait = static_cast<long>(total - spent);
    }
    if (got > 0 && (t.readInterval != 0)) {
      if (gap == 0) {
        break;
      }
      wait = (wait < 0 || gap < wait) ? gap : wait;
    }
    const int w = WaitReadable(wait, wake1, wake2);
    if (w < 0) {
      return got > 0 ? static_cast<long>(got) : -1;
    }
    if (w != 1) {
      break;
    }
  }
  return static_cast<long>(got);
}

long CSerialPort::Write(const std::uint8_t* data, std::size_t length) {
  if (fd < 0) {
    lastError = EBADF;
    return -1;
  }
  const std::uint64_t total =
      static_cast<std::uint64_t>(timeouts.writeMultiplier) * length + timeouts.writeConstant;
  const std::uint64_t start = NowMs();
  std::size_t written = 0;
  while (written < length) {
    const ssize_t n = write(fd, data + written, length - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno != EAGAIN) {
      lastError = errno;
      return -1;
    }
    long wait = -1;
    if (total != 0) {
      const std::uint64_t spent = NowMs() - start;
      if (spent >= total) {
        break;
      }
      wait = static_cast<long>(total - spent);
    }
    pollfd p{fd, POLLOUT, 0};
    const int r = poll(&p, 1, static_cast<int>(wait > 0x7FFFFFFF ? 0x7FFFFFFF : wait));
    if (r < 0 && errno != EINTR) {
      lastError = errno;
      return -1;
    }
    if (r > 0 && (p.revents & kGone) != 0 && (p.revents & POLLOUT) == 0) {
      lastError = ENODEV;
      return -1;
    }
    if (r == 0) {
      break;
    }
  }
  return static_cast<long>(written);
}

void CSerialPort::Close() {
  if (fd >= 0) {
    // TIOCEXCL ends with the last close on a real port, but on a pseudo-terminal it
    // lasts as long as the terminal does (the simulated handset keeps it open), so it
    // is lifted explicitly; close() then drops the flock() and lets the next opener in.
    ioctl(fd, TIOCNXCL);
    close(fd);
    fd = -1;
  }
}

std::string OsErrorText(int error) {
  char buffer[256] = {0};
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string("Unknown error");
}

std::uint32_t TickCountMs() { return static_cast<std::uint32_t>(NowMs()); }

void SleepMs(std::uint32_t ms) {
  timespec ts{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}
