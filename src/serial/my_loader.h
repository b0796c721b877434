#pragma once
// CMyLoader, the "Simple Terminal": passes the window's commands from the mailbox
// to the port and every received byte back into the mailbox.

#include <atomic>
#include <cstdint>

#include "serial/loader.h"

class CMyApi;

/// The connection mode. MINI (the default): 19200 baud; NORMAL: 9600 baud.
enum class TConnectionMode { Mini, Normal };

/// Terminal loader. Its `api` must be the CMyApi of the connection (given to
/// `Setup`); the mailbox is its only contact with the window thread. It never ends
/// the connection by itself.
class CMyLoader : public CLoader {
public:
  CMyLoader();
  ~CMyLoader() override;

  /// Takes the pending command, if any, and converts it to bytes after the lock is
  /// released; a command longer than `length` is cut. Always 0.
  std::uint32_t GetSendData(std::uint8_t* buffer, std::uint32_t& length,
                            std::uint32_t& pacingMs) override;
  /// Queues the byte in the mailbox; after a line feed raises the mailbox's
  /// line-end handle. Always 0.
  std::uint32_t OnByteReceived(std::uint8_t byte, std::uint32_t& pacingMs) override;
  std::uint32_t OnLineReceived(const char* line, std::uint32_t& pacingMs) override;
  std::uint32_t OnIdle(std::uint32_t& pacingMs) override;
  /// The mode of this loader's connection, read at port set-up: the owner sets it
  /// before starting the engine. Each connection has its own, so several cradles can
  /// run in different modes in one process.
  void SetMode(TConnectionMode mode) { mode_.store(mode); }
  TConnectionMode Mode() const { return mode_.load(); }
  /// 19200 in MINI mode, 9600 in NORMAL mode.
  std::uint32_t GetBaudRate() override;
  /// "8N1".
  const char* GetFrameFormat() override;
  /// Mode 3, 12 ms.
  void GetTimeoutMode(std::int32_t& mode, std::int32_t& value) override;
  /// "Simple Terminal".
  const char* GetName() override;
  /// Stores `api`; the configuration is not used. Always DL_OK.
  TDownloadStatus Setup(const CXmlNode& config, IMainPrgApi* api) override;
  /// The mailbox's command-posted event.
  int GetWakeHandle() override;

private:
  CMyApi* mailbox = nullptr;  ///< `api` as a CMyApi; null when it is none
  std::atomic<TConnectionMode> mode_{TConnectionMode::Mini};
};
