// kavo-cli's recording into the handset register, against a register that goes away
// and comes back: what the technician is told, what is sent again, and that nothing is
// recorded twice; and the texts it writes for scripts (JSON, times).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/own_data_home.h"
#include "cli/exit_codes.h"
#include "cli/register_use.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A register whose engine can be down; one that stores a record and then loses the
// answer (the connection broke after the commit) is the case a retry must not double.
struct TFakeState {
  bool down = false;
  bool loseAnswerOnce = false;
  std::vector<std::string> attempts;              ///< uids, in the order sent
  std::map<std::string, handset_register::TOperation> stored;  ///< by uid
};

class TFakeRegister : public handset_register::IRegister {
public:
  explicit TFakeRegister(TFakeState& state) : state_(state) {}
  const char* Engine() const override { return "fake"; }
  std::string Location() const override { return "fake://register"; }
  bool Record(handset_register::TOperation& operation, std::string& error) override {
    state_.attempts.push_back(operation.uid);
    if (state_.down) {
      error = "server closed the connection unexpectedly";
      return false;
    }
    if (!state_.stored.count(operation.uid)) {
      operation.id = static_cast<std::int64_t>(state_.stored.size()) + 1;
      state_.stored[operation.uid] = operation;
    }
    if (state_.loseAnswerOnce) {
      state_.loseAnswerOnce = false;
      error = "connection lost before the answer";
      return false;
    }
    return true;
  }
  bool History(const std::string&, int, std::vector<handset_register::TOperation>&, std::string&) override {
    return true;
  }
  bool Handsets(int, std::vector<handset_register::THandset>&, std::string&) override { return true; }
  bool Operation(std::int64_t, std::optional<handset_register::TOperation>&, std::string&) override {
    return true;
  }
  bool Export(const handset_register::TExportFilter&, std::vector<handset_register::TOperation>&,
              std::string&) override {
    return true;
  }

private:
  TFakeState& state_;
};

cli::TOperationDraft Draft(const std::string& serial) {
  cli::TOperationDraft draft = cli::BeginOperation(handset_register::TOperationKind::Apply, "/dev/pts/9");
  draft.operation.serial = serial;
  draft.operation.result = "ok";
  return draft;
}

TEST(CliRecorder, KeepsWhatTheRegisterRefusedAndRecordsEachOperationOnceWhenItIsBack) {
  TFakeState state;
  std::ostringstream out, err;
  cli::TOutput output(out, err, false, false);
  cli::TRecorder recorder;
  recorder.Use(std::make_unique<TFakeRegister>(state), output);

  recorder.Record(Draft("031620000101 7"), 0);
  ASSERT_EQ(state.stored.size(), 1u);
  EXPECT_EQ(err.str(), "") << "a register that takes the record says nothing";
  EXPECT_FALSE(recorder.Failed());

  // The server goes away: each handset is told on stderr, naming the register and why.
  state.down = true;
  recorder.Record(Draft("031620000102 3"), 0);
  recorder.Record(Draft("031620000103 X"), 1);
  EXPECT_TRUE(Has(err.str(), "the register fake://register: 1 operation(s) not recorded yet: "
                             "server closed the connection unexpectedly")) << err.str();
  EXPECT_TRUE(Has(err.str(), "the register fake://register: 2 operation(s) not recorded yet")) << err.str();
  EXPECT_TRUE(recorder.Failed());

  // It comes back, but the first answer is lost after the commit: that record is sent
  // again with the same uid, and stays one row.
  state.down = false;
  state.loseAnswerOnce = true;
  recorder.Record(Draft("031620000104 5"), 0);
  recorder.Finish();
  ASSERT_EQ(state.stored.size(), 4u);
  std::map<std::string, int> rowsOfSerial;
  for (const auto& [uid, operation] : state.stored) {
    EXPECT_EQ(uid.size(), 32u) << uid;
    ++rowsOfSerial[operation.serial];
  }
  for (const char* serial : {"031620000101 7", "031620000102 3", "031620000103 X", "031620000104 5"}) {
    EXPECT_EQ(rowsOfSerial[serial], 1) << serial;
  }
  for (const auto& [uid, operation] : state.stored) {
    EXPECT_EQ(operation.exitCode, operation.serial == "031620000103 X" ? 1 : 0) << operation.serial;
  }
  // The second handset's record went out four times (twice to a server that was gone,
  // once committed with its answer lost, once more at the end) under one uid.
  EXPECT_EQ(std::count(state.attempts.begin(), state.attempts.end(), state.attempts[1]), 4);
  EXPECT_TRUE(Has(err.str(), "the operations held back are recorded now")) << err.str();
}

