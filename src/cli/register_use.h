// kavo-cli and the handset register: where it is (--register, KAVO_REGISTER, the
// default file), opening it before any cradle is touched, and recording each operation
// on a handset as it ends. A register that cannot be opened or written never stops the
// programming unless --require-register asks for that: the technician is told on
// standard error, naming the register and the reason.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/operation_stamp.h"
#include "app/session.h"
#include "cli/options.h"
#include "cli/output.h"
#include "register/register.h"

namespace cli {

/// The register's location as the options and the environment give it: --register,
/// else $KAVO_REGISTER, else "" (the default file in the user's data folder).
std::string RegisterWhere(const TOptions& options);


/// An operation begun: its uid, time, workstation, user and the clock of its duration.
/// The handset's identity and documents are added as the operation goes on.
struct TOperationDraft {
  handset_register::TOperation operation;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
};

/// Begins an operation of that kind now, on port.
TOperationDraft BeginOperation(handset_register::TOperationKind kind, const std::string& port);

/// Fills in what the session knows of the handset in the cradle: serial number with its
/// check character and manufacturer.
void TakeHandset(handset_register::TOperation& operation, const TProgrammingSession& session);

/// The differences as the register keeps them, from the session's changes (secrets
/// masked as messages show them).
std::vector<handset_register::TDifference> Differences(
    const std::vector<TProgrammingSession::TChange>& changes);

/// The result word the register keeps for a session result: "ok", "differs", "lost",
/// "failed", "refused".
std::string ResultWord(TSessionResult result);

/// The register of one kavo-cli run. Safe from several threads (apply on several cradles).
class TRecorder {
public:
  /// Opens the register the options name. False when it cannot be opened and
  /// --require-register was given (the message is out, nothing may be touched); else
  /// true, a register that cannot be opened having been told as one line on stderr.
  bool Open(const TOptions& options, TOutput& output);
  /// Records into a register opened elsewhere (tests).
  void Use(std::unique_ptr<handset_register::IRegister> reg, TOutput& output);
  /// Records the operation (duration from its start, exit code as given); when the
  /// register cannot take it, the technician is told and the record is kept and sent
  /// again before the next one and at the end (its uid keeps it from being recorded
  /// twice). Does nothing without a handset identified.
  void Record(TOperationDraft draft, int exitCode);
  /// Sends what could not be recorded yet one more time; tells what stays unrecorded.
  void Finish();
  /// A record was refused, or the register could not be opened.
  bool Failed() const;
  /// The end of a command: Finish, and the exit code: with --require-register a
  /// command whose operations could not all be recorded ends with exit 5 unless it
  /// failed for another reason already.
  int End(const TOptions& options, int code);

private:
  void Flush();  // under mutex_

  mutable std::mutex mutex_;
  TOutput* output_ = nullptr;
  std::unique_ptr<handset_register::IRegister> register_;
  std::string where_;  ///< for messages
  std::vector<handset_register::TOperation> pending_;
  bool failed_ = false;
  bool finished_ = false;
};

/// A one-cradle command that works on a handset, recorded: opens the register (exit 5
/// when --require-register and it cannot be), connects as WithConnectedSession does,
/// and records the operation of that kind with the handset as read at the connection
/// as its document before; `work` fills in the rest (result, document after,
/// differences) and gives the exit code. A connection that identified a handset but
/// failed is recorded too.
int WithRecordedSession(const TOptions& options, TOutput& output,
                        handset_register::TOperationKind kind,
                        const std::function<int(TProgrammingSession&, handset_register::TOperation&)>& work);

/// write's work on the connected handset, which restore shares: load the configuration
/// file, write all, read back and verify (--dry-run: the preview, nothing written and
/// nothing recorded), the result line; the operation gets the result, the document
/// as read back and the settings that changed. The exit code of write.
int WriteConfiguration(const TOptions& options, TOutput& output, TProgrammingSession& session,
                       const std::string& file, handset_register::TOperation& operation);

/// The bytes of a file ("" when it cannot be read), for its hash.
std::string FileBytes(const std::string& path);

/// The register for the commands that use it (history, restore, export, import); nullptr,
/// with the message out, when it cannot be opened.
std::unique_ptr<handset_register::IRegister> OpenRegister(const TOptions& options, TOutput& output);

/// The serial number as the register keeps it, for the one a technician typed: the
/// twelve digits alone, with the check character, with or without a space before it.
/// The register's own spelling when it knows that handset; else the text as typed.
std::string RegisteredSerial(handset_register::IRegister& reg, const std::string& typed);

/// A time as --at and --since take it, in UTC: "2026-12-18", "2026-12-18 06:14",
/// "2026-12-18T06:14:38Z" (a space or a T between date and time, the Z optional).
bool ValidUtcTime(const std::string& typed);
/// Such a time in the register's form; the date alone or a minute stands for its first
/// second, or with `upper` for its last.
std::string UtcTimeBound(std::string typed, bool upper);

/// A JSON string literal of the text: quoted, with '"', '\\' and every control character
/// escaped, and bytes that are not UTF-8 written as U+FFFD (always well-formed JSON).
std::string JsonString(const std::string& text);
/// An operation as a JSON object (without its documents: they hold secrets; their
/// SHA-256 stands for them).
std::string OperationJson(const handset_register::TOperation& operation);
/// The differences as one line: "name: 'before' -> 'after'; ...".
std::string DifferencesText(const std::vector<handset_register::TDifference>& differences);

/// The options of every command about the register.
bool SetRegister(TOptions& options, const std::string& value, std::string& error);
bool SetRequireRegister(TOptions& options, const std::string& value, std::string& error);
/// --json, an option of history and register export: the row each of them lists.
inline bool SetJsonOption(TOptions& options, const std::string&, std::string&) {
  options.json = true;
  return true;
}
inline bool JsonOptionGiven(const TOptions& options) { return options.json; }

}  // namespace cli
