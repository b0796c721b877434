// The handset register: every handset seen, every operation done on it (read, write,
// apply, restore, reset, factory reset, manual), and the configuration documents
// before and after each operation, so that a handset's history can be shown and a
// recorded configuration written back.
//
// Two engines hold it: SQLite, one file in the user's data folder (the default), and
// PostgreSQL, shared by a team. Both have the same schema and the same migrations,
// which run when the register is opened. The register holds secrets (a configuration
// document carries the access code and the PIN): its file is the owner's only, and
// nothing taken from it is printed unmasked.
//
// This layer knows nothing of the window, the session or the handset's dialogue: it
// stores and returns rows and documents.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace handset_register {

/// What was done to a handset.
enum class TOperationKind {
  Read,
  Write,
  Apply,
  Restore,
  Reset,
  FactoryReset,
  Manual,
};

/// "read", "write", "apply", "restore", "reset", "factory-reset", "manual": the words
/// the register stores and kavo-cli prints.
const char* OperationKindName(TOperationKind kind);
std::optional<TOperationKind> OperationKindFromName(const std::string& name);

/// One setting whose value differed, as the window and kavo-cli name it. Secrets are
/// stored masked here (the documents hold them in full).
struct TDifference {
  std::string setting;  ///< "Alarm number 1"
  std::string before;   ///< what the handset held before the operation
  std::string after;    ///< what it held (or was to hold) after it
};

/// One operation, as recorded.
struct TOperation {
  std::int64_t id = 0;        ///< the register's number; 0 before it is recorded
  std::string uid;            ///< unique per operation, chosen by the recorder: a record
                              ///< sent twice (a retry after a lost server) is kept once
  std::string timeUtc;        ///< "2026-12-18T06:14:38Z"
  std::string serial;         ///< serial number with its check character, as shown
  std::string manufacturer;   ///< the handset's manufacturer text
  std::string workstation;    ///< host name
  std::string user;           ///< login name
  std::string port;           ///< "/dev/ttyUSB0"
  TOperationKind kind = TOperationKind::Read;
  std::string templateName;   ///< the configuration file or template used ("" = none)
  std::string templateHash;   ///< SHA-256 of its bytes, hex ("" = none)
  std::string result;         ///< "ok", "differs", "lost", "failed", "refused"
  int exitCode = 0;           ///< kavo-cli's exit code of the operation (0 in the window)
  std::int64_t durationMs = 0;
  std::string beforeDocument; ///< the configuration file's bytes before ("" = none)
  std::string afterDocument;  ///< ... and after the operation (read back) ("" = none)
  std::vector<TDifference> differences;
};

/// One handset the register knows.
struct THandset {
  std::string serial;
  std::string manufacturer;
  std::string firstSeenUtc;
  std::string lastSeenUtc;
  std::int64_t operations = 0;
};

/// What an export takes.
struct TExportFilter {
  std::string sinceUtc;  ///< "" = everything; else operations at or after this time
  std::string serial;    ///< "" = every handset
};

/// The register, on one engine. Every call either does all it says or nothing, and
/// returns false with `error` set when the engine refuses or is gone; the object stays
/// usable and a later call may succeed (a server that came back).
class IRegister {
 public:
  virtual ~IRegister() = default;

  /// "sqlite" or "postgresql".
  virtual const char* Engine() const = 0;
  /// Where the register is, for messages: the file's path, or the connection string
  /// without its password.
  virtual std::string Location() const = 0;

  /// Records one operation with its documents and differences, and the handset's
  /// first/last seen. A record whose uid is already there changes nothing and succeeds.
  /// Sets `operation.id`.
  virtual bool Record(TOperation& operation, std::string& error) = 0;

  /// The handset's operations, newest first, at most `limit`; documents left empty
  /// (see Document).
  virtual bool History(const std::string& serial, int limit, std::vector<TOperation>& out,
                       std::string& error) = 0;
  /// The handsets last seen, newest first, at most `limit`.
  virtual bool Handsets(int limit, std::vector<THandset>& out, std::string& error) = 0;
  /// One operation with its documents and differences.
  virtual bool Operation(std::int64_t id, std::optional<TOperation>& out, std::string& error) = 0;
  /// Every operation the filter takes, oldest first, with documents.
  virtual bool Export(const TExportFilter& filter, std::vector<TOperation>& out,
                      std::string& error) = 0;
};

/// Where the register is: "" = the default SQLite file
/// ($XDG_DATA_HOME/kavo-programmer/register.sqlite3); a path = that SQLite file;
/// "postgresql://..." or "postgres://..." = a PostgreSQL server (credentials only from
/// libpq's environment, service and password files).
/// Opens it and runs the migrations. A damaged file, or one of a newer schema than
/// this program knows, is refused with a message and never written.
std::unique_ptr<IRegister> Open(const std::string& where, std::string& error);

/// The schema version this program writes.
int SchemaVersion();

/// Looks up an environment variable; nullptr when it is not set (std::getenv's shape).
using TEnvironment = std::function<const char*(const char*)>;

/// The default register file: $XDG_DATA_HOME/kavo-programmer/register.sqlite3, or
/// $HOME/.local/share/kavo-programmer/register.sqlite3; "" when neither is an absolute
/// path.
std::string DefaultPath(const TEnvironment& environment);

/// Open(where, error) with the default file found through `environment` instead of the
/// process's own environment.
std::unique_ptr<IRegister> Open(const std::string& where, const TEnvironment& environment,
                                std::string& error);

/// Whether `where` names a PostgreSQL server ("postgresql://" or "postgres://").
bool IsPostgresLocation(std::string_view where);

/// A connection string without its password (the user part "user:secret@" keeps only
/// the user, a "password=" parameter is dropped); any other text unchanged.
std::string WithoutPassword(std::string_view where);

/// SHA-256 of the bytes, 64 lower-case hex digits (the documents' and templates' key).
std::string Sha256Hex(std::string_view bytes);

}  // namespace handset_register
