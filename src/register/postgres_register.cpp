// The register on a PostgreSQL server, shared by a team. The connection string names
// the server; the credentials come only from libpq's environment, service and password
// files. A lost server fails the call; the next call connects anew.
#include <pqxx/pqxx>

#include "register/engines.h"
#include "register/schema.h"
#include "register/sql_register.h"

// libpqxx 6.4 does not free the error result of the statement during which libpq finds
// the server gone (about 2 KB allocated in libpq, once per lost connection). In a build
// with AddressSanitizer, every program that links the register (kavo-cli, the window,
// the tests) would end on LeakSanitizer's report of that library leak when a server
// went away. Only what libpq allocated is left out (the stacks through the
// uninstrumented library stop there): a pqxx object the register failed to free is
// still reported at its own allocation.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libpq.so\n";
}
#endif

namespace handset_register::detail {
namespace {

// The key of the advisory lock that keeps two workstations' migrations apart.
constexpr long long kMigrationLock = 0x6b61766f52656731;  // "kavoReg1"
constexpr unsigned kByteaOid = 17;

std::string Hex(const std::string& bytes) {
  static const char kHex[] = "0123456789abcdef";
  std::string out = "\\x";
  out.reserve(2 + 2 * bytes.size());
  for (unsigned char byte : bytes) {
    out.push_back(kHex[byte >> 4]);
    out.push_back(kHex[byte & 0xF]);
  }
  return out;
}

class TPostgresConnection : public ISqlConnection {
 public:
  explicit TPostgresConnection(const std::string& where) : connection_(where) {
    // Notices ("already exists, skipping") are no news for the technician.
    pqxx::nontransaction quiet(connection_);
    quiet.exec("SET client_min_messages TO warning");
  }

  void Begin(bool) override { work_ = std::make_unique<pqxx::work>(connection_); }
  void Commit() override {
    work_->commit();
    work_.reset();
  }
  void Rollback() noexcept override {
    try {
      if (work_) work_->abort();
    } catch (...) {
      // The connection is gone: so is the transaction.
    }
    work_.reset();
  }
  std::vector<TRow> Run(const std::string& sql, const std::vector<TParam>& params) override {
    // Every parameter goes as text; bytes as bytea's hex form.
    std::vector<std::string> texts(params.size());
    std::vector<const char*> values(params.size(), nullptr);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const TParam& p = params[i];
      if (std::holds_alternative<std::nullptr_t>(p)) continue;
      if (const auto* n = std::get_if<std::int64_t>(&p)) texts[i] = std::to_string(*n);
      if (const auto* s = std::get_if<std::string>(&p)) texts[i] = *s;
      if (const auto* b = std::get_if<TBlob>(&p)) texts[i] = Hex(b->bytes);
      values[i] = texts[i].c_str();
    }
    std::unique_ptr<pqxx::work> ownWork;
    pqxx::work* work = work_.get();
    if (!work) {
      ownWork = std::make_unique<pqxx::work>(connection_);
      work = ownWork.get();
    }
    const pqxx::result result = work->exec_params(sql, pqxx::prepare::make_dynamic_params(values));
    if (ownWork) ownWork->commit();
    std::vector<TRow> rows;
    rows.reserve(result.size());
    for (const pqxx::row& r : result) {
      TRow row(r.size());
      for (pqxx::row::size_type c = 0; c < r.size(); ++c) {
        const pqxx::field f = r[c];
        if (f.is_null()) continue;
        if (f.type() == kByteaOid) {
          row[c] = pqxx::binarystring(f).str();
        } else {
          row[c] = std::string(f.c_str(), f.size());
        }
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  void LockForMigration() override {
    Run("SELECT pg_advisory_xact_lock($1)", {std::int64_t{kMigrationLock}});
  }
  std::string Dialect(const std::string& sql) const override {
    std::string out = sql;
    for (const auto& [token, word] :
         {std::pair<std::string, std::string>{"{ID}", "BIGSERIAL PRIMARY KEY"},
          {"{BLOB}", "BYTEA"}}) {
      for (std::size_t at; (at = out.find(token)) != std::string::npos;)
        out.replace(at, token.size(), word);
    }
    return out;
  }

 private:
  pqxx::connection connection_;
  std::unique_ptr<pqxx::work> work_;
};

class TPostgresRegister : public TSqlRegister {
 public:
  TPostgresRegister(std::string where, std::unique_ptr<TPostgresConnection> connection)
      : where_(std::move(where)), connection_(std::move(connection)) {}
  const char* Engine() const override { return "postgresql"; }
  std::string Location() const override { return WithoutPassword(where_); }

 protected:
  ISqlConnection& Connection() override {
    if (!connection_) connection_ = std::make_unique<TPostgresConnection>(where_);
    return *connection_;
  }
  // A failed call may have lost the server, or left the session in a state nobody
  // wants to reason about: the next call starts on a new connection (with this
  // session's settings), which costs a few milliseconds once after a failure.
  void AfterFailure() override { connection_.reset(); }

 private:
  std::string where_;
  std::unique_ptr<TPostgresConnection> connection_;
};

}  // namespace

std::unique_ptr<IRegister> OpenPostgres(const std::string& where, int upTo, std::string& error) {
  try {
    auto connection = std::make_unique<TPostgresConnection>(where);
    Migrate(*connection, upTo);
    return std::make_unique<TPostgresRegister>(where, std::move(connection));
  } catch (const std::exception& e) {
    error = WithoutPassword(where) + ": " + e.what();
    while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    return nullptr;
  }
}

}  // namespace handset_register::detail
