// The handset register, one suite run against both engines: SQLite in a file of a
// fresh folder, PostgreSQL in a fresh database of the tests' own server (pg-server.sh,
// started by ctest as a fixture). Then what only one engine has: the file's safety
// rules, a server that goes away.
#include "register/register.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pqxx/pqxx>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "register/schema.h"

// LeakSanitizer leaves libpq's own allocations out in every program that links the
// register (src/register/postgres_register.cpp says why).

namespace fs = std::filesystem;
using namespace handset_register;

namespace {

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A fresh folder under the build folder, removed at the end.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = std::string(KAVO_BINARY_DIR) + "/register-test.XXXXXX";
    path_ = ::mkdtemp(pattern.data());
  }
  ~TTempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

bool PostgresLeftOut() {
  const char* off = std::getenv("KAVO_NO_POSTGRES");
  return off != nullptr && std::string(off) == "1";
}

// The connection string of the tests' server: $KAVO_TEST_PG, else the file the ctest
// fixture wrote; "" when there is none.
std::string PostgresServer() {
  if (const char* given = std::getenv("KAVO_TEST_PG"); given != nullptr && *given != '\0') {
    return given;
  }
  std::string line;
  std::ifstream in(KAVO_REGISTER_PG_FILE);
  std::getline(in, line);
  return line;
}

// The connection string with another database.
std::string WithDatabase(const std::string& uri, const std::string& database) {
  const std::size_t authority = uri.find("://") + 3;
  const std::size_t path = uri.find('/', authority);
  const std::size_t query = uri.find('?', authority);
  const std::size_t pathEnd = query == std::string::npos ? uri.size() : query;
  const std::size_t start = path == std::string::npos || path > pathEnd ? pathEnd : path;
  return uri.substr(0, start) + "/" + database + uri.substr(pathEnd);
}

std::string Script() { return std::string(KAVO_SOURCE_DIR) + "/tests/register/pg-server.sh"; }

// One operation as a recorder would make it.
TOperation MakeOperation(const std::string& uid, const std::string& serial,
                         const std::string& time) {
  TOperation op;
  op.uid = uid;
  op.timeUtc = time;
  op.serial = serial;
  op.manufacturer = "Ascom";
  op.workstation = "ws-1";
  op.user = "tech";
  op.port = "/dev/ttyUSB0";
  op.kind = TOperationKind::Write;
  op.templateName = "ward-3.xml";
  op.templateHash = Sha256Hex("ward-3");
  op.result = "ok";
  op.exitCode = 0;
  op.durationMs = 1234;
  op.beforeDocument = "<config serial=\"" + serial + "\">before</config>";
  op.afterDocument = "<config serial=\"" + serial + "\">after</config>";
  op.differences = {{"Alarm number 1", "112", "0112"}, {"PIN", "****", "****"}};
  return op;
}

// Everything recorded of an operation, to compare two of them whole.
std::string Describe(const TOperation& op, bool documents) {
  std::ostringstream out;
  out << op.uid << '|' << op.timeUtc << '|' << op.serial << '|' << op.manufacturer << '|'
      << op.workstation << '|' << op.user << '|' << op.port << '|' << OperationKindName(op.kind)
      << '|' << op.templateName << '|' << op.templateHash << '|' << op.result << '|' << op.exitCode
      << '|' << op.durationMs;
  if (documents) {
    out << "|B" << op.beforeDocument.size() << ':' << op.beforeDocument << "|A"
        << op.afterDocument.size() << ':' << op.afterDocument;
  }
  for (const TDifference& d : op.differences) {
    out << "|D" << d.setting << '=' << d.before << '>' << d.after;
  }
  return out.str();
}

class RegisterTest : public ::testing::TestWithParam<std::string> {
 protected:
  bool Postgres() const { return GetParam() == "postgresql"; }

  void SetUp() override {
    if (!Postgres()) {
      where_ = (folder_.Path() / "data" / "kavo-programmer" / "register.sqlite3").string();
      return;
    }
    const std::string server = PostgresServer();
    if (server.empty()) {
      if (PostgresLeftOut()) {
        GTEST_SKIP() << "KAVO_NO_POSTGRES=1: no PostgreSQL server";
      }
      FAIL() << "no PostgreSQL server for the tests: ctest starts one (the fixture"
                " register_postgres_start), or start one with tests/register/pg-server.sh"
                " start DIR and set KAVO_TEST_PG to DIR/connection's text";
    }
    static std::atomic<int> counter{0};
    database_ = "register_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    admin_ = server;
    pqxx::connection admin(admin_);
    pqxx::nontransaction tx(admin);
    tx.exec("DROP DATABASE IF EXISTS " + database_);
    tx.exec("CREATE DATABASE " + database_);
    where_ = WithDatabase(server, database_);
  }

