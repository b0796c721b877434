/*
 * Carries out the register's calls in SQL that both engines accept, over the ISqlConnection that
 * the engine's subclass supplies. Each public call runs its body in Guarded, which holds the
 * mutex, fetches the connection and turns exceptions into false with an error text. Inside, a
 * TTransaction brackets the statements, and results reach the caller's output list only after the
 * commit. Migrate runs apart from this, on a bare connection, and brings the schema up to date.
 * Rows come back as optional texts, which Number, Text and OperationFromRow turn into fields.
 */
#include "register/sql_register.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <map>

#include "register/schema.h"
#include "text/utf8.h"

namespace handset_register::detail {
namespace {

/// Ends the transaction without its changes unless Commit was called.
class TTransaction {
 public:
  // If Begin throws, the object was never built and its destructor does not run, so no rollback is
  // tried on a transaction that did not start.
  TTransaction(ISqlConnection& connection, bool write) : connection_(connection) {
    connection_.Begin(write);
  }
  // This is the way out when a statement throws: the stack unwinds through here before Guarded's
  // handler sees the exception.
  ~TTransaction() {
    if (open_) connection_.Rollback();
  }
  TTransaction(const TTransaction&) = delete;
  TTransaction& operator=(const TTransaction&) = delete;
  void Commit() {
    // open_ is cleared only after the engine's commit returns, so a commit that throws is still
    // followed by a rollback.
    connection_.Commit();
    open_ = false;
  }
  // Ends the transaction early, so that Record can begin another on the same connection while this
  // object is still in scope.
  void Rollback() {
    connection_.Rollback();
    open_ = false;
  }

