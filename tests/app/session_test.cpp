// The headless programming session against kavo-handset-sim over a pseudo-terminal:
// connect, template, write and verify, manual command, the ways a step fails, and the
// clean goodbye however the session ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/session.h"
#include "app/simulated_handset.h"
#include "integration/sim_state.h"

namespace {

const std::string kSimulator = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class SessionOverTheLine : public ::testing::Test {
protected:
  // The state file is the test's independent view of the handset: it shows what the registers hold
  // without going through the session. Options in extra come after the fixed ones and make the
  // simulator slow, silent or deaf to a write.
  void StartHandset(const std::vector<std::string>& extra = {}) {
    stateFile_ = dir_.Path() / "handset.state";
    std::vector<std::string> options{"--profile", "vyx", "--state-file", stateFile_.string()};
    options.insert(options.end(), extra.begin(), extra.end());
    ASSERT_TRUE(handset_.Start(kSimulator, options, "Silabser-sim")) << handset_.Error();
  }
  // A template as the window makes one: the handset's settings read, three of them
  // changed (range alarm, loudspeaker volume, PIN) and saved.
  void MakeTemplate(TProgrammingSession& session, const std::string& path) {
    // Needs a connected session, as it saves what the editors show and then reads the handset
    // again. That second read puts the old values back, so a 77 or 4711 seen later must have come
    // from ApplyTemplate and not from these edits.
    TFormMain& f = session.Form();
    f.EditRangeAl->SetText("77");
    f.ScrollBarLSVol->SetPosition(5);
    f.EditPin->SetText("4711");
    ASSERT_EQ(session.Save(path), TSessionResult::Ok) << session.Message();
    ASSERT_EQ(session.ReadAll(), TSessionResult::Ok) << "the editors show the handset again";
    ASSERT_NE(f.EditPin->Text(), "4711");
  }
  // The trace goes into the fixture's log_, which outlives the session, so a test can destroy the
  // session and still read the goodbye. The callback holds a pointer to the fixture, so the
  // session must not outlive the test.
  std::unique_ptr<TProgrammingSession> MakeSession(
      const std::string& port, std::chrono::seconds handsetTimeout = std::chrono::seconds(8)) {
    TSessionSettings settings;
    settings.port = port;
    settings.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
    settings.handsetTimeout = handsetTimeout;
    settings.layout = layout_;
    auto session = std::make_unique<TProgrammingSession>(settings);
    session->OnTrace = [this](const std::string& text) { log_ += text; };
    return session;
  }

  // Members are destroyed in reverse order, so handset_ goes before dir_, and the folder holding
  // the state file outlives the simulator object.
  apptest::TempWorkDir dir_;
  std::filesystem::path stateFile_;
  TSimulatedHandset handset_;
  std::string log_;
  TLayoutChoice layout_ = TLayoutChoice::Standard;
};

TEST_F(SessionOverTheLine, AppliesATemplateWritesVerifiesAndSaysGoodbye) {
  StartHandset();
  auto session = MakeSession(handset_.Port());
  ASSERT_EQ(session->Connect(), TSessionResult::Ok) << session->Message();
  EXPECT_EQ(session->SerialText(), "031620123456");
  EXPECT_EQ(session->CheckCharacter().size(), 1u);
  EXPECT_FALSE(session->Firmware().empty());
  EXPECT_GT(session->Ticks(), 20) << "wake-up and read all take ticks";

  MakeTemplate(*session, "t.xml");
  ASSERT_EQ(session->ApplyTemplate("t.xml"), TSessionResult::Ok) << session->Message();
  std::vector<std::string> differences;
  ASSERT_EQ(session->WriteAndVerify(TemplateElementNames(false), differences), TSessionResult::Ok)
      << session->Message() << ::testing::PrintToString(differences);
  EXPECT_TRUE(differences.empty());
  const auto state = ReadSimulatorState(stateFile_);
  // Register values are compared by their first four digits. The range alarm is stored in
  // hexadecimal: 77 is 4 * 16 + 13, hence 004D. The PIN stands there digit for digit as 4711.
  EXPECT_EQ(state.at("register_2B").substr(0, 4), "004D");
  EXPECT_EQ(state.at("register_00").substr(0, 4), "4711");

  // Destroying the session is what sends the goodbye and closes the port, so the log can be
  // checked for both only after this.
  session.reset();  // the goodbye
  EXPECT_TRUE(Has(log_, ">: {'c 4'0dh 0ah}")) << log_.substr(log_.size() > 2000 ? log_.size() - 2000 : 0);
  EXPECT_TRUE(Has(log_, "PORT closed!"));
  EXPECT_FALSE(Has(log_, "c 66 0 4711")) << "the PIN write reached the trace in the clear";
  EXPECT_FALSE(Has(log_, "r 0 4711")) << "the PIN read reached the trace in the clear";
}

TEST_F(SessionOverTheLine, AWriteTheHandsetIgnoresIsListedAsADifference) {
  StartHandset({"--ignore-write", "2B"});
  auto session = MakeSession(handset_.Port());
  ASSERT_EQ(session->Connect(), TSessionResult::Ok) << session->Message();
  MakeTemplate(*session, "t.xml");
  // Has to be read before ApplyTemplate, while the editor still shows the handset's own value; the
  // verify is expected to read exactly this value back, because the simulator drops the write to
  // register 2B.
  const std::string rangeBefore = session->Form().EditRangeAl->Text();
  ASSERT_EQ(session->ApplyTemplate("t.xml"), TSessionResult::Ok);
  std::vector<std::string> differences;
  EXPECT_EQ(session->WriteAndVerify(TemplateElementNames(false), differences),
            TSessionResult::VerifyDifference);
  // The range alarm stays off on the handset: its value and its off box differ.
  EXPECT_EQ(differences, (std::vector<std::string>{
                             "cb_range_off: wrote 'false', read 'true'",
                             "rangeal: wrote '77', read '" + rangeBefore + "'"}));
}

TEST_F(SessionOverTheLine, AManualCommandGivesItsAnswerAndASecretIsMasked) {
  StartHandset();
  auto session = MakeSession(handset_.Port());
  ASSERT_EQ(session->Connect(), TSessionResult::Ok) << session->Message();
  std::string answer;
  ASSERT_EQ(session->ManualCommand("c 34", answer), TSessionResult::Ok) << session->Message();
  EXPECT_EQ(answer, "r 0 00C5A1E240");
  // The PIN is taken from the state file because the answer itself is masked; without the real
  // digits the test could not search the trace for them.
  const std::string pin = ReadSimulatorState(stateFile_).at("register_00").substr(0, 4);
  const std::size_t logBefore = log_.size();
  ASSERT_EQ(session->ManualCommand("c 67 0", answer), TSessionResult::Ok);
  EXPECT_EQ(answer.substr(0, 4), "r 0 ");
  // The "r 0 " in front stays readable; from index 4 on only asterisks and blanks may follow, so
  // npos means that no digit got through.
  EXPECT_EQ(answer.find_first_not_of("* ", 4), std::string::npos) << answer;
  EXPECT_FALSE(Has(log_.substr(logBefore), "<(0x0a):r 0 " + pin)) << log_.substr(logBefore);
}

struct FailureCase {
  const char* title;
  std::vector<std::string> simulatorOptions;  // none: no simulator, a missing port
  TSessionResult result;
  const char* message;
};

// The fixture already derives from Test, so only the parameter interface is added; this gives
// TEST_P both the simulator helpers and GetParam.
class SessionFailure : public SessionOverTheLine,
                       public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SessionFailure, EndsWithItsResultAndAMessage) {
  const FailureCase& c = GetParam();
  std::string port = "/dev/kavo-no-such-port";
  if (!c.simulatorOptions.empty()) {
    StartHandset(c.simulatorOptions);
    port = handset_.Port();
  }
  auto session = MakeSession(port);
  EXPECT_EQ(session->Connect(), c.result) << session->Message();
  EXPECT_TRUE(Has(session->Message(), c.message)) << session->Message();
  session.reset();
  // The closing quote belongs to the pattern: it matches the whole command c 4 and not a longer
  // one that begins the same way, such as c 40.
  EXPECT_FALSE(Has(log_, "c 4'")) << "no goodbye to a handset never identified";
}