  void TearDown() override {
    if (database_.empty()) return;
    try {
      pqxx::connection admin(admin_);
      pqxx::nontransaction tx(admin);
      tx.exec("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    } catch (const std::exception& e) {
      ADD_FAILURE() << "cannot drop " << database_ << ": " << e.what();
    }
  }

  std::unique_ptr<IRegister> OpenOk() {
    std::string error;
    std::unique_ptr<IRegister> reg = Open(where_, error);
    EXPECT_TRUE(reg) << error;
    return reg;
  }

  // A statement straight on the engine, past the register; the first column of the
  // first row ("" for none).
  std::string Raw(const std::string& sql) {
    if (Postgres()) {
      pqxx::connection c(where_);
      pqxx::work tx(c);
      const pqxx::result r = tx.exec(sql);
      tx.commit();
      return r.empty() || r[0].empty() || r[0][0].is_null() ? "" : r[0][0].c_str();
    }
    SQLite::Database db(where_, SQLite::OPEN_READWRITE);
    SQLite::Statement s(db, sql);
    if (!s.executeStep() || s.getColumnCount() == 0 || s.getColumn(0).isNull()) return "";
    return s.getColumn(0).getString();
  }

  TTempFolder folder_;
  std::string where_;
  std::string admin_;
  std::string database_;
};

TEST_P(RegisterTest, RecordsAndShowsHistoryNewestFirstWithDocumentsStoredOnce) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->Engine(), GetParam());
  std::string error;
  TOperation a1 = MakeOperation("u1", "1234567A", "2026-12-01T08:00:00Z");
  TOperation a2 = MakeOperation("u2", "1234567A", "2026-12-02T08:00:00Z");
  TOperation a3 = MakeOperation("u3", "1234567A", "2026-12-02T08:00:00Z");  // same second
  TOperation b1 = MakeOperation("u4", "7654321B", "2026-12-03T08:00:00Z");
  a2.beforeDocument = a1.afterDocument;  // the same content as a1's after
  a3.kind = TOperationKind::FactoryReset;
  a3.afterDocument.clear();
  a3.differences.clear();
  for (TOperation* op : {&a1, &a2, &a3, &b1}) {
    ASSERT_TRUE(reg->Record(*op, error)) << error;
    EXPECT_GT(op->id, 0);
  }
  std::vector<TOperation> history;
  ASSERT_TRUE(reg->History("1234567A", 10, history, error)) << error;
  ASSERT_EQ(history.size(), 3u);
  EXPECT_EQ(history[0].uid, "u3");  // newest first; the later record of one second first
  EXPECT_EQ(history[1].uid, "u2");
  EXPECT_EQ(history[2].uid, "u1");
  EXPECT_EQ(history[0].kind, TOperationKind::FactoryReset);
  EXPECT_TRUE(history[0].differences.empty());
  TOperation expected = a1;
  expected.beforeDocument.clear();
  expected.afterDocument.clear();
  EXPECT_EQ(Describe(history[2], true), Describe(expected, true));
  ASSERT_TRUE(reg->History("1234567A", 2, history, error)) << error;
  EXPECT_EQ(history.size(), 2u);
  ASSERT_TRUE(reg->History("no such", 10, history, error)) << error;
  EXPECT_TRUE(history.empty());
  // a1 before, a1 after (= a2 before), a2 after, a3 before, b1 before and after:
  // a2's and a3's afters differ from nothing else, a3 before = a1 before.
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM documents"), "4");
}

TEST_P(RegisterTest, ListsHandsetsLastSeenFirstWithFirstSeenAndCounts) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  std::string error;
  struct Row {
    const char* uid;
    const char* serial;
    const char* time;
    const char* manufacturer;
  };
  const Row rows[] = {
      {"h1", "1111111A", "2026-11-02T10:00:00Z", "Ascom"},
      {"h2", "2222222B", "2026-11-05T10:00:00Z", "Ascom"},
      {"h3", "1111111A", "2026-11-09T10:00:00Z", ""},       // no manufacturer: keeps the known one
      {"h4", "1111111A", "2026-11-01T10:00:00Z", "Other"},  // recorded late, happened first
  };
  for (const Row& row : rows) {
    TOperation op = MakeOperation(row.uid, row.serial, row.time);
    op.manufacturer = row.manufacturer;
    ASSERT_TRUE(reg->Record(op, error)) << error;
  }
  std::vector<THandset> handsets;
  ASSERT_TRUE(reg->Handsets(10, handsets, error)) << error;
  ASSERT_EQ(handsets.size(), 2u);
  EXPECT_EQ(handsets[0].serial, "1111111A");
  EXPECT_EQ(handsets[0].firstSeenUtc, "2026-11-01T10:00:00Z");
  EXPECT_EQ(handsets[0].lastSeenUtc, "2026-11-09T10:00:00Z");
  EXPECT_EQ(handsets[0].manufacturer, "Other");
  EXPECT_EQ(handsets[0].operations, 3);
  EXPECT_EQ(handsets[1].serial, "2222222B");
  EXPECT_EQ(handsets[1].operations, 1);
  ASSERT_TRUE(reg->Handsets(1, handsets, error)) << error;
  EXPECT_EQ(handsets.size(), 1u);
}

