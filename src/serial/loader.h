#pragma once
// CLoader: everything protocol-specific that the download engine delegates. The
// engine calls a loader from its worker thread and knows nothing of the device.

#include <cstdint>

#include "serial/status_codes.h"

class IMainPrgApi;
class CXmlNode;  // xml/xml_access.h; the loaders of this tool take no configuration

/// Result bits of CLoader::GetSendData beside the low 8 bits.
constexpr std::uint32_t kLoaderAbortWrites = 0x100;
constexpr std::uint32_t kLoaderAbortWrites2 = 0x200;

/// Low 8 bits of a GetSendData result.
constexpr std::uint32_t kSendGoOn = 0;
constexpr std::uint32_t kSendLast = 1;
/// Low 8 bits of an OnByteReceived / OnLineReceived / OnIdle result.
constexpr std::uint32_t kReceiveStop = 2;
constexpr std::uint32_t kReceiveError = 3;

/// A loader. The order of the operations is the contract with the engine; do not
/// reorder. `pacingMs` is the engine's pause after each written byte (0 = a block
/// goes out in one write); a loader may change it in any call, and the change
/// applies from the next write on.
class CLoader {
public:
  CLoader();
  virtual ~CLoader();
  /// Worker thread, once, after the port is set up and before the first send.
  /// Records the start tick.
  virtual void Init();
  /// Worker thread, once per pass while sending is on. `length` enters as the
  /// capacity of `buffer` and leaves as the count to send (0 = nothing). Result:
  /// low 8 bits 0 = go on, 1 = last send, anything else = protocol error (nothing is
  /// written); kLoaderAbortWrites / kLoaderAbortWrites2 discard pending output first.
  virtual std::uint32_t GetSendData(std::uint8_t* buffer, std::uint32_t& length,
                                    std::uint32_t& pacingMs) = 0;
  /// Worker thread, for every received byte in arrival order, line ends included.
  /// Result: 2 = stop receiving, 3 = protocol error and stop receiving, else go on.
  virtual std::uint32_t OnByteReceived(std::uint8_t byte, std::uint32_t& pacingMs) = 0;
  /// Worker thread, after the byte that ends a line: the line without its end byte,
  /// zero-terminated, at most 1023 characters. Result as OnByteReceived.
  virtual std::uint32_t OnLineReceived(const char* line, std::uint32_t& pacingMs) = 0;
  /// Worker thread, when a read brought no byte. Result as OnByteReceived.
  virtual std::uint32_t OnIdle(std::uint32_t& pacingMs) = 0;
  /// Worker thread, at port set-up.
  virtual std::uint32_t GetBaudRate() = 0;
  /// Worker thread, at port set-up: data bits, parity letter, stop bits ("8N1").
  virtual const char* GetFrameFormat() = 0;
  /// Owner's thread, from CDectDownload::Start: read time-out mode 0 to 3 and its value in ms.
  virtual void GetTimeoutMode(std::int32_t& mode, std::int32_t& value) = 0;
  /// Display name.
  virtual const char* GetName() = 0;
  /// Owner, before Start. DL_OK = ready; any other code of the engine's code space
  /// says why the loader cannot run.
  virtual TDownloadStatus Setup(const CXmlNode& config, IMainPrgApi* api) = 0;
  /// A wake handle (CWakeEvent) that ends the engine's read wait when raised, so
  /// that data to send goes out without waiting for the read time-out; -1 = none.
  virtual int GetWakeHandle();

  std::uint32_t StartTick() const { return startTick; }
  IMainPrgApi* Api() const { return api; }

protected:
  std::uint32_t startTick = 0;
  std::uint32_t reserved = 0;
  IMainPrgApi* api = nullptr;
};
