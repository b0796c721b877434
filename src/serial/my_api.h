#pragma once
// CMyApi: the main-program interface of this tool, with the command mailbox that
// the window thread and the port worker thread share.

#include <atomic>
#include <cstdint>
#include <deque>

#include "serial/main_prg_api.h"
#include "serial/platform/wake_event.h"
#include "values/vartype.h"

/// One outgoing command slot with a pending flag, a per-byte send pause and an
/// unbounded queue of received bytes, all under the interface's lock. The lock is
/// never held while the port is used or a command is converted to bytes.
class CMyApi : public CDefaultApi {
public:
  CMyApi();
  ~CMyApi() override;

  /// Always ready.
  bool IsReady() override;

  /// Window thread. Puts a copy of `command` into the outgoing slot when it holds a
  /// "vector" value and no command is pending; otherwise refuses (false) and
  /// changes nothing. There is no queue: the caller goes on without a refused command.
  bool PostCommand(const CVartype& command);

  /// Worker thread. Moves the pending command into `command` and clears the pending
  /// flag; `pacingMs` then receives the per-byte send pause. False when nothing was
  /// pending (`pacingMs` untouched).
  bool TakeCommand(CVartype& command, std::uint32_t& pacingMs);

  /// Worker thread. Appends one received byte.
  void PushReceivedByte(std::uint8_t byte);

  /// Window thread. Removes the oldest received byte into `byte`; false when none.
  bool PopReceivedByte(std::uint8_t& byte);
  /// The same, with the number of commands the worker had taken (and so sent) when the
  /// byte arrived: a byte that arrived before the n-th command was taken cannot belong
  /// to its answer.
  bool PopReceivedByte(std::uint8_t& byte, std::uint32_t& commandsSentBefore);

  /// Window thread. The number of commands accepted by PostCommand so far.
  std::uint32_t CommandsPosted();

  /// The per-byte send pause handed out with each command (0 = a command is written
  /// in one piece, which is what this tool uses).
  void SetSendPacingMs(std::uint32_t ms);

  /// Raised by every accepted `PostCommand`, so that the worker can end its read
  /// wait and send the command at once instead of after the read time-out.
  int CommandPostedHandle() const { return commandPosted.Handle(); }

  /// The wake handle (a CWakeEvent of the window thread's side, -1 = none) that
  /// `LineEnded` raises: the window thread can then take a complete answer line
  /// at once instead of at its next tick. Set before the worker starts.
  void SetLineEndHandle(int handle) { lineEndHandle.store(handle); }
  /// Worker thread, after the line feed that ends a line has been queued.
  void LineEnded();

private:
  CVartype outgoingCommand;
  bool commandPending = false;
  struct TReceived {
    std::uint8_t byte;
    std::uint32_t commandsSentBefore;
  };
  std::deque<TReceived> receivedBytes;
  std::uint32_t commandsPosted = 0;
  std::uint32_t commandsTaken = 0;
  std::uint32_t sendPacingMs = 0;
  CWakeEvent commandPosted;
  std::atomic<int> lineEndHandle{-1};
};