// Random operations of everything a handset or a file can hold: documents of any bytes
// (NUL, bytes that are no UTF-8, empty), texts with quotes, backslashes, SQL and
// placeholders, characters of every width. Each comes back exactly, by id and in the
// export.
TEST_P(RegisterTest, RandomOperationsComeBackExactly) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  std::mt19937 random(20261218);
  const std::vector<std::string> pieces = {"'",
                                           "''",
                                           "\"",
                                           "\\",
                                           "\\x00",
                                           "$1",
                                           "?",
                                           "%s",
                                           "--",
                                           "/*",
                                           ";",
                                           "DROP TABLE handsets",
                                           "ä",
                                           "ß",
                                           "€",
                                           "日本",
                                           "😀",
                                           "\t",
                                           "\r\n",
                                           " ",
                                           "0",
                                           "-1",
                                           "9223372036854775807",
                                           "{BLOB}",
                                           "NULL"};
  auto text = [&](int most) {
    std::string out;
    const int count = std::uniform_int_distribution<int>(0, most)(random);
    for (int i = 0; i < count; ++i) {
      out += pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(random)];
    }
    return out;
  };
  auto bytes = [&]() {
    const int sizes[] = {0, 1, 2, 55, 64, 4096, 10000};
    std::string out(sizes[std::uniform_int_distribution<int>(0, 6)(random)], '\0');
    for (char& c : out) c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    return out;
  };
  const TOperationKind kinds[] = {TOperationKind::Read,  TOperationKind::Write,
                                  TOperationKind::Apply, TOperationKind::Restore,
                                  TOperationKind::Reset, TOperationKind::FactoryReset,
                                  TOperationKind::Manual};
  std::map<std::int64_t, std::string> recorded;
  std::string error;
  for (int i = 0; i < 40; ++i) {
    TOperation op;
    op.uid = "r" + std::to_string(i) + text(2);
    op.timeUtc = "2026-12-1" + std::to_string(i % 10) + "T00:00:0" + std::to_string(i % 7) + "Z";
    op.serial = "S" + text(3);
    op.manufacturer = text(2);
    op.workstation = text(2);
    op.user = text(2);
    op.port = text(2);
    op.kind = kinds[i % 7];
    op.templateName = text(3);
    op.templateHash = text(1);
    op.result = text(1);
    op.exitCode = std::uniform_int_distribution<int>(-1, 255)(random);
    op.durationMs = std::uniform_int_distribution<std::int64_t>(0, std::int64_t{1} << 40)(random);
    op.beforeDocument = bytes();
    op.afterDocument = i % 5 == 0 ? op.beforeDocument : bytes();
    const int differences = std::uniform_int_distribution<int>(0, 5)(random);
    for (int d = 0; d < differences; ++d) op.differences.push_back({text(3), text(3), text(3)});
    ASSERT_TRUE(reg->Record(op, error)) << error;
    recorded[op.id] = Describe(op, true);
  }
  for (const auto& [id, description] : recorded) {
    std::optional<TOperation> back;
    ASSERT_TRUE(reg->Operation(id, back, error)) << error;
    ASSERT_TRUE(back);
    // The manufacturer is the handset's latest; compare it as recorded last.
    EXPECT_EQ(back->id, id);
    back->manufacturer.clear();
    std::string expected = description;
    const std::size_t m = [&] {  // blank the manufacturer field (the fourth)
      std::size_t at = 0;
      for (int k = 0; k < 3; ++k) at = expected.find('|', at) + 1;
      return at;
    }();
    expected.erase(m, expected.find('|', m) - m);
    EXPECT_EQ(Describe(*back, true), expected);
  }
  std::vector<TOperation> all;
  ASSERT_TRUE(reg->Export({}, all, error)) << error;
  ASSERT_EQ(all.size(), recorded.size());
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_LE(all[i - 1].timeUtc, all[i].timeUtc) << "export is oldest first";
  }
  for (const TOperation& op : all) {
    std::optional<TOperation> one;
    ASSERT_TRUE(reg->Operation(op.id, one, error)) << error;
    EXPECT_EQ(Describe(op, true), Describe(*one, true));
  }
  std::optional<TOperation> none;
  ASSERT_TRUE(reg->Operation(999999, none, error)) << error;
  EXPECT_FALSE(none);
}

