/*
 * Decides from a location text which engine holds the register, and hands that engine the schema
 * version to reach. Open and CreateAtVersion both end in OpenUpTo, which looks for a PostgreSQL
 * URL first, then takes the text as a file path, and for an empty text works out the default path
 * from the environment. Beside that, one table turns operation kinds into their stored words and
 * back, and WithoutPassword prepares a URL for use in messages. No state is kept between calls.
 */
#include "register/register.h"

#include <cstdlib>
#include <filesystem>

#include "register/engines.h"
#include "register/schema.h"

namespace handset_register {
namespace {

struct TKindName {
  TOperationKind kind;
  const char* name;
};
// The words go into the operations table, so changing one makes rows already stored read back as
// manual. A kind without a row here would be stored as manual as well.
constexpr TKindName kKindNames[] = {
    {TOperationKind::Read, "read"},     {TOperationKind::Write, "write"},
    {TOperationKind::Apply, "apply"},   {TOperationKind::Restore, "restore"},
    {TOperationKind::Reset, "reset"},   {TOperationKind::FactoryReset, "factory-reset"},
    {TOperationKind::Manual, "manual"},
};

std::unique_ptr<IRegister> OpenUpTo(const std::string& where, const TEnvironment& environment,
                                    int upTo, std::string& error) {
  // Tested before anything else, or a server's URL would be taken for a file name.
  if (IsPostgresLocation(where)) return detail::OpenPostgres(where, upTo, error);
  std::string path = where;
  if (path.empty()) {
    path = DefaultPath(environment);
    if (path.empty()) {
      error =
          "register: no data folder for the register (neither XDG_DATA_HOME nor HOME is"
          " an absolute path)";
      return nullptr;
    }
  }
  return detail::OpenSqlite(path, upTo, error);
}

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

}  // namespace

const char* OperationKindName(TOperationKind kind) {
  for (const TKindName& row : kKindNames) {
    if (row.kind == kind) return row.name;
  }
  return "manual";
}

std::optional<TOperationKind> OperationKindFromName(const std::string& name) {
  for (const TKindName& row : kKindNames) {
    if (name == row.name) return row.kind;
  }
  return std::nullopt;
}

std::string DefaultPath(const TEnvironment& environment) {
  namespace fs = std::filesystem;
  // Calling an empty std::function throws, so an empty one counts as an environment with nothing
  // set.
  const char* data = environment ? environment("XDG_DATA_HOME") : nullptr;
  const char* home = environment ? environment("HOME") : nullptr;
  fs::path folder;
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  if (data != nullptr && *data != '\0' && fs::path(data).is_absolute()) {
    folder = data;
  } else if (home != nullptr && *home != '\0' && fs::path(home).is_absolute()) {
    // HOME=/home/ana gives /home/ana/.local/share/kavo-programmer/register.sqlite3.
    folder = fs::path(home) / ".local" / "share";
  } else {
    return "";
  }
  return (folder / "kavo-programmer" / "register.sqlite3").string();
}

std::unique_ptr<IRegister> Open(const std::string& where, const TEnvironment& environment,
                                std::string& error) {
  return OpenUpTo(where, environment, SchemaVersion(), error);
}

std::unique_ptr<IRegister> Open(const std::string& where, std::string& error) {
  return Open(where, ProcessEnvironment, error);
}

bool CreateAtVersion(const std::string& where, int version, std::string& error) {
  // The opened register is a temporary: it is destroyed, and so closed, at the end of this
  // statement.
  return OpenUpTo(where, ProcessEnvironment, version, error) != nullptr;
}

bool IsPostgresLocation(std::string_view where) {
  return where.starts_with("postgresql://") || where.starts_with("postgres://");
}

std::string WithoutPassword(std::string_view where) {
  const std::size_t scheme = where.find("://");
  if (!IsPostgresLocation(where) || scheme == std::string_view::npos) return std::string(where);
  std::string out(where.substr(0, scheme + 3));
  std::string_view rest = where.substr(scheme + 3);
  const std::size_t query = rest.find('?');
  std::string_view authorityAndPath = rest.substr(0, query);
  const std::size_t slash = authorityAndPath.find('/');
  std::string_view authority = authorityAndPath.substr(0, slash);
  // The last @ ends the user part, so an @ inside the password goes with it: "ana:p@w@db" becomes
  // "ana@db".
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    std::string_view user = authority.substr(0, at);
    out += user.substr(0, user.find(':'));
    out += authority.substr(at);
  } else {
    out += authority;
  }
  if (slash != std::string_view::npos) out += authorityAndPath.substr(slash);
  if (query != std::string_view::npos) {
    std::string kept;
    std::string_view parameters = rest.substr(query + 1);
    while (!parameters.empty()) {
      const std::size_t amp = parameters.find('&');
      std::string_view parameter = parameters.substr(0, amp);
      if (!parameter.starts_with("password=") && parameter != "password") {
        kept += kept.empty() ? "" : "&";
        kept += parameter;
      }
      // npos + 1 wraps round to 0, so without this exit the last parameter would be read again
      // without end.
      if (amp == std::string_view::npos) break;
      parameters.remove_prefix(amp + 1);
    }
    // "password=x&sslmode=require" leaves "?sslmode=require"; a query of nothing but the password
    // leaves no question mark either.
    if (!kept.empty()) out += "?" + kept;
  }
  return out;
}

}  // namespace handset_register
