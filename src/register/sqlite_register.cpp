// The register in one SQLite file: owner-only, WAL mode, a busy time-out so that
// several cradles and a window record at once; checked read-only before anything is
// written, so a damaged file or one of a newer schema stays as it is.
#include <SQLiteCpp/SQLiteCpp.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "register/engines.h"
#include "register/schema.h"
#include "register/sql_register.h"

namespace handset_register::detail {
namespace {

// How long a writer waits for another one (another cradle, the window, another
// kavo-cli) before its call fails.
constexpr int kBusyTimeoutMs = 5000;

class TSqliteConnection : public ISqlConnection {
 public:
  TSqliteConnection(const std::string& path, int flags) : db_(path, flags | SQLITE_OPEN_NOFOLLOW) {
    db_.setBusyTimeout(kBusyTimeoutMs);
  }
  SQLite::Database& Db() { return db_; }

  void Begin(bool write) override { db_.exec(write ? "BEGIN IMMEDIATE" : "BEGIN"); }
  void Commit() override { db_.exec("COMMIT"); }
  void Rollback() noexcept override {
    try {
      if (!db_.getHandle() || sqlite3_get_autocommit(db_.getHandle())) return;
      db_.exec("ROLLBACK");
    } catch (...) {
      // Nothing open any more: the engine already rolled back.
    }
  }
  std::vector<TRow> Run(const std::string& sql, const std::vector<TParam>& params) override {
    SQLite::Statement statement(db_, sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const std::string name = "$" + std::to_string(i + 1);
      const int index = statement.getIndex(name.c_str());
      if (index == 0) continue;  // a parameter the statement does not use
      std::visit(
          [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
              statement.bind(index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
              statement.bind(index, static_cast<std::int64_t>(value));
            } else if constexpr (std::is_same_v<T, std::string>) {
              statement.bind(index, value);
            } else {
              statement.bind(index, value.bytes.data(), static_cast<int>(value.bytes.size()));
            }
          },
          params[i]);
    }
    std::vector<TRow> rows;
    while (statement.executeStep()) {
      TRow row(statement.getColumnCount());
      for (int c = 0; c < statement.getColumnCount(); ++c) {
        const SQLite::Column column = statement.getColumn(c);
        if (!column.isNull()) row[c] = column.getString();
      }
      rows.push_back(std::move(row));
    }
    return rows;
  }
  void LockForMigration() override {}  // BEGIN IMMEDIATE holds the write lock already
  std::string Dialect(const std::string& sql) const override {
    std::string out = sql;
    for (const auto& [token, word] :
         {std::pair<std::string, std::string>{"{ID}", "INTEGER PRIMARY KEY AUTOINCREMENT"},
          {"{BLOB}", "BLOB"}}) {
      for (std::size_t at; (at = out.find(token)) != std::string::npos;)
        out.replace(at, token.size(), word);
    }
    return out;
  }

 private:
  SQLite::Database db_;
};

class TSqliteRegister : public TSqlRegister {
 public:
  TSqliteRegister(std::string path, std::unique_ptr<TSqliteConnection> connection)
      : path_(std::move(path)), connection_(std::move(connection)) {}
  const char* Engine() const override { return "sqlite"; }
  std::string Location() const override { return path_; }

 protected:
  ISqlConnection& Connection() override { return *connection_; }
  void AfterFailure() override {}

 private:
  std::string path_;
  std::unique_ptr<TSqliteConnection> connection_;
};

std::string SystemError(const std::string& what) { return what + ": " + std::strerror(errno); }

// Creates the missing folders of `folder`, each owner-only.
bool MakeFolders(const std::filesystem::path& folder, std::string& error) {
  if (folder.empty()) return true;
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) return true;
    error = folder.string() + " is not a folder";
    return false;
  }
  if (!MakeFolders(folder.parent_path(), error)) return false;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = SystemError("cannot create the folder " + folder.string());
    return false;
  }
  return true;
}

