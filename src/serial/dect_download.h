#pragma once
// CDectDownload: serves one serial port for one connection on a worker thread of
// its own and delegates everything protocol-specific to a loader.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "serial/loader.h"
#include "serial/platform/port_access.h"
#include "serial/platform/wake_event.h"
#include "serial/status_codes.h"

/// The download engine. `Start`, `Stop` and destruction belong to the owner's
/// thread; the worker thread is the only writer of the status after `Start`.
///
/// The owner creates the main-program interface and the loader, calls the loader's
/// `Setup`, then `Start`. To end a connection it calls `Stop(true)` until it returns
/// true and only then deletes the engine, the loader and the interface, in that order.
class CDectDownload {
public:
  /// How long `Stop(true)` waits for the worker thread to end.
  static constexpr unsigned kStopWaitMs = 2000;

  CDectDownload();
  /// Stops the worker thread and waits for it if it still runs, so that it never
  /// outlives the engine.
  ~CDectDownload();
  CDectDownload(const CDectDownload&) = delete;
  CDectDownload& operator=(const CDectDownload&) = delete;

  /// Starts the worker thread on `portName` (a port name, a display text of the port
  /// list such as "ttyUSB0(Silabser0)", or an absolute device path). Returns DL_OK
  /// when the thread runs; the port is opened by the thread and a failure shows later
  /// in `Status` (DL_COM_OPEN_ERROR). Returns DL_PARAMETER_ERROR without changing
  /// anything for a missing loader or port name, or while this engine's thread still
  /// runs; DL_THREAD_CREATE_ERROR when the thread could not be created.
  TDownloadStatus Start(CLoader* loader, const char* portName);

  /// Asks the worker thread to end at its next loop pass (DL_TERMINATED). Without
  /// `wait` returns true at once; with `wait` waits up to 2000 ms and returns
  /// whether the thread has ended.
  bool Stop(bool wait);

  /// The status; readable at any time.
  TDownloadStatus Status() const { return status.load(); }

  /// True once the worker thread has finished its work (or was never started).
  bool HasEnded();

  /// The device path opened by the worker ("/dev/ttyUSB0").
  const std::string& PortPath() const { return portPath; }

  /// The operating system's reason (errno) of the last port failure: why the port
  /// could not be opened or set up (DL_COM_OPEN_ERROR), or why a read or write failed
  /// (DL_COM_SEND_ERROR; ENODEV when the device went away). 0 = none.
  int LastOsError() const { return lastOsError.load(); }
  /// The worker opened and set up the port of the last Start (a port that vanishes
  /// later was unplugged, not missing from the start).
  bool PortOpened() const { return portOpened.load(); }
  /// `LastOsError` as text ("Permission denied"); empty when there is none.
  std::string LastOsErrorText() const;
  /// What the technician can do about `LastOsError` (join the group of the device,
  /// close the other program, plug the cradle in); empty when there is no error.
  std::string LastOsErrorAdvice() const;
  /// `LastOsError` classified for the technician (what keeps the port closed).
  TPortOpenFailure LastOsFailure() const;

  std::int32_t TimeoutMode() const { return timeoutMode; }
  std::int32_t TimeoutValue() const { return timeoutValue; }

private:
  /// The thread routine; returns the exit code (0 = ok, 1 = port not opened,
  /// 2 = ended with an error or on request).
  static int WorkerThread(CDectDownload* engine);
  int RunWorker();

  std::atomic<TDownloadStatus> status{DL_STOPPED};
  std::thread threadHandle;
  std::atomic<bool> stopRequested{false};
  CLoader* loader = nullptr;
  std::string portPath;
  std::int32_t timeoutMode = 0;
  std::int32_t timeoutValue = 0;
  std::atomic<int> lastOsError{0};
  std::atomic<bool> portOpened{false};
  CWakeEvent stopEvent;
  std::mutex endMutex;
  std::condition_variable endSignal;
  bool ended = true;
};