TEST_P(RegisterTest, ExportTakesTheOperationsSinceADateOfAHandset) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  std::string error;
  const std::vector<std::pair<std::string, std::string>> records = {
      {"1111111A", "2026-10-01T00:00:00Z"},
      {"2222222B", "2026-10-15T12:00:00Z"},
      {"1111111A", "2026-11-01T00:00:00Z"},
      {"2222222B", "2026-11-30T23:59:59Z"}};
  for (std::size_t i = 0; i < records.size(); ++i) {
    TOperation op = MakeOperation("e" + std::to_string(i), records[i].first, records[i].second);
    ASSERT_TRUE(reg->Record(op, error)) << error;
  }
  struct Case {
    TExportFilter filter;
    std::vector<std::string> uids;
  };
  const Case cases[] = {
      {{"", ""}, {"e0", "e1", "e2", "e3"}},
      {{"2026-10-15", ""}, {"e1", "e2", "e3"}},
      {{"2026-10-15T12:00:00Z", ""}, {"e1", "e2", "e3"}},
      {{"2026-10-15T12:00:01Z", ""}, {"e2", "e3"}},
      {{"", "2222222B"}, {"e1", "e3"}},
      {{"2026-11-01", "1111111A"}, {"e2"}},
      {{"2027-01-01", ""}, {}},
      {{"", "9999999Z"}, {}},
  };
  for (const Case& c : cases) {
    std::vector<TOperation> out;
    ASSERT_TRUE(reg->Export(c.filter, out, error)) << error;
    std::vector<std::string> uids;
    for (const TOperation& op : out) {
      uids.push_back(op.uid);
      EXPECT_FALSE(op.afterDocument.empty()) << "an export carries the documents";
      EXPECT_EQ(op.differences.size(), 2u);
    }
    EXPECT_EQ(uids, c.uids) << "since '" << c.filter.sinceUtc << "' serial '" << c.filter.serial
                            << "'";
  }
}

TEST_P(RegisterTest, ARecordSentTwiceIsKeptOnce) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  std::string error;
  TOperation first = MakeOperation("retry-1", "1234567A", "2026-12-01T08:00:00Z");
  ASSERT_TRUE(reg->Record(first, error)) << error;
  TOperation again = MakeOperation("retry-1", "1234567A", "2026-12-05T08:00:00Z");
  again.result = "failed";
  again.afterDocument = "something else";
  ASSERT_TRUE(reg->Record(again, error)) << error;
  EXPECT_EQ(again.id, first.id);
  std::vector<TOperation> history;
  ASSERT_TRUE(reg->History("1234567A", 10, history, error)) << error;
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].result, "ok");
  std::vector<THandset> handsets;
  ASSERT_TRUE(reg->Handsets(10, handsets, error)) << error;
  ASSERT_EQ(handsets.size(), 1u);
  EXPECT_EQ(handsets[0].lastSeenUtc, "2026-12-01T08:00:00Z") << "the retry changed nothing";
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM documents"), "2");
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM differences"), "2");
}

TEST_P(RegisterTest, TextThatIsNoUtf8OrATimeThatIsNoUtcIsRefusedAndNothingRecorded) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  std::string error;
  const std::vector<std::pair<std::string, std::function<void(TOperation&)>>> cases = {
      {"setting value", [](TOperation& op) { op.differences[0].after = "\xff\xfe"; }},
      {"setting name", [](TOperation& op) { op.differences[1].setting = std::string("P\0N", 3); }},
      {"serial", [](TOperation& op) { op.serial = "12\xc3"; }},
      {"empty serial", [](TOperation& op) { op.serial.clear(); }},
      {"template", [](TOperation& op) { op.templateName = "\xed\xa0\x80.xml"; }},
      {"local time", [](TOperation& op) { op.timeUtc = "18.12.2026 06:14"; }},
      {"time without Z", [](TOperation& op) { op.timeUtc = "2026-12-18T06:14:38"; }},
      {"time with an offset", [](TOperation& op) { op.timeUtc = "2026-12-18T06:14:38+01:00"; }},
      {"time with a fraction", [](TOperation& op) { op.timeUtc = "2026-12-18T06:14:38.250Z"; }},
      {"time with a letter", [](TOperation& op) { op.timeUtc = "2026-12-18T06:1x:38Z"; }},
  };
  for (const auto& [name, spoil] : cases) {
    TOperation op = MakeOperation("bad-" + name, "1234567A", "2026-12-01T08:00:00Z");
    spoil(op);
    error.clear();
    EXPECT_FALSE(reg->Record(op, error)) << name;
    EXPECT_NE(error.find(reg->Location()), std::string::npos) << error;
  }
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM operations"), "0");
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM documents"), "0");
  TOperation good = MakeOperation("good", "1234567A", "2026-12-01T08:00:00Z");
  EXPECT_TRUE(reg->Record(good, error)) << "the register stays usable: " << error;
}

