/*
 * Runs one connection on a worker thread: Start stores the port path and loader and launches it,
 * and Stop or the destructor ends it. Requests travel to the worker as a stop flag plus a wake
 * event, and results come back through atomics. The worker's end is announced by `ended`, guarded
 * by endMutex, and endSignal.
 */
#include "serial/dect_download.h"

#include <chrono>
#include <system_error>

#include "serial/platform/port_access.h"
#include "serial/platform/port_path.h"
#include "serial/platform/serial_port.h"

CDectDownload::CDectDownload() = default;

CDectDownload::~CDectDownload() {
  // The worker uses the engine until it ends; deleting the engine under it would
  // leave it running on freed memory, so a forgotten Stop is done here.
  if (threadHandle.joinable()) {
    stopRequested.store(true);
    stopEvent.Signal();
    threadHandle.join();
  }
}

TDownloadStatus CDectDownload::Start(CLoader* newLoader, const char* portName) {
  if (newLoader == nullptr || portName == nullptr) {
    return DL_PARAMETER_ERROR;
  }
  // A finished thread stays joinable until collected, and assigning a new one over it would
  // terminate the program, hence the join below.
  if (threadHandle.joinable()) {
    if (!HasEnded()) {
      return DL_PARAMETER_ERROR;  // one connection per engine at a time
    }
    threadHandle.join();
  }
  portPath = MakePortDevicePath(portName);
  loader = newLoader;
  status.store(DL_IN_PROGRESS);
  portOpened.store(false);
  stopRequested.store(false);
  stopEvent.Clear();
  lastOsError.store(0);
  newLoader->GetTimeoutMode(timeoutMode, timeoutValue);
  {
    // Cleared before the thread exists; later, it could overwrite a quick worker's `ended = true`
    // and leave Stop waiting in vain.
    std::lock_guard<std::mutex> guard(endMutex);
    ended = false;
  }
  try {
    threadHandle = std::thread(&CDectDownload::WorkerThread, this);
  } catch (const std::system_error&) {
    // No worker will set the flag now; left false, Stop(true) would time out and return false.
    std::lock_guard<std::mutex> guard(endMutex);
    ended = true;
    status.store(DL_THREAD_CREATE_ERROR);
    return DL_THREAD_CREATE_ERROR;
  }
  return DL_OK;
}

bool CDectDownload::Stop(bool wait) {
  stopRequested.store(true);
  stopEvent.Signal();
  if (!wait) {
    return true;
  }
  {
    std::unique_lock<std::mutex> lock(endMutex);
    // Testing `ended` covers a worker that finished before this wait began. After a time-out the
    // thread stays joinable, so Stop can be called again.
    if (!endSignal.wait_for(lock, std::chrono::milliseconds(kStopWaitMs), [this] { return ended; })) {
      return false;
    }
  }
  if (threadHandle.joinable()) {
    threadHandle.join();  // the routine has done its work; this only collects the thread
  }
  return true;
}

bool CDectDownload::HasEnded() {
  std::lock_guard<std::mutex> guard(endMutex);
  return ended;
}

std::string CDectDownload::LastOsErrorText() const {
  const int error = lastOsError.load();
  return error != 0 ? OsErrorText(error) : std::string();
}

TPortOpenFailure CDectDownload::LastOsFailure() const {
  return ClassifyPortOpenFailure(portPath, lastOsError.load());
}

std::string CDectDownload::LastOsErrorAdvice() const {
  const int error = lastOsError.load();
  return error != 0 ? PortOpenAdvice(portPath, error) : std::string();
}

int CDectDownload::WorkerThread(CDectDownload* engine) {
  const int exitCode = engine->RunWorker();
  {
    std::lock_guard<std::mutex> guard(engine->endMutex);
    engine->ended = true;
  }
  engine->endSignal.notify_all();
  return exitCode;
}