TEST(CliRecorder, TellsWhatStaysUnrecordedAndRequireRegisterTurnsItIntoExit5) {
  struct Case {
    bool require;
    int code;
    int expected;
  };
  const Case cases[] = {
      {false, cli::kExitOk, cli::kExitOk},
      {false, cli::kExitDifference, cli::kExitDifference},
      {true, cli::kExitOk, cli::kExitRegister},
      {true, cli::kExitDifference, cli::kExitRegister},
      // A command that failed for its own reason keeps that reason.
      {true, cli::kExitNoHandset, cli::kExitNoHandset},
  };
  for (const Case& c : cases) {
    TFakeState state;
    state.down = true;
    std::ostringstream out, err;
    cli::TOutput output(out, err, false, false);
    cli::TRecorder recorder;
    recorder.Use(std::make_unique<TFakeRegister>(state), output);
    recorder.Record(Draft("031620000101 7"), c.code);
    cli::TOptions options;
    options.requireRegister = c.require;
    EXPECT_EQ(recorder.End(options, c.code), c.expected) << c.require << " " << c.code;
    EXPECT_TRUE(Has(err.str(), "1 operation(s) NOT recorded: 031620000101 7 (apply): "
                               "server closed the connection unexpectedly"))
        << err.str();
    EXPECT_TRUE(state.stored.empty());
  }
}

TEST(CliRecorder, AnOperationWithoutAHandsetIsNotRecorded) {
  TFakeState state;
  std::ostringstream out, err;
  cli::TOutput output(out, err, false, false);
  cli::TRecorder recorder;
  recorder.Use(std::make_unique<TFakeRegister>(state), output);
  recorder.Record(Draft(""), cli::kExitPortError);
  recorder.Finish();
  EXPECT_TRUE(state.attempts.empty());
}

TEST(CliRegisterText, JsonStringsAreAlwaysWellFormed) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"plain text", "\"plain text\""},
      {"a \"quoted\" \\ path", "\"a \\\"quoted\\\" \\\\ path\""},
      {std::string("nul\0tab\tline\nesc\x1b del\x7f", 22), "\"nul\\u0000tab\\u0009line\\u000aesc\\u001b del\\u007f\""},
      {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x94\x94", "\"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x94\x94\""},
      // Bytes that are no UTF-8: a lone continuation, a cut sequence, an overlong form,
      // a surrogate, beyond U+10FFFF.
      {"a\x80z", "\"a\\ufffdz\""},
      {"cut \xe2\x82", "\"cut \\ufffd\\ufffd\""},
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
      {"\xf4\x90\x80\x80", "\"\\ufffd\\ufffd\\ufffd\\ufffd\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(cli::JsonString(text), json) << json;
}

TEST(CliRegisterText, TimesAreTakenInTheirThreeFormsAndNothingElse) {
  const struct {
    const char* typed;
    bool valid;
    const char* lower;
    const char* upper;
  } cases[] = {
      {"2026-12-18", true, "2026-12-18T00:00:00Z", "2026-12-18T23:59:59Z"},
      {"2026-12-18 06:14", true, "2026-12-18T06:14:00Z", "2026-12-18T06:14:59Z"},
      {"2026-12-18T06:14:38Z", true, "2026-12-18T06:14:38Z", "2026-12-18T06:14:38Z"},
      {"2026-12-18T06:14:38", true, "2026-12-18T06:14:38Z", "2026-12-18T06:14:38Z"},
      {"2026-12-8", false, "", ""},
      {"18.12.2026", false, "", ""},
      {"2026-12-18x06:14", false, "", ""},
      {"", false, "", ""},
      {"2026-12-18 06:14; DROP TABLE", false, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cli::ValidUtcTime(c.typed), c.valid) << c.typed;
    if (!c.valid) continue;
    EXPECT_EQ(cli::UtcTimeBound(c.typed, false), c.lower) << c.typed;
    EXPECT_EQ(cli::UtcTimeBound(c.typed, true), c.upper) << c.typed;
  }
}

}  // namespace