// The engine refuses the record's last row (a trigger on the differences): the handset,
// the documents and the operation written before it are gone too.
TEST_P(RegisterTest, ARecordThatFailsHalfwayLeavesNothing) {
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  if (Postgres()) {
    Raw("CREATE FUNCTION refuse_boom() RETURNS trigger AS $$ BEGIN IF NEW.setting = 'boom'"
        " THEN RAISE EXCEPTION 'boom refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
    Raw("CREATE TRIGGER refuse_boom BEFORE INSERT ON differences FOR EACH ROW"
        " EXECUTE FUNCTION refuse_boom()");
  } else {
    Raw("CREATE TRIGGER refuse_boom BEFORE INSERT ON differences WHEN NEW.setting = 'boom'"
        " BEGIN SELECT RAISE(ABORT, 'boom refused'); END");
  }
  std::string error;
  TOperation op = MakeOperation("half", "1234567A", "2026-12-01T08:00:00Z");
  op.differences.push_back({"boom", "1", "2"});
  EXPECT_FALSE(reg->Record(op, error));
  EXPECT_NE(error.find("boom refused"), std::string::npos) << error;
  for (const char* table : {"handsets", "documents", "operations", "differences"}) {
    EXPECT_EQ(Raw(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
  }
  op.differences.pop_back();
  ASSERT_TRUE(reg->Record(op, error)) << error;
  std::vector<TOperation> history;
  ASSERT_TRUE(reg->History("1234567A", 10, history, error)) << error;
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].differences.size(), 2u);
}

// Four cradles of one apply, each with a register of its own, record at once: every
// record is there once, and the same uid sent from all four is there once.
TEST_P(RegisterTest, FourCradlesRecordAtOnce) {
  {
    auto reg = OpenOk();  // the schema first; FourOpenANewRegisterAtOnce covers the race
    ASSERT_TRUE(reg);
  }
  constexpr int kCradles = 4;
  constexpr int kEach = 25;
  std::atomic<int> failures{0};
  std::vector<std::string> errors(kCradles);
  std::vector<std::thread> threads;
  for (int cradle = 0; cradle < kCradles; ++cradle) {
    threads.emplace_back([&, cradle] {
      std::string error;
      std::unique_ptr<IRegister> reg = Open(where_, error);
      if (!reg) {
        errors[cradle] = error;
        ++failures;
        return;
      }
      for (int i = 0; i < kEach; ++i) {
        // Serial numbers and documents shared between cradles, so they meet on both.
        TOperation op = MakeOperation("c" + std::to_string(cradle) + "-" + std::to_string(i),
                                      "SN" + std::to_string(i % 5), "2026-12-01T08:00:00Z");
        op.afterDocument = "shared document " + std::to_string(i % 3);
        if (!reg->Record(op, error)) {
          errors[cradle] = error;
          ++failures;
        }
      }
      TOperation same = MakeOperation("the-same", "SN0", "2026-12-01T09:00:00Z");
      if (!reg->Record(same, error)) {
        errors[cradle] = error;
        ++failures;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  ASSERT_EQ(failures.load(), 0);
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM operations"), std::to_string(kCradles * kEach + 1));
  EXPECT_EQ(Raw("SELECT COUNT(DISTINCT uid) FROM operations"),
            std::to_string(kCradles * kEach + 1));
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM handsets"), "5");
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM differences"), std::to_string(2 * (kCradles * kEach + 1)));
  auto reg = OpenOk();
  std::vector<TOperation> history;
  std::string error;
  ASSERT_TRUE(reg->History("SN0", 0, history, error)) << error;
  EXPECT_EQ(history.size(), std::size_t(kCradles * kEach / 5 + 1));
}

TEST_P(RegisterTest, FourOpenANewRegisterAtOnce) {
  std::vector<std::string> errors(4);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&, i] {
      std::string error;
      if (!Open(where_, error)) errors[i] = error.empty() ? "failed" : error;
    });
  }
  for (std::thread& t : threads) t.join();
  for (const std::string& e : errors) EXPECT_EQ(e, "");
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM schema_version"), std::to_string(SchemaVersion()));
}

TEST_P(RegisterTest, MigratesARegisterOfTheFirstSchema) {
  std::string error;
  ASSERT_TRUE(CreateAtVersion(where_, 1, error)) << error;
  ASSERT_EQ(Raw("SELECT MAX(version) FROM schema_version"), "1");
  // A row as the first schema held it: no exit code yet.
  Raw("INSERT INTO handsets (serial, manufacturer, first_seen, last_seen) VALUES"
      " ('1234567A', 'Ascom', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')");
  Raw("INSERT INTO operations (uid, time_utc, serial, workstation, user_name, port, kind,"
      " template_name, template_hash, result, duration_ms) VALUES ('old', '2026-01-01T00:00:00Z',"
      " '1234567A', 'ws', 'tech', '/dev/ttyUSB0', 'read', '', '', 'ok', 900)");
  auto reg = OpenOk();
  ASSERT_TRUE(reg);
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM schema_version"), "2");
  EXPECT_EQ(Raw("SELECT MAX(version) FROM schema_version"), std::to_string(SchemaVersion()));
  TOperation now = MakeOperation("new", "1234567A", "2026-12-01T00:00:00Z");
  now.exitCode = 3;
  ASSERT_TRUE(reg->Record(now, error)) << error;
  std::vector<TOperation> history;
  ASSERT_TRUE(reg->History("1234567A", 10, history, error)) << error;
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].exitCode, 3);
  EXPECT_EQ(history[1].uid, "old");
  EXPECT_EQ(history[1].exitCode, 0);
  EXPECT_EQ(history[1].durationMs, 900);
  // Opening again migrates nothing more.
  reg.reset();
  ASSERT_TRUE(OpenOk());
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM schema_version"), "2");
}

