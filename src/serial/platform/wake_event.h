#pragma once
// A flag one thread raises to end another thread's wait on the port early.

/// Wraps a Linux eventfd. `Signal` may be called from any thread; the port's
/// `Read` (CSerialPort) returns early when the handle is signalled and clears it.
class CWakeEvent {
public:
  CWakeEvent();
  ~CWakeEvent();
  CWakeEvent(const CWakeEvent&) = delete;
  CWakeEvent& operator=(const CWakeEvent&) = delete;

  /// Raises the flag; it stays raised until a waiting `Read` or `Clear` consumes it.
  void Signal();
  /// Lowers the flag.
  void Clear();
  /// The handle for CSerialPort::Read, or -1 when the event could not be created
  /// (then waits simply run to their time-out).
  int Handle() const { return fd; }

private:
  int fd = -1;
};

/// Lowers the flag of a wake handle; does nothing for -1.
void ClearWakeHandle(int handle);

/// Raises the flag of a wake handle (of a CWakeEvent owned elsewhere); does nothing
/// for -1. Any thread.
void SignalWakeHandle(int handle);

/// Waits up to `ms` milliseconds or until one of the handles (-1 = none) is
/// raised; a raised handle is lowered. True when a handle was raised.
bool WaitForWake(int handle1, int handle2, unsigned ms);

/// Waits up to `ms` milliseconds or until the handle (-1 = none) is raised; the flag
/// stays raised for its owner to lower. True when it was raised.
bool WaitUntilRaised(int handle, unsigned ms);
