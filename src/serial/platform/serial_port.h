#pragma once
// The one place that knows how a serial port is driven on Linux: a tty opened
// exclusively, put into raw mode with termios, and read and written with poll()
// so that the read and write time-outs of the engine behave as the engine expects.

#include <cstddef>
#include <cstdint>
#include <string>

/// Largest time-out value; as a read interval it means "do not wait between bytes".
constexpr std::uint32_t kPortTimeoutMax = 0xFFFFFFFFu;

/// Line settings as the engine builds them from its loader.
struct TPortLineSettings {
  std::uint32_t baudRate = 0;
  int dataBits = 0;         ///< 5 to 8 can be set; anything else is rejected by `Configure`
  char parity = 'N';        ///< 'N', 'O', 'E', 'M' (mark) or 'S' (space)
  bool parityCheck = false; ///< check the parity of received characters
  int stopBits = 1;         ///< 1 or 2; 15 stands for one and a half
};

/// Read and write time-outs in milliseconds, in the classic communications model:
/// - interval = max, multiplier = 0, constant = 0: a read returns at once with what is buffered;
/// - interval = max, multiplier = max, 0 < constant < max: a read returns at once when bytes are
///   buffered, else waits up to `constant` for one;
/// - otherwise a read waits for up to multiplier * requested + constant in total (0 = no
///   limit) and ends early when, after the first byte, no further byte comes within
///   `interval` (0 = no interval limit).
/// A write gets writeMultiplier * length + writeConstant in total (0 = no limit).
struct TPortTimeouts {
  std::uint32_t readInterval = 0;
  std::uint32_t readMultiplier = 0;
  std::uint32_t readConstant = 0;
  std::uint32_t writeMultiplier = 0;
  std::uint32_t writeConstant = 0;
};

/// One open serial port. Not thread-safe; the worker thread is its only user.
class CSerialPort {
public:
  CSerialPort();
  ~CSerialPort();
  CSerialPort(const CSerialPort&) = delete;
  CSerialPort& operator=(const CSerialPort&) = delete;

  /// Opens `path` for reading and writing as the only user: the tty is marked
  /// exclusive (TIOCEXCL) and locked with flock(), so a second opener (another
  /// programmer, a modem manager probing the cradle) is refused with EBUSY. Only
  /// character devices that are terminals are accepted. False on failure, with the
  /// reason in `LastError`.
  bool Open(const std::string& path);

  /// Raw mode, the given baud rate and frame, no hardware or software flow control,
  /// modem lines ignored (CLOCAL), DTR and RTS off. Fails (EINVAL) for a baud rate
  /// without a termios constant, for data bits outside 5 to 8, when the driver
  /// refuses the settings and when it does not keep the baud rate.
  bool Configure(const TPortLineSettings& settings);

  /// Takes effect at the next `Read` / `Write`.
  void SetTimeouts(const TPortTimeouts& timeouts);

  /// Discards whatever waits in the input and output queues.
  void Purge();

  /// Discards pending output (the "abort pending writes" request of a loader).
  void AbortWrites();

  /// Reads up to `capacity` bytes as the time-outs say. A signalled `wakeHandle`
  /// (see CWakeEvent; -1 = none) ends the wait early with what has arrived. Returns
  /// the count (0 = nothing came), or -1 when the port failed or has gone away
  /// (the device was unplugged or hung up); the reason is in `LastError`.
  long Read(std::uint8_t* buffer, std::size_t capacity, int wakeHandle = -1, int wakeHandle2 = -1);

  /// Writes `length` bytes within the write time-out. Returns the count written
  /// (less than `length` when the time-out ran out), or -1 on failure.
  long Write(const std::uint8_t* data, std::size_t length);

  void Close();
  bool IsOpen() const { return fd >= 0; }

  /// errno of the last failure (0 = none).
  int LastError() const { return lastError; }

private:
  long ReadAvailable(std::uint8_t* buffer, std::size_t capacity);
  int WaitReadable(long timeoutMs, int wake1, int wake2);

  int fd = -1;
  int lastError = 0;
  TPortTimeouts timeouts;
};

/// Text of an errno value ("Permission denied").
std::string OsErrorText(int error);

/// Milliseconds of the monotonic clock, wrapping at 2^32 (the system tick count).
std::uint32_t TickCountMs();

/// Sleeps for `ms` milliseconds.
void SleepMs(std::uint32_t ms);
