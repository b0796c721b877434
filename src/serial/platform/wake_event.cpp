/*
 * Raises, lowers and waits on flags kept in eventfd counters. A write adds one and a read takes
 * the whole count back to zero, so several raises before a read count as one. The counters are
 * created non-blocking, so lowering a flag that is not raised returns at once.
 */
#include "serial/platform/wake_event.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

CWakeEvent::CWakeEvent() : fd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

CWakeEvent::~CWakeEvent() {
  if (fd >= 0) {
    close(fd);
  }
}

void CWakeEvent::Signal() { SignalWakeHandle(fd); }

void SignalWakeHandle(int handle) {
  if (handle < 0) {
    return;
  }
  const std::uint64_t one = 1;
  // A full counter (never reached in practice) fails with EAGAIN and the flag is
  // raised anyway, so the result does not matter.
  [[maybe_unused]] ssize_t n = write(handle, &one, sizeof one);
}

void CWakeEvent::Clear() { ClearWakeHandle(fd); }

void ClearWakeHandle(int handle) {
  if (handle < 0) {
    return;
  }
  std::uint64_t value = 0;
  [[maybe_unused]] ssize_t n = read(handle, &value, sizeof value);
}

bool WaitForWake(int handle1, int handle2, unsigned ms) {
  pollfd p[2] = {{handle1, POLLIN, 0}, {handle2, POLLIN, 0}};
  // poll() skips negative handles. The cap stops a large `ms` from turning negative in the cast,
  // which poll() would take as no limit.
  const int r = poll(p, 2, static_cast<int>(ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms));
  if (r > 0) {
    ClearWakeHandle(p[0].revents != 0 ? handle1 : -1);
    ClearWakeHandle(p[1].revents != 0 ? handle2 : -1);
  }
  return r > 0;
}

bool WaitUntilRaised(int handle, unsigned ms) {
  pollfd p{handle, POLLIN, 0};
  return poll(&p, 1, static_cast<int>(ms > 0x7FFFFFFFu ? 0x7FFFFFFFu : ms)) > 0 &&
         (p.revents & POLLIN) != 0;
}