TEST_P(RegisterTest, ARegisterOfANewerSchemaIsRefusedAndLeftUnchanged) {
  std::string error;
  {
    auto reg = OpenOk();
    ASSERT_TRUE(reg);
    TOperation op = MakeOperation("u1", "1234567A", "2026-12-01T08:00:00Z");
    ASSERT_TRUE(reg->Record(op, error)) << error;
  }
  Raw("INSERT INTO schema_version (version, applied_utc) VALUES (" +
      std::to_string(SchemaVersion() + 1) + ", '2030-01-01T00:00:00Z')");
  const std::string before = Postgres() ? "" : ReadFile(where_);
  struct stat statBefore {};
  if (!Postgres()) {
    ASSERT_EQ(::stat(where_.c_str(), &statBefore), 0);
  }
  error.clear();
  EXPECT_FALSE(Open(where_, error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
  EXPECT_NE(error.find(Postgres() ? WithoutPassword(where_) : where_), std::string::npos) << error;
  if (!Postgres()) {
    struct stat statAfter {};
    ASSERT_EQ(::stat(where_.c_str(), &statAfter), 0);
    EXPECT_EQ(ReadFile(where_), before);
    EXPECT_EQ(statAfter.st_mtim.tv_sec, statBefore.st_mtim.tv_sec);
    EXPECT_EQ(statAfter.st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec);
  }
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM schema_version"), "3");
  EXPECT_EQ(Raw("SELECT COUNT(*) FROM operations"), "1");
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// ---- SQLite's file ----

std::string ValidRegisterBytes(const fs::path& folder) {
  const std::string path = (folder / "valid.sqlite3").string();
  std::string error;
  {
    auto reg = Open(path, error);
    EXPECT_TRUE(reg) << error;
    TOperation op = MakeOperation("v", "1234567A", "2026-12-01T08:00:00Z");
    op.afterDocument = std::string(20000, 'x');
    EXPECT_TRUE(reg->Record(op, error)) << error;
  }
  return ReadFile(path);
}

TEST(RegisterFile, ADamagedFileIsRefusedAndLeftByteForByte) {
  TTempFolder folder;
  const std::string valid = ValidRegisterBytes(folder.Path());
  ASSERT_GT(valid.size(), 8192u);
  std::string garbage(5000, '\0');
  std::mt19937 random(7);
  for (char& c : garbage) c = static_cast<char>(random());
  std::string pageSpoiled = valid;
  for (std::size_t i = 4096; i < 4096 + 300; ++i) pageSpoiled[i] = '\x5a';  // a page's header
  std::string headerSpoiled = valid;
  headerSpoiled[16] = '\x03';  // a page size that is no power of two
  headerSpoiled[17] = '\x01';
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"random bytes", garbage},
      {"a text file", "serial=1234567A\nPIN=1234\n"},
      {"half a register", valid.substr(0, valid.size() / 2)},
      {"a spoiled page", pageSpoiled},
      {"a spoiled header", headerSpoiled},
  };
  for (const auto& [name, bytes] : cases) {
    const fs::path path = folder.Path() / "damaged.sqlite3";
    fs::remove(path);
    WriteFile(path, bytes);
    ::chmod(path.c_str(), 0600);
    std::string error;
    EXPECT_FALSE(Open(path.string(), error)) << name;
    EXPECT_NE(error.find(path.string()), std::string::npos) << name << ": " << error;
    EXPECT_NE(error.find("left unchanged"), std::string::npos) << name << ": " << error;
    EXPECT_EQ(ReadFile(path), bytes) << name;
    EXPECT_FALSE(fs::exists(path.string() + "-wal")) << name;
    EXPECT_FALSE(fs::exists(path.string() + "-shm")) << name;
  }
}

TEST(RegisterFile, AnotherProgramsDatabaseIsRefused) {
  TTempFolder folder;
  const std::string path = (folder.Path() / "other.sqlite3").string();
  {
    SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("CREATE TABLE contacts (name TEXT)");
  }
  const std::string before = ReadFile(path);
  std::string error;
  EXPECT_FALSE(Open(path, error));
  EXPECT_NE(error.find("no handset register"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), before);
}

TEST(RegisterFile, TheFileAndItsFolderAreTheOwnersOnly) {
  TTempFolder folder;
  const fs::path data = folder.Path() / "data";
  const char* environment[][2] = {{"XDG_DATA_HOME", nullptr}, {"HOME", "/nonexistent"}};
  const std::string dataText = data.string();
  environment[0][1] = dataText.c_str();
  const TEnvironment lookup = [&](const char* name) -> const char* {
    for (const auto& row : environment) {
      if (std::string(name) == row[0]) return row[1];
    }
    return nullptr;
  };
  const ::mode_t old = ::umask(0);  // the modes are the program's own, not the umask's
  std::string error;
  auto reg = Open("", lookup, error);
  ::umask(old);
  ASSERT_TRUE(reg) << error;
  const fs::path file = data / "kavo-programmer" / "register.sqlite3";
  EXPECT_EQ(reg->Location(), file.string());
  TOperation op = MakeOperation("u", "1234567A", "2026-12-01T08:00:00Z");
  ASSERT_TRUE(reg->Record(op, error)) << error;
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat(file.parent_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((file.string() + "-wal").c_str(), &info), 0) << "WAL mode";
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  reg.reset();

  // A file made readable to others by hand is the owner's only again after an open.
  ::chmod(file.c_str(), 0644);
  ASSERT_TRUE(Open(file.string(), error)) << error;
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Never through a symbolic link.
  const fs::path link = folder.Path() / "link.sqlite3";
  fs::create_symlink(file, link);
  error.clear();
  EXPECT_FALSE(Open(link.string(), error));
  EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

TEST(RegisterFile, DefaultPathFollowsTheDataFolderRule) {
  struct Case {
    const char* data;
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/t", "/x/data/kavo-programmer/register.sqlite3"},
      {"relative", "/home/t", "/home/t/.local/share/kavo-programmer/register.sqlite3"},
      {"", "/home/t", "/home/t/.local/share/kavo-programmer/register.sqlite3"},
      {nullptr, "/home/t", "/home/t/.local/share/kavo-programmer/register.sqlite3"},
      {nullptr, nullptr, ""},
      {nullptr, "home", ""},
  };
  for (const Case& c : cases) {
    const TEnvironment lookup = [&](const char* name) -> const char* {
      return std::string(name) == "XDG_DATA_HOME" ? c.data
             : std::string(name) == "HOME"        ? c.home
                                                  : nullptr;
    };
    EXPECT_EQ(DefaultPath(lookup), c.expected) << (c.data ? c.data : "(unset)");
  }
  std::string error;
  EXPECT_FALSE(Open(
      "", [](const char*) -> const char* { return nullptr; }, error));
  EXPECT_NE(error.find("XDG_DATA_HOME"), std::string::npos) << error;
}

// ---- small rules ----

TEST(RegisterText, OperationKindsHaveOneWordEach) {
  std::set<std::string> words;
  for (TOperationKind kind :
       {TOperationKind::Read, TOperationKind::Write, TOperationKind::Apply, TOperationKind::Restore,
        TOperationKind::Reset, TOperationKind::FactoryReset, TOperationKind::Manual}) {
    const std::string word = OperationKindName(kind);
    EXPECT_TRUE(words.insert(word).second) << word;
    EXPECT_EQ(OperationKindFromName(word), kind) << word;
  }
  EXPECT_EQ(OperationKindFromName("Read"), std::nullopt);
  EXPECT_EQ(OperationKindFromName(""), std::nullopt);
}

TEST(RegisterText, PasswordsAreLeftOutOfTheLocation) {
  const std::pair<const char*, const char*> cases[] = {
      {"postgresql://tech:s3cret@db.example/kavo", "postgresql://tech@db.example/kavo"},
      {"postgres://tech:p%40ss@db:5433/kavo?sslmode=require",
       "postgres://tech@db:5433/kavo?sslmode=require"},
      {"postgresql://db/kavo?password=s3cret&sslmode=require",
       "postgresql://db/kavo?sslmode=require"},
      {"postgresql://db/kavo?sslmode=require&password=s3cret",
       "postgresql://db/kavo?sslmode=require"},
      {"postgresql://db/kavo?password=s3cret", "postgresql://db/kavo"},
      {"postgresql://tech@/kavo?host=/run/pg", "postgresql://tech@/kavo?host=/run/pg"},
      {"postgresql://a:b@c@host/db", "postgresql://a@host/db"},
      {"/home/t/register.sqlite3", "/home/t/register.sqlite3"},
  };
  for (const auto& [given, expected] : cases) {
    EXPECT_EQ(WithoutPassword(given), expected) << given;
  }
  EXPECT_TRUE(IsPostgresLocation("postgres://x"));
  EXPECT_TRUE(IsPostgresLocation("postgresql://x"));
  EXPECT_FALSE(IsPostgresLocation("./postgresql://x"));
  EXPECT_FALSE(IsPostgresLocation("postgresql:x"));
}

std::string Sha256sum(const std::string& bytes) {
  TTempFolder folder;
  const fs::path path = folder.Path() / "bytes";
  WriteFile(path, bytes);
  const std::string command = "sha256sum " + path.string();
  FILE* pipe = ::popen(command.c_str(), "r");
  char line[200] = {};
  const bool read = pipe != nullptr && std::fgets(line, sizeof line, pipe) != nullptr;
  if (pipe) ::pclose(pipe);
  return read ? std::string(line).substr(0, 64) : "";
}

TEST(RegisterText, Sha256MatchesKnownDigestsAndSha256sum) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Every length around the padding's edges, of bytes of every value.
  std::mt19937 random(3);
  for (std::size_t size : {1u, 54u, 55u, 56u, 57u, 63u, 64u, 65u, 119u, 120u, 127u, 128u, 10000u}) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    EXPECT_EQ(Sha256Hex(bytes), Sha256sum(bytes)) << size;
  }
}

