// What the two engines share: the SQL of every call, the migrations and the rows'
// conversion, over a small connection interface each engine implements.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "register/register.h"

namespace handset_register::detail {

/// A parameter's bytes to be stored as a BLOB (BYTEA), not as text.
struct TBlob {
  std::string bytes;
};
/// One parameter of a statement, written $1, $2 ... in the SQL of both engines.
using TParam = std::variant<std::nullptr_t, std::int64_t, std::string, TBlob>;
/// One result row: each column as text (numbers in decimal, blobs as their bytes), or
/// nothing for NULL.
using TRow = std::vector<std::optional<std::string>>;

/// A refusal that is no engine failure: a newer schema, a file that is no register.
class TRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One engine's connection. Every call throws (a std::exception) when it fails.
class ISqlConnection {
 public:
  virtual ~ISqlConnection() = default;
  /// Starts a transaction; `write` = one that will write (SQLite takes the write lock
  /// at once, so two writers wait for each other instead of failing).
  virtual void Begin(bool write) = 0;
  virtual void Commit() = 0;
  /// Ends an open transaction without its changes; never throws.
  virtual void Rollback() noexcept = 0;
  /// Runs one statement with its parameters and returns its rows.
  virtual std::vector<TRow> Run(const std::string& sql, const std::vector<TParam>& params = {}) = 0;
  /// Inside the migration transaction: keeps other workstations' migrations out until
  /// it ends.
  virtual void LockForMigration() = 0;
  /// The engine's words for the schema's placeholders {ID} (an automatic key column) and
  /// {BLOB} (a column of bytes).
  virtual std::string Dialect(const std::string& sql) const = 0;
};

/// Runs the migrations from the database's version up to `upTo` in one transaction.
/// Throws TRefused for a database of a newer version than this program knows.
void Migrate(ISqlConnection& connection, int upTo);
/// The schema version the database has (0 for an empty one).
int DatabaseVersion(ISqlConnection& connection);

/// The calls of IRegister over an engine's connection. One call at a time per object
/// (a lock); a failed call rolls back and, for a lost connection, lets the engine make
/// a new one at the next call.
class TSqlRegister : public IRegister {
 public:
  bool Record(TOperation& operation, std::string& error) override;
  bool History(const std::string& serial, int limit, std::vector<TOperation>& out,
               std::string& error) override;
  bool Handsets(int limit, std::vector<THandset>& out, std::string& error) override;
  bool Operation(std::int64_t id, std::optional<TOperation>& out, std::string& error) override;
  bool Export(const TExportFilter& filter, std::vector<TOperation>& out,
              std::string& error) override;

 protected:
  /// The connection, made anew when there is none (throws when that fails).
  virtual ISqlConnection& Connection() = 0;
  /// After a failed call: drops the connection when it is gone.
  virtual void AfterFailure() = 0;

 private:
  template <typename F>
  bool Guarded(std::string& error, F&& body);
  std::mutex mutex_;
};

}  // namespace handset_register::detail
