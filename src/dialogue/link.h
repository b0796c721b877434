// The link to the handset: the three serial-engine objects of one connection (the
// mailbox CMyApi, the terminal loader CMyLoader, the engine CDectDownload), opening
// and closing the port, and the two ways a command goes out: send-direct, in any
// link state, and send-with-state, only when Ready and naming the answer handler that
// decodes the reply.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dialogue/command_set.h"
#include "dialogue/run_state.h"
#include "dialogue/trace.h"
#include "serial/dect_download.h"
#include "serial/my_api.h"
#include "serial/my_loader.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"
#include "ui/text_table.h"

class TLink {
public:
  TLink(TMainControls& controls, TProgramState& state, TDialogueRun& run, const TTextTable& texts,
        TShell& shell, TTrace& trace);
  /// Closes the port if it is open, so no worker thread outlives the window.
  ~TLink();
  TLink(const TLink&) = delete;
  TLink& operator=(const TLink&) = delete;

  /// Whether the port is open (the three objects exist).
  bool IsOpen() const { return api_ != nullptr; }
  /// Opens the port named by ComboBoxComPort's text in the current connection mode and
  /// starts the engine; on a failed start the objects are discarded at once (false).
  bool OpenPort();
  /// Why the port is not open: after a failed start, once the engine found it could
  /// not open the port, or once the port went away while open (the cradle unplugged);
  /// none while the port works or was never tried.
  std::optional<TPortOpenFailure> Failure() const;
  /// Stops the engine, waiting for its worker thread, and discards the objects.
  void ClosePort();

  /// Sends a command written in brace notation, in any link state. Its answer is the
  /// one now awaited: whether that answer is a secret is decided here, from the
  /// command (command_set::CarriesSecret).
  /// False (and traced as not sent) when the mailbox still holds the previous command.
  bool SendDirect(const std::string& text);
  /// Sends a command when the link is Ready and waits for its answer with handler.
  void SendWithState(const std::string& text, TAnswerHandler handler);
  /// The same for a fixed command of the command set (with its own handler).
  bool SendDirect(command_set::TCommandId command);
  void SendWithState(command_set::TCommandId command);

  /// The oldest received byte; false when none (or the port is closed). `beforeAwaited`
  /// tells whether it arrived before the command whose answer is awaited was sent: such
  /// a byte belongs to an earlier command's answer, never to the awaited one.
  bool PopReceivedByte(std::uint8_t& byte, bool& beforeAwaited);
  /// The engine of the open connection; nullptr when the port is closed.
  const CDectDownload* Engine() const { return engine_.get(); }

  /// Raised by the port's worker each time a line end (CR LF) has arrived, for the
  /// window's timer to take the line at once (answer pacing); the same handle for the
  /// life of the link, lowered by ClearLineEnd and at every opening and closing of
  /// the port. -1 when the system gave no handle (lines then wait for the tick).
  int LineEndHandle() const { return lineEnded_.Handle(); }
  void ClearLineEnd() { lineEnded_.Clear(); }

  /// Where texts for the platform debugger go ("Wait on terminate").
  std::function<void(const std::string&)> OnDebugOutput;
  /// Told of each command handed to the port, in brace notation with its secret masked
  /// (as the trace shows it).
  std::function<void(const std::string&)> OnCommandSent;

  /// Starts the worker on the port for the loader; true when it runs. By default the
  /// engine's worker thread on the real port. Tests replace it to run the dialogue on
  /// the mailbox alone (no thread, no port), playing the handset through Mailbox().
  std::function<bool(CMyLoader& loader, const std::string& port)> StartWorker;
  /// The mailbox of the open connection; nullptr when the port is closed.
  CMyApi* Mailbox() const { return api_.get(); }

private:
  TMainControls& c_;
  TProgramState& state_;
  TDialogueRun& run_;
  const TTextTable& texts_;
  TShell& shell_;
  /// The mailbox's count of posted commands when the awaited command was posted.
  std::uint32_t awaitedCommand_ = 0;
  TTrace& trace_;
  // Outlives the three objects below: the worker raises it through the mailbox.
  CWakeEvent lineEnded_;
  // Destroyed in the order engine, loader, interface: the worker reaches the loader,
  // the loader the interface.
  std::unique_ptr<CMyApi> api_;
  std::unique_ptr<CMyLoader> loader_;
  std::unique_ptr<CDectDownload> engine_;
  std::string startFailedOn_;  ///< the port whose worker could not be started
};