const FailureCase kFailures[] = {
    {"MissingPort", {}, TSessionResult::PortError, "/dev/kavo-no-such-port"},
    {"SilentHandset", {"--never-wake"}, TSessionResult::NoHandset, "no handset answered"},
};
// The title becomes part of the test's name, so it must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SessionFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.title); });

// A stop ends a write once the command in flight is answered: the run does not go on,
// and the goodbye follows. The write run sends the PIN first, the range alarm third.
TEST_F(SessionOverTheLine, StoppedDuringAWriteTheCommandInFlightIsAnsweredAndTheGoodbyeIsSent) {
  StartHandset({"--answer-delay", "200"});  // a connection takes some 8 s
  // With the delay a connection takes about as long as the fixture's default limit of 8 s, so this
  // test allows 40 s.
  auto session = MakeSession(handset_.Port(), std::chrono::seconds(40));
  ASSERT_EQ(session->Connect(), TSessionResult::Ok) << session->Message();
  MakeTemplate(*session, "t.xml");
  ASSERT_EQ(session->ApplyTemplate("t.xml"), TSessionResult::Ok);
  int writingTicks = 0;
  // Both hooks are set only now, so connecting and the template steps run undisturbed. The first
  // progress report of the writing phase raises the counter to 1, and from then on StopRequested
  // answers true.
  session->OnProgress = [&](const TSessionProgress& p) {
    if (p.phase == TSessionPhase::Writing) ++writingTicks;
  };
  session->StopRequested = [&] { return writingTicks >= 1; };
  EXPECT_EQ(session->WritePending(), TSessionResult::Interrupted);
  EXPECT_EQ(session->Message(), "stopped while writing");
  session.reset();
  const auto state = ReadSimulatorState(stateFile_);
  EXPECT_EQ(state.at("register_00").substr(0, 4), "4711") << "the write in flight was answered";
  EXPECT_NE(state.at("register_2B").substr(0, 4), "004D") << "the run went on after the stop";
  const std::size_t goodbye = log_.rfind(">: {'c 4'0dh 0ah}");
  ASSERT_NE(goodbye, std::string::npos);
  // Searching backwards from just before the goodbye finds the last command ahead of it. The text
  // between the two must hold an answer line; otherwise the goodbye would have cut into a command
  // still waiting for its reply.
  const std::size_t lastCommand = log_.rfind(">: {'", goodbye - 1);
  ASSERT_NE(lastCommand, std::string::npos);
  EXPECT_TRUE(Has(log_.substr(lastCommand, goodbye - lastCommand), "<(0x0a):r 0"))
      << "the goodbye came after the answer in flight:\n" << log_.substr(lastCommand);
}

