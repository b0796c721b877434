// The port worker: opens and sets up the port, then alternately sends what the
// loader gives and hands every received byte, and every received line, to it.

#include <cerrno>
#include <cstdint>

#include "serial/dect_download.h"
#include "serial/platform/serial_port.h"
#include "serial/platform/wake_event.h"
#include "serial/port_settings.h"

namespace {

constexpr std::uint32_t kBufferSize = 1024;
constexpr std::uint32_t kLineLimit = kBufferSize - 1;
constexpr std::uint8_t kCR = 13;
constexpr std::uint8_t kLF = 10;

// Errors after which the device is no longer there (unplugged cradle, hung-up tty):
// neither half can go on.
bool DeviceGone(int error) { return error == ENODEV || error == EIO || error == ENXIO; }

}  // namespace

// Sending and receiving are two halves, sendOn and receiveOn, that end separately; the loop runs
// until both are off or a stop is requested. Returns 1 when the port cannot be opened or
// configured, 0 when status is still DL_IN_PROGRESS at the end, and 2 otherwise.
int CDectDownload::RunWorker() {
  CSerialPort port;
  if (!port.Open(portPath)) {
    lastOsError.store(port.LastError());
    status.store(DL_COM_OPEN_ERROR);
    return 1;
  }
  port.Purge();

  const TWorkerPortSettings settings =
      BuildPortSettings(loader->GetBaudRate(), loader->GetFrameFormat(), timeoutMode, timeoutValue);
  if (!settings.frameValid) {
    status.store(DL_PARAMETER_ERROR);  // set-up goes on; the port refuses what it cannot do
  }
  // A refusal here replaces a DL_PARAMETER_ERROR set just above. If the port accepts the settings,
  // that error stays in status and the run ends with 2.
  if (!port.Configure(settings.line)) {
    lastOsError.store(port.LastError());
    status.store(DL_COM_OPEN_ERROR);
    port.Close();
    return 1;
  }
  port.SetTimeouts(settings.timeouts);
  portOpened.store(true);
  loader->Init();

  const int commandWake = loader->GetWakeHandle();
  std::uint8_t sendBuffer[kBufferSize];
  std::uint8_t readBuffer[kBufferSize];
  std::uint8_t lineBuffer[kBufferSize];
  std::uint32_t linePos = 0;
  std::uint8_t prevLineEnd = 0;
  bool sendOn = true;
  bool receiveOn = true;
  std::uint32_t pacingMs = 0;

  // Only the low byte decides, and other values mean carry on. Nothing sets receiveOn back to
  // true, so a stop from OnByteReceived holds whatever OnLineReceived returns for the same byte.
  auto receiveResult = [&](std::uint32_t result) {
    const std::uint32_t low = result & 0xFFu;
    if (low == kReceiveError) {
      status.store(DL_PROTOCOL_ERROR);
      receiveOn = false;
    } else if (low == kReceiveStop) {
      receiveOn = false;
    }
  };

  while (sendOn || receiveOn) {
    if (stopRequested.load()) {
      status.store(DL_TERMINATED);
      break;
    }

    if (sendOn) {
      // Goes in as the room in sendBuffer and comes back as the count to send; zero sends nothing
      // and is no error.
      std::uint32_t length = kBufferSize;
      const std::uint32_t result = loader->GetSendData(sendBuffer, length, pacingMs);
      const std::uint32_t low = result & 0xFFu;
      if (low != kSendGoOn && low != kSendLast) {
        status.store(DL_PROTOCOL_ERROR);
        sendOn = false;
      } else {
        if ((result & kLoaderAbortWrites) != 0) {
          port.AbortWrites();
        }
        if ((result & kLoaderAbortWrites2) != 0) {
          port.AbortWrites();
        }
        // A loader cannot make the engine write past its buffer.
        if (length > kBufferSize) {
          length = kBufferSize;
        }
        if (length > 0) {
          std::uint32_t written = 0;
          bool failed = false;
          if (pacingMs == 0) {
            const long n = port.Write(sendBuffer, length);
            failed = n < 0;
            written = n > 0 ? static_cast<std::uint32_t>(n) : 0;
          } else {
            // With pacing the bytes go out singly with a sleep after each, so a long block delays
            // both the next read and the next look at stopRequested.
            while (written < length) {
              const long n = port.Write(sendBuffer + written, 1);
              if (n != 1) {
                failed = n < 0;
                break;
              }
              ++written;
              SleepMs(pacingMs);
            }
          }
          // A short write without an error is recorded as ETIMEDOUT. Only sending ends, unless the
          // error says the device is gone.
          if (failed || written != length) {
            lastOsError.store(failed ? port.LastError() : ETIMEDOUT);
            status.store(DL_COM_SEND_ERROR);
            sendOn = false;
            if (failed && DeviceGone(port.LastError())) {
              receiveOn = false;
            }
          }
        }
        // The last block has been written by now; reading goes on so that the loader still gets
        // the replies.
        if (low == kSendLast) {
          sendOn = false;
        }
      }
    }

    if (receiveOn) {
      const long n = port.Read(readBuffer, kBufferSize, commandWake, stopEvent.Handle());
      if (n < 0) {
        lastOsError.store(port.LastError());
        status.store(DL_COM_SEND_ERROR);
        receiveOn = false;
        if (DeviceGone(port.LastError())) {
          sendOn = false;
        }
      } else if (n == 0) {
        receiveResult(loader->OnIdle(pacingMs));
      } else {
        // A stop drops the rest of this block, but the byte that caused it still passes through
        // the line assembly below.
        for (long i = 0; i < n && receiveOn; ++i) {
          const std::uint8_t byte = readBuffer[i];
          receiveResult(loader->OnByteReceived(byte, pacingMs));
          lineBuffer[linePos] = byte;
          if (byte == kCR || byte == kLF) {
            const std::uint8_t other = (byte == kCR) ? kLF : kCR;
            // The second half of a CR LF or LF CR pair ends no line of its own. prevLineEnd keeps
            // the first half, so CR LF CR LF gives one line and then an empty one.
            if (prevLineEnd != other) {
              lineBuffer[linePos] = 0;
              prevLineEnd = byte;
              receiveResult(loader->OnLineReceived(reinterpret_cast<const char*>(lineBuffer), pacingMs));
            }
            linePos = 0;
          } else {
            prevLineEnd = 0;
            // At 1023 the position stays put: further bytes overwrite the last slot, which the
            // terminating zero then takes, so an over-long line arrives as its first 1023 bytes.
            if (linePos < kLineLimit) {
              ++linePos;
            }
          }
        }
      }
    } else if (sendOn) {
      // Without reads the loop would spin; wait as long as a quiet read would, or
      // until a command is posted or a stop is requested.
      const std::uint32_t pause = settings.timeouts.readConstant != 0 &&
                                          settings.timeouts.readConstant != kPortTimeoutMax
                                      ? settings.timeouts.readConstant
                                      : 12u;
      WaitForWake(commandWake, stopEvent.Handle(), pause);
    }
  }

  port.Close();
  TDownloadStatus expected = DL_IN_PROGRESS;
  // Succeeds only if no step above has stored another status, so an earlier error or a stop is not
  // overwritten by DL_OK.
  if (status.compare_exchange_strong(expected, DL_OK)) {
    return 0;
  }
  return 2;
}