 private:
  ISqlConnection& connection_;
  bool open_ = true;
};

// UTF-8 without NUL: what a text column of both engines holds exactly (PostgreSQL
// refuses anything else, so SQLite is held to the same rule).
bool IsStorableText(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\0') return false;
    const std::size_t length = Utf8SequenceLength(text, pos);
    // A length of 0 must stop the loop here, since pos would no longer advance.
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

// Throws TRefused, which Guarded reports without dropping the connection. `what` completes the
// message, as in "the operation's serial number is not UTF-8 text".
void CheckText(std::string_view what, std::string_view text) {
  if (!IsStorableText(text)) {
    throw TRefused("the operation's " + std::string(what) +
                   " is not UTF-8 text (or holds a NUL byte); nothing was recorded");
  }
}

// "2026-12-18T06:14:38Z" and nothing else: times of one shape sort as text in the
// order they happened (a fraction of a second would sort before its whole second).
bool IsUtcTime(std::string_view time) {
  const std::string_view shape = "dddd-dd-ddTdd:dd:ddZ";
  // "2026-12-18T06:14:38.5Z" has 22 characters against the shape's 20 and fails here; the equal
  // length also keeps the index below within both texts.
  if (time.size() != shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    const bool digit = time[i] >= '0' && time[i] <= '9';
    if (shape[i] == 'd' ? !digit : time[i] != shape[i]) return false;
  }
  return true;
}

// The format has the shape IsUtcTime asks for, so a time filled in by Record passes its own check.
// gmtime_r writes into `parts` and not into a buffer shared between threads.
std::string NowUtc() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A uid for a recorder that gave none: time, process and a counter.
std::string MadeUpUid() {
  // Tells apart two uids made within one clock tick. It is atomic because it is shared by the
  // whole process, while each register's mutex covers only that register.
  static std::atomic<unsigned> counter{0};
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  return "auto-" + std::to_string(ticks) + "-" + std::to_string(::getpid()) + "-" +
         std::to_string(counter++);
}

// NULL reads as 0. Text that does not start with a number makes std::stoll throw, which Guarded
// handles like a failure of the engine.
std::int64_t Number(const std::optional<std::string>& field) {
  return field ? std::stoll(*field) : 0;
}
std::string Text(const std::optional<std::string>& field) { return field.value_or(""); }

// The columns of an operation, in the order OperationFromRow reads them.
const std::string kOperationColumns =
    "o.id, o.uid, o.time_utc, o.serial, h.manufacturer, o.workstation, o.user_name, o.port,"
    " o.kind, o.template_name, o.template_hash, o.result, o.exit_code, o.duration_ms";
// The manufacturer comes from the handset's row, so an operation reads back with the handset's
// present manufacturer text, not necessarily the one it was recorded with. The inner join loses
// nothing, as operations.serial must refer to a handset.
const std::string kOperationFrom = " FROM operations o JOIN handsets h ON h.serial = o.serial";
// ... and with the documents after them.
const std::string kDocumentColumns = ", b.bytes, a.bytes";
// An operation without a document has a NULL hash; an inner join would drop that operation from
// the result. With the left join its bytes are NULL and read as "".
const std::string kDocumentJoins =
    " LEFT JOIN documents b ON b.hash = o.before_hash"
    " LEFT JOIN documents a ON a.hash = o.after_hash";

// The indexes follow kOperationColumns (0 to 13) and kDocumentColumns (14 and 15), so a column
// added to either means renumbering here. Pass `documents` as true only for a query that selects
// the last two. The differences stay empty until AddDifferences.
TOperation OperationFromRow(const TRow& row, bool documents) {
  TOperation op;
  op.id = Number(row.at(0));
  op.uid = Text(row[1]);
  op.timeUtc = Text(row[2]);
  op.serial = Text(row[3]);
  op.manufacturer = Text(row[4]);
  op.workstation = Text(row[5]);
  op.user = Text(row[6]);
  op.port = Text(row[7]);
  // A kind this program does not know (written by a newer one) reads as manual.
  op.kind = OperationKindFromName(Text(row[8])).value_or(TOperationKind::Manual);
  op.templateName = Text(row[9]);
  op.templateHash = Text(row[10]);
  op.result = Text(row[11]);
  op.exitCode = static_cast<int>(Number(row[12]));
  op.durationMs = Number(row[13]);
  if (documents) {
    op.beforeDocument = Text(row.at(14));
    op.afterDocument = Text(row.at(15));
  }
  return op;
}

// Fills in the differences of the operations, from rows of (operation id, setting,
// before, after) in order.
void AddDifferences(std::vector<TOperation>& operations, const std::vector<TRow>& rows) {
  std::map<std::int64_t, TOperation*> byId;
  // The map points into the vector, which therefore must not grow or move while the rows are
  // handed out.
  for (TOperation& op : operations) byId[op.id] = &op;
  for (const TRow& row : rows) {
    const auto it = byId.find(Number(row.at(0)));
    // Rows of operations outside the list are expected: History's query can bring some.
    if (it == byId.end()) continue;
    it->second->differences.push_back({Text(row[1]), Text(row[2]), Text(row[3])});
  }
}

// Zero or a negative limit means no limit: 2^62 stands in for it, which fits a signed 64-bit
// parameter and lets the same LIMIT clause serve both cases.
std::int64_t LimitOf(int limit) { return limit > 0 ? limit : std::int64_t{1} << 62; }

}  // namespace

// Needs the schema_version table to exist. MAX over an empty table gives one row holding NULL,
// which reads as version 0, a new database.
int DatabaseVersion(ISqlConnection& connection) {
  const std::vector<TRow> rows = connection.Run("SELECT MAX(version) FROM schema_version");
  return rows.empty() ? 0 : static_cast<int>(Number(rows[0].at(0)));
}

// All steps share one transaction, so a statement that fails leaves the database at the version it
// had. From version 1 with `upTo` 2, only the second migration runs; a database already at or past
// `upTo` gets no migration and the call succeeds.
void Migrate(ISqlConnection& connection, int upTo) {
  TTransaction transaction(connection, true);
  // Taken before the version is read: otherwise two programs could both read the old version and
  // both run the same steps. On PostgreSQL the lock lasts until this transaction ends.
  connection.LockForMigration();
  connection.Run(
      "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY,"
      " applied_utc TEXT NOT NULL)");
  const int version = DatabaseVersion(connection);
  // Compared with the newest version known here, not with `upTo`. The throw rolls the transaction
  // back, including the table created above.
  if (version > SchemaVersion()) {
    throw TRefused("its schema version " + std::to_string(version) +
                   " is newer than this program's (" + std::to_string(SchemaVersion()) +
                   "); a newer kavo-programmer wrote it. It was left unchanged");
  }
  for (const TMigration& migration : Migrations()) {
    if (migration.version <= version || migration.version > upTo) continue;
    for (const std::string& statement : migration.statements) {
      // Only the migrations hold {ID} and {BLOB}, so only they pass through Dialect.
      connection.Run(connection.Dialect(statement));
    }
    // The next DatabaseVersion finds this row as the maximum, which keeps the step from running
    // twice.
    connection.Run("INSERT INTO schema_version (version, applied_utc) VALUES ($1, $2)",
                   {std::int64_t{migration.version}, NowUtc()});
  }
  transaction.Commit();
}

template <typename F>
bool TSqlRegister::Guarded(std::string& error, F&& body) {
  // Held for the whole call, so threads that share a register take turns on its one connection.
  std::lock_guard<std::mutex> lock(mutex_);
  try {
    // Connection() stands inside the try because it may have to connect anew, and a server that
    // cannot be reached must end as an error text.
    body(Connection());
    return true;
  } catch (const TRefused& e) {
    // A refusal is a verdict on the data, not a fault of the connection, so AfterFailure is not
    // called.
    error = Location() + ": " + e.what();
  } catch (const std::exception& e) {
    error = Location() + ": " + e.what();
    // By now the body's TTransaction has been destroyed and has rolled back, so the engine may
    // discard the connection that the transaction referred to.
    AfterFailure();
  }
  // An engine's message may end in a line break.
  while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
  return false;
}

// Fills in and checks the fields first, then writes documents, handset, operation and differences
// in one transaction. That order follows the foreign keys: an operation refers to its handset and
// documents, a difference to its operation.
bool TSqlRegister::Record(TOperation& operation, std::string& error) {
  return Guarded(error, [&](ISqlConnection& c) {
    TOperation& op = operation;
    // Written into the caller's object, where it stays even if the call fails. A retry with the
    // same object thus sends the same uid and cannot be recorded twice.
    if (op.uid.empty()) op.uid = MadeUpUid();
    if (op.timeUtc.empty()) op.timeUtc = NowUtc();
    if (op.serial.empty()) throw TRefused("an operation without a serial number is not recorded");
    if (!IsUtcTime(op.timeUtc)) {
      throw TRefused("the operation's time \"" + op.timeUtc +
                     "\" is not a UTC time like 2026-12-18T06:14:38Z; nothing was recorded");
    }
    const std::pair<const char*, const std::string*> texts[] = {{"uid", &op.uid},
                                                                {"time", &op.timeUtc},
                                                                {"serial number", &op.serial},
                                                                {"manufacturer", &op.manufacturer},
                                                                {"workstation", &op.workstation},
                                                                {"user", &op.user},
                                                                {"port", &op.port},
                                                                {"template name", &op.templateName},
                                                                {"template hash", &op.templateHash},
                                                                {"result", &op.result}};
    // Checked before the transaction begins, so a refusal has nothing to undo. The documents are
    // left out because they are stored as bytes.
    for (const auto& [what, text] : texts) CheckText(what, *text);
    for (const TDifference& d : op.differences) {
      CheckText("setting name", d.setting);
      CheckText("value of " + d.setting, d.before);
      CheckText("value of " + d.setting, d.after);
    }

    // Looks the uid up in whichever transaction is open and, when it is found, sets op.id to the
    // recorded number.
    const auto existing = [&]() -> bool {
      const std::vector<TRow> rows = c.Run("SELECT id FROM operations WHERE uid = $1", {op.uid});
      if (rows.empty()) return false;
      op.id = Number(rows[0].at(0));
      return true;
    };

    TTransaction transaction(c, true);
    // Sent before (a retry after the answer was lost): kept once.
    if (existing()) {
      transaction.Commit();
      return;
    }
    // nullptr is sent as NULL, and stays so for an empty document.
    TParam beforeHash = nullptr;
    TParam afterHash = nullptr;
    for (auto [document, hash] :
         {std::pair{&op.beforeDocument, &beforeHash}, std::pair{&op.afterDocument, &afterHash}}) {
      if (document->empty()) continue;
      const std::string key = Sha256Hex(*document);
      // The hash is the key, so equal documents share one row: when an operation changed nothing,
      // the second insert finds the first one's row and does nothing.
      c.Run("INSERT INTO documents (hash, bytes) VALUES ($1, $2) ON CONFLICT (hash) DO NOTHING",
            {key, TBlob{*document}});
      *hash = key;
    }
    // An empty manufacturer keeps the stored one. The times only widen the span: with 1 March to
    // 10 March stored, a late record of 20 February moves first_seen and leaves last_seen.
    // Comparing them as text works because IsUtcTime let only one shape through.
    c.Run(
        "INSERT INTO handsets (serial, manufacturer, first_seen, last_seen)"
        " VALUES ($1, $2, $3, $3) ON CONFLICT (serial) DO UPDATE SET"
        " manufacturer = CASE WHEN excluded.manufacturer <> '' THEN excluded.manufacturer"
        " ELSE handsets.manufacturer END,"
        " first_seen = CASE WHEN excluded.first_seen < handsets.first_seen"
        " THEN excluded.first_seen ELSE handsets.first_seen END,"
        " last_seen = CASE WHEN excluded.last_seen > handsets.last_seen"
        " THEN excluded.last_seen ELSE handsets.last_seen END",
        {op.serial, op.manufacturer, op.timeUtc});
    // RETURNING gives the new id, or no row at all when the uid is already taken.
    const std::vector<TRow> inserted = c.Run(
        "INSERT INTO operations (uid, time_utc, serial, workstation, user_name, port, kind,"
        " template_name, template_hash, result, exit_code, duration_ms, before_hash,"
        " after_hash) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)"
        " ON CONFLICT (uid) DO NOTHING RETURNING id",
        {op.uid, op.timeUtc, op.serial, op.workstation, op.user, op.port,
         std::string(OperationKindName(op.kind)), op.templateName, op.templateHash, op.result,
         std::int64_t{op.exitCode}, op.durationMs, beforeHash, afterHash});
    if (inserted.empty()) {
      // Another workstation recorded the same uid meanwhile: that record stands.
      transaction.Rollback();
      // The rollback also withdrew this call's documents and handset changes; the lookup for the
      // other record's id then needs a transaction of its own.
      TTransaction again(c, false);
      if (!existing()) throw std::runtime_error("the operation " + op.uid + " vanished");
      again.Commit();
      return;
    }
    const std::int64_t id = Number(inserted[0].at(0));
    // Keeps the caller's order of differences, and is the second half of the table's primary key.
    std::int64_t position = 0;
    for (const TDifference& d : op.differences) {
      c.Run(
          "INSERT INTO differences (operation_id, position, setting, before_value, after_value)"
          " VALUES ($1, $2, $3, $4, $5)",
          {id, position++, d.setting, d.before, d.after});
    }
    transaction.Commit();
    // Set after the commit, so a new record that fails does not leave the caller with the number
    // of a row that was rolled back.
    op.id = id;
  });
}

bool TSqlRegister::History(const std::string& serial, int limit, std::vector<TOperation>& out,
                           std::string& error) {
  return Guarded(error, [&](ISqlConnection& c) {
    TTransaction transaction(c, false);
    std::vector<TOperation> found;
    for (const TRow& row :
         c.Run("SELECT " + kOperationColumns + kOperationFrom +
                   " WHERE o.serial = $1 ORDER BY o.time_utc DESC, o.id DESC LIMIT $2",
               {serial, LimitOf(limit)})) {
      found.push_back(OperationFromRow(row, false));
    }
    // The list is newest first, so back() is the oldest and needs a list that is not empty. With
    // limit 2 and operations at 10:00, 10:00 and 11:00, the query also brings the differences of
    // the 10:00 operation left out; AddDifferences skips them.
    if (!found.empty()) {
      // The differences of the operations listed (ids from the oldest listed on).
      AddDifferences(found, c.Run("SELECT d.operation_id, d.setting, d.before_value,"
                                  " d.after_value FROM differences d JOIN operations o"
                                  " ON o.id = d.operation_id WHERE o.serial = $1 AND"
                                  " o.time_utc >= $2 ORDER BY d.operation_id, d.position",
                                  {serial, found.back().timeUtc}));
    }
    transaction.Commit();
    // Assigned last, so a failed call leaves the caller's list as it was.
    out = std::move(found);
  });
}

bool TSqlRegister::Handsets(int limit, std::vector<THandset>& out, std::string& error) {
  return Guarded(error, [&](ISqlConnection& c) {
    TTransaction transaction(c, false);
    std::vector<THandset> found;
    // The subquery counts each handset's operations and gives 0 where there are none. The serial
    // settles the order of handsets last seen in the same second.
    for (const TRow& row : c.Run("SELECT h.serial, h.manufacturer, h.first_seen, h.last_seen,"
                                 " (SELECT COUNT(*) FROM operations o WHERE o.serial = h.serial)"
                                 " FROM handsets h ORDER BY h.last_seen DESC, h.serial LIMIT $1",
                                 {LimitOf(limit)})) {
      found.push_back({Text(row.at(0)), Text(row[1]), Text(row[2]), Text(row[3]), Number(row[4])});
    }
    transaction.Commit();
    out = std::move(found);
  });
}

bool TSqlRegister::Operation(std::int64_t id, std::optional<TOperation>& out, std::string& error) {
  return Guarded(error, [&](ISqlConnection& c) {
    TTransaction transaction(c, false);
    std::vector<TOperation> found;
    for (const TRow& row : c.Run("SELECT " + kOperationColumns + kDocumentColumns + kOperationFrom +
                                     kDocumentJoins + " WHERE o.id = $1",
                                 {id})) {
      found.push_back(OperationFromRow(row, true));
    }
    AddDifferences(found, c.Run("SELECT operation_id, setting, before_value, after_value"
                                " FROM differences WHERE operation_id = $1 ORDER BY position",
                                {id}));
    transaction.Commit();
    // An unknown id is no error: the call succeeds and `out` is empty.
    out.reset();
    if (!found.empty()) out = std::move(found[0]);
  });
}

bool TSqlRegister::Export(const TExportFilter& filter, std::vector<TOperation>& out,
                          std::string& error) {
  return Guarded(error, [&](ISqlConnection& c) {
    TTransaction transaction(c, false);
    // An empty filter field makes its own half true for each row, so it restricts nothing. Both
    // queries below use this text with the same two parameters, so both must name the operations
    // table `o`. A `sinceUtc` of "2026-12-18" takes in that whole day, as a text sorts before its
    // longer continuations.
    const std::string where =
        " WHERE (CAST($1 AS TEXT) = '' OR o.time_utc >= CAST($1 AS TEXT))"
        " AND (CAST($2 AS TEXT) = '' OR o.serial = CAST($2 AS TEXT))";
    // There is no limit here: the whole selection, documents included, is held in memory before it
    // is handed over.
    std::vector<TOperation> found;
    for (const TRow& row : c.Run("SELECT " + kOperationColumns + kDocumentColumns + kOperationFrom +
                                     kDocumentJoins + where + " ORDER BY o.time_utc, o.id",
                                 {filter.sinceUtc, filter.serial})) {
      found.push_back(OperationFromRow(row, true));
    }
    AddDifferences(found, c.Run("SELECT d.operation_id, d.setting, d.before_value,"
                                " d.after_value FROM differences d JOIN operations o"
                                " ON o.id = d.operation_id" +
                                    where + " ORDER BY d.operation_id, d.position",
                                {filter.sinceUtc, filter.serial}));
    transaction.Commit();
    out = std::move(found);
  });
}

}  // namespace handset_register::detail