// The time limit of the whole work ends the step that reaches it, naming what it was
// doing, though the step's own limit (20 s to connect) is longer.
TEST_F(SessionOverTheLine, TheTimeLimitEndsTheStepUnderWayAndNamesIt) {
  StartHandset({"--answer-delay", "200"});  // a connection takes some 8 s
  TSessionSettings settings;
  settings.port = handset_.Port();
  settings.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  settings.timeLimit = std::chrono::seconds(3);
  TProgrammingSession session(settings);
  const auto start = std::chrono::steady_clock::now();
  // The result is the same as for a silent handset, although this one does answer, only slowly.
  // The message and PastTimeLimit are what tell the two apart.
  EXPECT_EQ(session.Connect(), TSessionResult::NoHandset);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(Has(session.Message(), "the time limit of 3 s ran out while ")) << session.Message();
  EXPECT_TRUE(session.PastTimeLimit());
  // The bound of 5 s also lies below the 8 s or so that a connection needs here, so the step must
  // really have been cut short.
  EXPECT_LT(seconds, 3 + 2.0) << "a margin for a busy machine";
}

TEST(SessionElements, TheTemplatesElementsOfEachLayout) {
  const std::vector<std::string> vyx = TemplateElementNames(true);
  const std::vector<std::string> standard = TemplateElementNames(false);
  EXPECT_EQ(standard.size(), vyx.size() + 1) << "cb_dial_pause is only in the standard layout";
  for (const char* identity : {"serialnumber", "firmware", "feature_package", "editpark"}) {
    EXPECT_EQ(std::find(standard.begin(), standard.end(), identity), standard.end()) << identity;
  }
  const std::vector<std::string> written = WrittenElementNames(true);
  // The list of written elements is one longer than the template list of the same layout, and
  // feature_package must be in it, a name the loop above shows to be absent from a standard
  // template.
  EXPECT_EQ(written.size(), vyx.size() + 1);
  EXPECT_NE(std::find(written.begin(), written.end(), "feature_package"), written.end());
}

}  // namespace