// The file exists afterwards, is a regular file reached without a symbolic link and
// only its owner may read it; a new one is created empty with mode 0600.
bool PrepareFile(const std::string& path, std::string& error) {
  if (!MakeFolders(std::filesystem::path(path).parent_path(), error)) return false;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno != ENOENT) {
      error = SystemError("cannot read " + path);
      return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {  // EEXIST: another process made it just now
      error = SystemError("cannot create the register " + path);
      return false;
    }
    if (fd >= 0) ::close(fd);
    if (::lstat(path.c_str(), &info) != 0) {
      error = SystemError("cannot read " + path);
      return false;
    }
  }
  if (S_ISLNK(info.st_mode)) {
    error = path + " is a symbolic link; the register is opened only as a file of its own";
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path + " is not a file";
    return false;
  }
  return true;
}

// Looks at an existing file without writing to it: a database that passes SQLite's
// quick check, and either empty or a register of a schema this program knows.
bool CheckFile(const std::string& path, std::string& error) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || info.st_size == 0) return true;  // new and empty
  try {
    TSqliteConnection connection(path, SQLite::OPEN_READONLY);
    const std::vector<TRow> check = connection.Run("PRAGMA quick_check", {});
    if (check.empty() || check[0].at(0).value_or("") != "ok") {
      error = path + " is damaged (SQLite's check: " +
              (check.empty() ? std::string("no answer") : check[0].at(0).value_or("")) +
              "); it was left unchanged. Restore it from a backup, or move it aside to start"
              " a new register";
      return false;
    }
    const std::vector<TRow> tables = connection.Run(
        "SELECT COUNT(*), SUM(name = 'schema_version') FROM sqlite_master WHERE type = 'table'",
        {});
    const bool anyTable = !tables.empty() && tables[0].at(0).value_or("0") != "0";
    const bool versioned = !tables.empty() && tables[0].at(1).value_or("0") != "0";
    if (anyTable && !versioned) {
      error = path + " is a database but no handset register; it was left unchanged";
      return false;
    }
    if (versioned) {
      const int version = DatabaseVersion(connection);
      if (version > SchemaVersion()) {
        error = path + ": its schema version " + std::to_string(version) +
                " is newer than this program's (" + std::to_string(SchemaVersion()) +
                "); a newer kavo-programmer wrote it. It was left unchanged";
        return false;
      }
    }
  } catch (const std::exception& e) {
    error = path + " cannot be read as a register (" + e.what() +
            "); it was left unchanged. Restore it from a backup, or move it aside to start"
            " a new register";
    return false;
  }
  return true;
}

// CheckFile, and when it refuses the file: a WAL file and shared-memory file that
// SQLite's reading made beside it (none was there before, so no one else had the
// database open) go again, so that a refused register is left as it was found.
bool CheckReadOnly(const std::string& path, std::string& error) {
  const std::string sidecars[] = {path + "-wal", path + "-shm"};
  bool existed[2];
  for (int i = 0; i < 2; ++i) existed[i] = ::access(sidecars[i].c_str(), F_OK) == 0;
  if (CheckFile(path, error)) return true;
  struct stat wal {};
  if (!existed[0] && ::stat(sidecars[0].c_str(), &wal) == 0 && wal.st_size == 0) {
    for (int i = 0; i < 2; ++i) {
      if (!existed[i]) ::unlink(sidecars[i].c_str());
    }
  }
  return false;
}

}  // namespace

std::unique_ptr<IRegister> OpenSqlite(const std::string& path, int upTo, std::string& error) {
  if (!PrepareFile(path, error) || !CheckReadOnly(path, error)) return nullptr;
  try {
    auto connection = std::make_unique<TSqliteConnection>(path, SQLite::OPEN_READWRITE);
    connection->Run("PRAGMA journal_mode = WAL", {});
    connection->Run("PRAGMA foreign_keys = ON", {});
    Migrate(*connection, upTo);
    // A file made wider by hand becomes the owner's only again.
    ::chmod(path.c_str(), 0600);
    return std::make_unique<TSqliteRegister>(path, std::move(connection));
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return nullptr;
  }
}

}  // namespace handset_register::detail
