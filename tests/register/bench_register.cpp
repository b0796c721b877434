// How long the register takes: recording one handset's operation (two configuration
// documents of about 10 KB, 20 differences), and the history of one handset among
// 100,000 operations, on both engines. Figures in docs/performance.md.
//
// The PostgreSQL figures need a server: $KAVO_TEST_PG, else the benchmark starts one
// of its own with tests/register/pg-server.sh (as the tests do).
#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <random>

#include "register/register.h"

namespace fs = std::filesystem;
using namespace handset_register;

namespace {

constexpr int kOperations = 100000;
constexpr int kHandsets = 5000;  // 20 operations each

struct TPlace {
  fs::path folder;     // SQLite's file, the server's connection file
  std::string server;  // the PostgreSQL connection string
  bool ownServer = false;

  TPlace() {
    std::string pattern = (fs::temp_directory_path() / "kavo-bench.XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    if (const char* given = std::getenv("KAVO_TEST_PG"); given && *given) {
      server = given;
      return;
    }
    const std::string start = "bash '" KAVO_SOURCE_DIR "/tests/register/pg-server.sh' start '" +
                              (folder / "pg").string() + "' >/dev/null";
    if (std::system(start.c_str()) == 0) {
      std::ifstream in(folder / "pg" / "connection");
      std::getline(in, server);
      ownServer = true;
    }
  }
  ~TPlace() {
    if (ownServer) {
      const std::string stop = "bash '" KAVO_SOURCE_DIR "/tests/register/pg-server.sh' stop '" +
                               (folder / "pg").string() + "' >/dev/null";
      (void)std::system(stop.c_str());
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

TPlace& Place() {
  static TPlace place;
  return place;
}

// A fresh register of the engine: a new file, or a new database on the server.
std::string FreshRegister(const std::string& engine, const std::string& name) {
  if (engine == "sqlite") {
    const fs::path path = Place().folder / (name + ".sqlite3");
    fs::remove(path);
    return path.string();
  }
  if (Place().server.empty()) return "";
  pqxx::connection admin(Place().server);
  pqxx::nontransaction tx(admin);
  tx.exec("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
  tx.exec("CREATE DATABASE " + name);
  const std::string& s = Place().server;
  const std::size_t authority = s.find("://") + 3;
  const std::size_t query = s.find('?', authority);
  const std::size_t path = s.find('/', authority);
  return s.substr(0, path) + "/" + name + (query == std::string::npos ? "" : s.substr(query));
}

std::string Document(std::mt19937& random) {
  std::string text = "<?xml version=\"1.0\"?>\n<configuration>\n";
  while (text.size() < 10000) {
    text += "  <setting name=\"s" + std::to_string(random() % 500) + "\" value=\"" +
            std::to_string(random()) + "\"/>\n";
  }
  return text + "</configuration>\n";
}

void RecordOneHandset(benchmark::State& state, const std::string& engine) {
  const std::string where = FreshRegister(engine, "bench_record");
  if (where.empty()) {
    state.SkipWithError("no PostgreSQL server");
    return;
  }
  std::string error;
  auto reg = Open(where, error);
  if (!reg) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::mt19937 random(1);
  std::int64_t n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TOperation op;
    op.uid = "bench-" + std::to_string(n);
    op.timeUtc = "2026-12-18T07:00:00Z";
    op.serial = "SN" + std::to_string(n % 1000);
    op.manufacturer = "Ascom";
    op.kind = TOperationKind::Write;
    op.result = "ok";
    op.beforeDocument = Document(random);
    op.afterDocument = Document(random);
    for (int d = 0; d < 20; ++d) {
      op.differences.push_back(
          {"Setting " + std::to_string(d), std::to_string(random()), std::to_string(random())});
    }
    ++n;
    state.ResumeTiming();
    if (!reg->Record(op, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
  }
}

// 100,000 operations of 5,000 handsets, two differences each, written straight into
// the tables in one transaction.
void Fill(const std::string& engine, const std::string& where) {
  if (engine == "sqlite") {
    SQLite::Database db(where, SQLite::OPEN_READWRITE);
    SQLite::Transaction tx(db);
    db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kHandsets - 1) +
            ") INSERT INTO handsets SELECT 'SN' || i, 'Ascom', '2026-01-01T00:00:00Z',"
            " '2026-12-31T00:00:00Z' FROM n");
    db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            std::to_string(kOperations - 1) +
            ") INSERT INTO operations (uid, time_utc, serial, workstation, user_name, port, kind,"
            " template_name, template_hash, result, duration_ms, exit_code)"
            " SELECT 'fill-' || i, printf('2026-%02d-%02dT%02d:%02d:00Z', 1 + i % 12, 1 + i % 28,"
            " i % 24, i % 60), 'SN' || (i % " +
            std::to_string(kHandsets) +
            "), 'ws', 'tech',"
            " '/dev/ttyUSB0', 'write', 'ward.xml', '', 'ok', 1000, 0 FROM n");
    db.exec(
        "INSERT INTO differences SELECT id, p, 'Alarm number 1', '112', '0112' FROM operations,"
        " (SELECT 0 AS p UNION ALL SELECT 1)");
    tx.commit();
    db.exec("ANALYZE");
    return;
  }
  pqxx::connection c(where);
  pqxx::work tx(c);
  tx.exec(
      "INSERT INTO handsets SELECT 'SN' || i, 'Ascom', '2026-01-01T00:00:00Z',"
      " '2026-12-31T00:00:00Z' FROM generate_series(0, " +
      std::to_string(kHandsets - 1) + ") i");
  tx.exec(
      "INSERT INTO operations (uid, time_utc, serial, workstation, user_name, port, kind,"
      " template_name, template_hash, result, duration_ms, exit_code)"
      " SELECT 'fill-' || i, '2026-' || lpad((1 + i % 12)::text, 2, '0') || '-' ||"
      " lpad((1 + i % 28)::text, 2, '0') || 'T' || lpad((i % 24)::text, 2, '0') || ':' ||"
      " lpad((i % 60)::text, 2, '0') || ':00Z', 'SN' || (i % " +
      std::to_string(kHandsets) +
      "), 'ws', 'tech', '/dev/ttyUSB0', 'write', 'ward.xml', '', 'ok', 1000, 0"
      " FROM generate_series(0, " +
      std::to_string(kOperations - 1) + ") i");
  tx.exec(
      "INSERT INTO differences SELECT id, p, 'Alarm number 1', '112', '0112' FROM operations,"
      " generate_series(0, 1) p");
  tx.commit();
  pqxx::nontransaction analyse(c);
  analyse.exec("ANALYZE");
}

void HistoryAmong100000(benchmark::State& state, const std::string& engine) {
  const std::string where = FreshRegister(engine, "bench_history");
  if (where.empty()) {
    state.SkipWithError("no PostgreSQL server");
    return;
  }
  std::string error;
  auto reg = Open(where, error);
  if (!reg) {
    state.SkipWithError(error.c_str());
    return;
  }
  Fill(engine, where);
  std::vector<TOperation> history;
  int n = 0;
  for (auto _ : state) {
    const std::string serial = "SN" + std::to_string((n++ * 37) % kHandsets);
    if (!reg->History(serial, 50, history, error) || history.size() != 20) {
      state.SkipWithError(error.empty() ? "wrong history" : error.c_str());
      return;
    }
  }
  state.counters["operations"] = kOperations;
}

BENCHMARK_CAPTURE(RecordOneHandset, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecordOneHandset, postgresql, std::string("postgresql"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAmong100000, sqlite, std::string("sqlite"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(HistoryAmong100000, postgresql, std::string("postgresql"))
    ->Unit(benchmark::kMillisecond);

}  // namespace