// ---- PostgreSQL: a server that goes away ----

// A server of this test's own (the shared one stays up for the other tests).
class TOwnServer {
 public:
  TOwnServer() {
    Run("start");
    std::ifstream in(folder_.Path() / "connection");
    std::getline(in, connection_);
  }
  ~TOwnServer() { Run("stop"); }
  const std::string& Connection() const { return connection_; }
  bool Run(const std::string& command) {
    const std::string line =
        "bash '" + Script() + "' " + command + " '" + folder_.Path().string() + "' >/dev/null";
    return std::system(line.c_str()) == 0;
  }

 private:
  TTempFolder folder_;
  std::string connection_;
};

TEST(RegisterPostgres, AServerThatGoesAwayFailsTheCallAndTheNextCallRecordsAgain) {
  if (PostgresServer().empty() && PostgresLeftOut()) {
    GTEST_SKIP() << "KAVO_NO_POSTGRES=1";
  }
  TOwnServer server;
  ASSERT_FALSE(server.Connection().empty()) << "pg-server.sh start failed";
  std::string error;
  auto reg = Open(server.Connection(), error);
  ASSERT_TRUE(reg) << error;
  TOperation first = MakeOperation("before", "1234567A", "2026-12-01T08:00:00Z");
  ASSERT_TRUE(reg->Record(first, error)) << error;

  ASSERT_TRUE(server.Run("halt"));
  TOperation second = MakeOperation("during", "1234567A", "2026-12-01T09:00:00Z");
  error.clear();
  EXPECT_FALSE(reg->Record(second, error));
  EXPECT_NE(error.find(reg->Location()), std::string::npos) << error;
  error.clear();
  std::vector<TOperation> history;
  EXPECT_FALSE(reg->History("1234567A", 10, history, error));
  EXPECT_FALSE(error.empty());

  ASSERT_TRUE(server.Run("resume"));
  error.clear();
  ASSERT_TRUE(reg->Record(second, error)) << "the same object records again: " << error;
  const std::int64_t id = second.id;
  ASSERT_TRUE(reg->Record(second, error)) << error;  // the recorder's retry
  EXPECT_EQ(second.id, id);
  ASSERT_TRUE(reg->History("1234567A", 10, history, error)) << error;
  ASSERT_EQ(history.size(), 2u);
  EXPECT_EQ(history[0].uid, "during");
  EXPECT_EQ(history[1].uid, "before");
}

TEST(RegisterPostgres, NoPasswordIsShownWhereTheServerIsNamed) {
  const std::string server = PostgresServer();
  if (server.empty() && PostgresLeftOut()) {
    GTEST_SKIP() << "KAVO_NO_POSTGRES=1";
  }
  ASSERT_FALSE(server.empty()) << "no PostgreSQL server for the tests";
  // The test server trusts its socket, so a password in the string is not needed
  // to connect; it must not show anywhere.
  const std::string withPassword =
      "postgresql://kavo:Geheim123@" + server.substr(server.find('@') + 1);
  std::string error;
  auto reg = Open(withPassword, error);
  ASSERT_TRUE(reg) << error;
  EXPECT_EQ(reg->Location().find("Geheim123"), std::string::npos) << reg->Location();
  const std::string nowhere = WithDatabase(withPassword, "no_such_database");
  error.clear();
  EXPECT_FALSE(Open(nowhere, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(error.find("Geheim123"), std::string::npos) << error;
}

}  // namespace
