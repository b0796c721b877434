// The dialogue on fake time and the mailbox alone: the port search, the wake-up and
// identification, the generic answers, the time-outs and the end of a connection.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <chrono>

#include "dialogue_test_support.h"

namespace {

using dialoguetest::DialogueTest;

// Case-sensitive substring test. The trace checks below pass exact text, often including ": "
// before and "\n" after it, so a change in punctuation fails them just as a changed word does.
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The search resumes one character after each hit, not after its end, so overlapping matches count
// too: "aa" is found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// ---- Port search. ----

TEST_F(DialogueTest, PortSearchSelectsTheLastCradlePortOfTheMode) {
  form_->UserShow();
  EXPECT_EQ(form_->ComboBoxComPort->Text(), "ttyUSB1(Silabser1)");
  EXPECT_EQ(form_->ComboBoxComPort->ItemCount(), 4);
  EXPECT_TRUE(form_->SpeedButtonStart->Enabled());
  EXPECT_EQ(form_->EditStatusBar->Text(), "Cradle found");
  EXPECT_EQ(form_->EditStatusBar->Color(), clWhite);
  EXPECT_TRUE(form_->Run().PortChosen);

  // NORMAL mode looks for the other driver word.
  Build();
  // The mode is changed by calling the handler with its own control as sender. The choice of port
  // follows only with the next UserShow, which searches again for the new mode's driver word.
  form_->Image2->OnClick(form_->Image2);
  EXPECT_EQ(form_->EditComPortConfig->Text(), "9600/8N1");
  form_->UserShow();
  EXPECT_EQ(form_->ComboBoxComPort->Text(), "ttyACM0(USBSER000)");
}

TEST_F(DialogueTest, WithoutACradleTheTimerSearchesUntilOneIsPluggedIn) {
  // The only port carries another driver word, so the list is not empty but the search must still
  // find no cradle in it.
  ports_ = {"ttyS0(serial8250)"};
  form_->UserShow();
  EXPECT_EQ(form_->ComboBoxComPort->Items().back(), "No cradle");
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->EditStatusBar->Text(), "Plug the cradle in");
  EXPECT_TRUE(form_->TimerTick->Enabled());
  EXPECT_FALSE(form_->SpeedButtonStart->Enabled());

  Tick(3);
  EXPECT_FALSE(form_->Run().PortChosen);
  // The port appears on a form that is already shown. UserShow is not called again, so the next
  // tick alone has to find it, choose it and stop the timer.
  ports_.push_back("ttyUSB0(Silabser0)");
  Tick();
  EXPECT_TRUE(form_->Run().PortChosen);
  EXPECT_FALSE(form_->TimerTick->Enabled());
  EXPECT_EQ(form_->ComboBoxComPort->Text(), "ttyUSB0(Silabser0)");
  EXPECT_EQ(form_->EditStatusBar->Color(), clWhite);
  EXPECT_TRUE(form_->SpeedButtonStart->Enabled());
}

// ---- A port that cannot be opened. ----

TEST_F(DialogueTest, AWorkerThatCannotStartLeavesTheTechnicianFreeToTryAgain) {
  workerStarts_ = false;
  Build();
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  // The click itself succeeds even though the worker will not start. The failure reaches the form
  // only with the next tick, which must put back all that the click changed: button, caption and
  // mode box.
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Disconnected);
  EXPECT_FALSE(form_->SpeedButtonStart->Down());
  EXPECT_EQ(form_->SpeedButtonStart->Caption(), "Connect");
  EXPECT_TRUE(form_->CheckBoxEasy->Enabled());
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->EditStatusBar->Text(),
            "Cannot open ttyUSB1(Silabser1): the port's worker could not be started");
  // The "PORT opened!" entry is traced on failure too. What tells the two apart is the result: 0
  // here, 1 in the wake-up test. A check on the words alone would pass for a port that never
  // opened.
  EXPECT_TRUE(Has(TraceText(), ": result=0 ===== PORT opened!\n"));
  EXPECT_TRUE(Has(TraceText(), "===== PORT failed: "));

  // The technician tries again, and this time the port opens.
  workerStarts_ = true;
  // This is the same form, with no Build in between. The click can start a new connection only
  // because the failed one released the button.
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
  EXPECT_TRUE(form_->Link().IsOpen());
}

TEST_F(DialogueTest, AMissingPortIsReportedInTheTechniciansLanguage) {
  realWorker_ = true;
  ports_ = {"/dev/kavo-no-such-port(Silabser0)"};
  Build();
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  // The worker runs on its own thread in real time, so fake ticks alone could all pass before it
  // reports. Each tick is paired with a real sleep of 10 ms, and 300 rounds limit the wait to
  // about 3 s. The loop ends early once the failure is seen.
  for (int i = 0; i < 300 && form_->State().LinkState != TLinkState::Disconnected; ++i) {
    Tick();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(form_->State().LinkState, TLinkState::Disconnected);
  EXPECT_FALSE(form_->SpeedButtonStart->Down());
  EXPECT_FALSE(form_->Link().IsOpen());
  // The message names the device without the driver word: "/dev/kavo-no-such-port(Silabser0)"
  // loses its bracketed part.
  EXPECT_EQ(form_->EditStatusBar->Text(), "Plug /dev/kavo-no-such-port in");
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
}

// ---- Wake-up and identification. ----

TEST_F(DialogueTest, WakeUpTypesOneCharacterPerTickThenIdentifiesTheHandset) {
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
  EXPECT_EQ(form_->SpeedButtonStart->Caption(), "Connecting");
  EXPECT_FALSE(form_->CheckBoxEasy->Enabled());

  // Sent() hands over what was written and removes it, so calling it after each tick gives one
  // entry per tick, empty when the tool wrote nothing.
  std::vector<std::string> perTick;
  for (int i = 1; i <= 12; ++i) {
    Tick();
    perTick.push_back(Sent());
  }
  EXPECT_EQ(startedOn_, std::vector<std::string>{"ttyUSB1(Silabser1)"});
  // Five silent ticks come first, then ticks 6 to 11 spell "  C 3\r\n". Tick 7 writes two
  // characters, the second space and the C together. Tick 12 is silent again.
  EXPECT_EQ(perTick, (std::vector<std::string>{"", "", "", "", "", " ", " C", " ", "3", "\r",
                                               "\n", ""}));
  EXPECT_TRUE(Has(TraceText(), "[1]: result=1 ===== PORT opened!\n"));
  // The thirteenth tick ends the wake-up. Other tests rely on this number when they call Tick(13)
  // or loop 13 times to arrive in Identifying.
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Identifying);
  EXPECT_TRUE(Has(TraceText(), ": state=5 ===== TIMEOUT_PRE!\n"));

  Answer("r 0\r\n");
  Tick();
  EXPECT_EQ(Sent(), "c 34\r\n");
  EXPECT_EQ(HandlerNumber(form_->Run().AnswerHandler), 13);
  // The serial number is the last five hex digits, 004D2, which is 1234 in decimal. The caption
  // shows it in decimal, the state holds the number itself.
  Answer("r 0 00C5A004D2\r\n");
  Tick();
  EXPECT_EQ(form_->State().IdentifiedSerialNumber, 0x4D2);
  EXPECT_EQ(form_->Caption(), "Programmer        Handset    1234");
  EXPECT_EQ(form_->SpeedButtonStart->Caption(), "Connected");
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 00C5A004D2\n"));
  // Identified: the read-all run goes on with the firmware.
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  // One tick does all of this: it takes the identity, moves the run to step 2 and sends the next
  // read. No idle tick lies between an answer and the following command.
  EXPECT_EQ(form_->Run().ReadAllStep, 2);
  EXPECT_EQ(Sent(), "c 1b\r\n");
}

// One first line from the handset and the reaction expected to it. The line is given without its
// CR LF, which the test adds, while the expected command includes its own.
struct IdentifyingCase {
  const char* title;
  const char* line;
  const char* sent;      // the command that follows
  const char* status;
  TColor color;
};

// Joins the dialogue fixture with the parameter, so GoogleTest builds a new fixture for each case
// and no case sees the state an earlier one left.
class IdentifyingAnswers : public DialogueTest,
                           public ::testing::WithParamInterface<IdentifyingCase> {};

TEST_P(IdentifyingAnswers, EachFormOfTheFirstAnswerLeadsOn) {
  const IdentifyingCase& c = GetParam();
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  Tick(13);
  // Empties what the wake-up wrote. Otherwise the first Sent() after the answer could return a
  // wake-up character instead of the command being checked.
  while (!Sent().empty()) {
  }
  Answer(std::string(c.line) + "\r\n");
  // Forgets the waits made during the connection, so the check below sees only those that this one
  // line causes.
  clock_.waits.clear();
  Tick();
  EXPECT_EQ(Sent(), c.sent);
  EXPECT_EQ(form_->EditStatusBar->Text(), c.status);
  EXPECT_EQ(form_->EditStatusBar->Color(), c.color);
  EXPECT_EQ(form_->State().LinkState, TLinkState::Identifying);
  // Only the unknown answer waits for the handset to settle.
  EXPECT_EQ(clock_.waits, (std::string(c.title) == "Unknown" ? std::vector<unsigned>{2000}
                                                             : std::vector<unsigned>{}));
  EXPECT_EQ(form_->RichEditManualAnswer->Text(), "") << "the line is not an answer";
}

// Two reactions are covered. A line taken as an answer moves on to "c 34", and "x 0 y" shows that
// it need not begin with r. Any other line here repeats "c 3", with the status text telling the
// reasons apart and only r2 in red.
const IdentifyingCase kIdentifyingCases[] = {
    {"Answers", "r 0", "c 34\r\n", "Waiting", clYellow},
    {"AnswersWithAZero", "x 0 y", "c 34\r\n", "Waiting", clYellow},
    // A line that starts with "= ?" is a request to repeat, whatever follows.
    {"NotUnderstoodYetAnswers", "C 3 = ?; ", "c 34\r\n", "Waiting", clYellow},
    {"StartUpReport", "KV 2013-11-04", "c 3\r\n", "Start-up report", clYellow},
    {"StartUpReportR8", "r8", "c 3\r\n", "Start-up report", clYellow},
    {"R2", "r2", "c 3\r\n", "r2 error", clRed},
    {"Unknown", "hello", "c 3\r\n", "Again", clYellow},
};
// The title becomes part of the test's name, so it must be unique and made of letters and digits.
// The title "Unknown" is also compared in the test body to choose the expected wait; renaming that
// case changes what is checked.
INSTANTIATE_TEST_SUITE_P(Lines, IdentifyingAnswers, ::testing::ValuesIn(kIdentifyingCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(DialogueTest, AGarbledIdentityIdentifiesNothing) {
  WakeUp();
  // The first is cut before the serial number, the second just where it would begin, and the third
  // has letters there that are not hex digits. The fourth carries a complete serial number but the
  // wrong start. All four come over one connection, so each must leave it in Identifying for the
  // next.
  for (const char* garbled : {"r 0 00C", "r 0 00C5A", "r 0 00C5Azz", "x 0 00C5A004D2"}) {
    Answer(std::string(garbled) + "\r\n");
    Tick();
    EXPECT_EQ(form_->State().LinkState, TLinkState::Identifying) << garbled;
    EXPECT_EQ(form_->State().IdentifiedSerialNumber, 0) << garbled;
  }
}

TEST_F(DialogueTest, ASilentHandsetIsPromptedThreeTimesThenReconnected) {
  form_->UserShow();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  for (int i = 0; i < 13; ++i) {
    Tick();
    Sent();
  }
  ASSERT_EQ(form_->State().LinkState, TLinkState::Identifying);
  std::vector<int> promptedAt;
  // Ticks are counted from the start of Identifying. The limit of 80 only keeps the loop finite;
  // it normally ends when the state changes.
  for (int tick = 1; tick <= 80 && form_->State().LinkState == TLinkState::Identifying; ++tick) {
    Tick();
    if (Sent() == "C 4\r\n") promptedAt.push_back(tick);
  }
  // The prompts are five ticks apart. A tick stands for 100 ms, as the 20 ticks for two seconds
  // and the 46 for 4.6 seconds in later tests show, so the handset is prompted every half second.
  EXPECT_EQ(promptedAt, (std::vector<int>{5, 10, 15}));
  EXPECT_EQ(Count(TraceText(), "===== TIMEOUT_RETRY!"), 3);
  EXPECT_TRUE(Has(TraceText(), ": state=2 ===== TIMEOUT!\n"));
  // The button is still down: the connection starts again.
  EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
  EXPECT_EQ(form_->SpeedButtonStart->Caption(), "Connecting");
  EXPECT_TRUE(Has(TraceText(), "===== PORT closed!"));
}

TEST_F(DialogueTest, InTestModeASilentHandsetIsNeverDropped) {
  Build({"ADVANCED", "TEST"});
  WakeUp();
  // The visible loop button confirms that the form really is in test mode; without that the
  // silence below would prove nothing about it.
  ASSERT_TRUE(form_->ButtonTestLoop->Visible());
  // 200 ticks are 20 s, far beyond the 80 ticks within which the previous test expects a silent
  // handset to be dropped.
  Tick(200);
  EXPECT_EQ(form_->State().LinkState, TLinkState::Identifying);
  EXPECT_FALSE(Has(TraceText(), "===== TIMEOUT!"));
  EXPECT_EQ(form_->EditStatusBar->Text(), "No answer");
}

TEST_F(DialogueTest, TheSameHandsetKeepsItsEditorsADifferentOneResetsThem) {
  Connect("004D2");
  form_->EditManualCommand->SetText("c 67 33");  // no read touches this editor
  // Drops the connection with an r6 report, runs through the wake-up while emptying the output,
  // gives the first answer and then identifies as the given handset. The form is kept throughout,
  // so what its editors hold afterwards depends on the serial number alone.
  const auto reconnect = [this](const std::string& serial) {
    Answer("r6\r\n");
    Tick();
    EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
    EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
    while (form_->State().LinkState == TLinkState::Waking) {
      Tick();
      Sent();
    }
    Answer("r 0\r\n");
    Tick();
    // A failing ASSERT leaves only this lambda, not the test, which would go on with its own
    // checks after it.
    ASSERT_EQ(Sent(), "c 34\r\n");
    Identify(serial);
  };
  reconnect("004D2");
  EXPECT_EQ(form_->EditManualCommand->Text(), "c 67 33");
  EXPECT_EQ(form_->Caption(), "Programmer        Handset    1234");

  reconnect("00099");
  // 0x99 is 153. The caption pads the number on the left, so 153 gets one space more than 1234 and
  // both end in the same column.
  EXPECT_EQ(form_->State().IdentifiedSerialNumber, 0x99);
  EXPECT_EQ(form_->EditManualCommand->Text(), "") << "a new handset starts from the layout reset";
  EXPECT_EQ(form_->Caption(), "Programmer        Handset     153");
}

TEST_F(DialogueTest, R6AndR3EndTheConnectionAndStartAgain) {
  for (const auto& [report, status] : {std::pair{"r6", "Handset left"}, {"r3", "Handset lost"}}) {
    // Each report gets a new form and connection, so the second round does not start from the
    // reconnection the first one caused.
    Build();
    Connect();
    Answer(std::string(report) + "\r\n");
    // Cleared after the answer is handed over and before it is read, so the single 200 below
    // belongs to the closing of the port.
    clock_.waits.clear();
    Tick();
    EXPECT_EQ(form_->State().LinkState, TLinkState::Waking) << report;
    EXPECT_EQ(form_->EditStatusBar->Color(), clRed) << report;
    EXPECT_EQ(clock_.waits, std::vector<unsigned>{200}) << report;
    // The state is already Waking while the port is still closed. Code that writes in Waking
    // cannot take an open port for granted before the next tick.
    EXPECT_EQ(form_->Link().IsOpen(), false) << report;
    Tick();
    EXPECT_TRUE(form_->Link().IsOpen()) << report << ": the first tick of Waking reopens";
  }
}

// ---- Answers. ----

TEST_F(DialogueTest, NotUnderstoodIsResentThreeTimesThenGivenUp) {
  Connect();
  // A command is written as quoted text followed by bytes in hex: 'c 67 33' with 0dh 0ah goes out
  // as "c 67 33\r\n". The second argument chooses who takes the answer. Connect has left the state
  // Ready, which this call needs.
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  ASSERT_EQ(Sent(), "c 67 33\r\n");
  for (int resend = 1; resend <= 3; ++resend) {
    Answer("= ?\r\n");
    Tick();
    EXPECT_EQ(Sent(), "c 67 33\r\n") << resend;
    EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
    EXPECT_EQ(form_->EditStatusBar->Text(), "Again");
  }
  // The fourth refusal exceeds the three resends. The command has then gone out four times in all,
  // and nothing more is sent.
  Answer("= ?\r\n");
  Tick();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(form_->EditStatusBar->Text(), "Weiss nun auch nicht weiter; bitte neu starten!");
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  // Refusals are handled by the dialogue itself and stay out of the answer window.
  EXPECT_FALSE(Has(form_->RichEditManualAnswer->Text(), "= ?"));
}

TEST_F(DialogueTest, AnAnswerSplitOverTicksIsAssembledAndAnEmptyLineEndsTheTick) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  // Without a line end the text is no answer yet. It has to stay in the buffer across the tick,
  // and the state must not change.
  Answer("r 0 12");
  Tick();
  EXPECT_EQ(form_->Tick().AnswerBuffer(), "r 0 12");
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  // 0x32 is the ASCII code of "2", the character this fragment ends in.
  EXPECT_TRUE(Has(TraceText(), "<(0x32):r 0 12\n"));
  // One delivery holds three lines: the rest of the first, an empty one and a further answer. The
  // tick completes "r 0 1234 5678", stops at the empty line and leaves "r 0 1" for the next tick.
  Answer("34 5678\r\n\r\nr 0 1\r\n");
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 1234 5678\n"));
  EXPECT_FALSE(Has(form_->RichEditManualAnswer->Text(), "r 0 1\n")) << "waits for the next tick";
  Tick();
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 1\n"));
}

TEST_F(DialogueTest, AnOverLongLineIsCutAtTwoHundredBytesAndItsEndStillSeen) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  // 500 bytes arrive with no line end among them, and the buffer keeps 200. The line end that
  // comes with the next delivery must still be recognised, or every later answer would be joined
  // to this line.
  Answer(std::string(150, 'x') + std::string(350, 'y'));
  Tick();
  EXPECT_EQ(form_->Tick().AnswerBuffer().size(), 200u);
  Answer("zz\r\n");
  Tick();
  // The cut line is no answer: it is traced and passed over, the answer still awaited.
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  EXPECT_TRUE(Has(TraceText(), ": no answer, passed over\n"));
  EXPECT_FALSE(Has(form_->RichEditManualAnswer->Text(), std::string(150, 'x')));
  Answer("r 0 0001 0002\r\n");
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 0001 0002\n"));
  // The dialogue goes on with the next line.
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  Answer("r 0 1234 5678\r\n");
  Tick();
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "r 0 1234 5678\n"));
}

// Noise before an answer does not end a run: the answer that follows is taken, and
// the run goes on; only a line that is an answer ("r ...") or a refusal ("= ...") counts.
TEST_F(DialogueTest, NoiseBeforeAnAnswerIsPassedOverAndTheRunGoesOn) {
  Connect();
  commands_.clear();
  // A read-all started by hand begins with the identity again, so its first command is the same "c
  // 34" that follows the wake-up.
  form_->ButtonAll_R->Click();
  const std::string identity = Sent();
  ASSERT_EQ(identity, "c 34\r\n");
  Answer("\x01\xfe garbage\r\n");
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  EXPECT_EQ(Sent(), "") << "nothing is sent on noise";
  Answer("r 0 00C5A004D2\r\n");
  Tick();
  EXPECT_EQ(form_->State().IdentifiedSerialNumber, 0x4D2);
  EXPECT_FALSE(Sent().empty()) << "the run went on with its next read";
  EXPECT_GT(form_->Run().ReadAllStep, 0);
  commands_.clear();
  Deliver();
  ASSERT_GT(Settle(), 0);
  // A manual command shows whatever line comes back.
  form_->EditManualCommand->SetText("c 67 33");
  form_->ButtonManualCommand->Click();
  ASSERT_EQ(Sent(), "c 67 33\r\n");
  Answer("hello\r\n");
  Tick();
  EXPECT_TRUE(Has(form_->RichEditManualAnswer->Text(), "hello\n"));
  // Here "hello" completes the command, while the garbage above left the run waiting. The
  // difference lies in what the command was sent for, not in the line.
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
}

TEST_F(DialogueTest, SendWithStateOutsideReadyIsRefusedButRemembered) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  // The first command still awaits its answer, so this one is not sent. The call has an effect all
  // the same: LastCommand and AnswerHandler now belong to the refused command and no longer to the
  // one on its way.
  form_->Link().SendWithState("{'c 67 2b'0dh 0ah}", TAnswerHandler::Range);
  EXPECT_EQ(Sent(), "");
  EXPECT_TRUE(Has(TraceText(), ">: state=4, function=9\n"));
  EXPECT_EQ(form_->Run().LastCommand, "{'c 67 2b'0dh 0ah}");
  EXPECT_EQ(HandlerNumber(form_->Run().AnswerHandler), 7);

  Build();
  // Nothing has been connected since Build, so there is no port to write to. The trace then shows
  // NIX in place of the command.
  form_->Link().SendDirect("{'c 4'0dh 0ah}");
  EXPECT_TRUE(Has(TraceText(), ">: NIX!\n"));
}

TEST_F(DialogueTest, ACommandWithFieldsIsNeverSentWithoutItsValues) {
  Connect();
  // Passing only the command's id leaves no place for its values. Both ways of sending must refuse
  // it, and the state stays Ready since there is no answer to wait for.
  form_->Link().SendWithState(command_set::TCommandId::PinWrite);
  form_->Link().SendDirect(command_set::TCommandId::AlarmNumberWrite);
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  EXPECT_EQ(Count(TraceText(), "not sent, a command with fields needs its values"), 2);
  // The counter-check: a command without fields may go out by its id alone, so the refusals above
  // come from the fields and not from the use of an id.
  form_->Link().SendWithState(command_set::TCommandId::PinRead);
  EXPECT_EQ(Sent(), "c 67 0\r\n");
}

TEST_F(DialogueTest, AfterAHandsetResetTheIdentityIsReadAgainAfterTwoSeconds) {
  Connect();
  form_->Link().SendWithState("{'c 126 1 0 0'0dh 0ah}", TAnswerHandler::HandsetReset);
  ASSERT_EQ(Sent(), "c 126 1 0 0\r\n");
  // 19 ticks are 1.9 s and must stay silent; the next one completes the two seconds. The identity
  // is then read through handler 13, the same as after a wake-up.
  Tick(19);
  EXPECT_EQ(Sent(), "");
  Tick();
  EXPECT_TRUE(Has(TraceText(), ": ===== TIMEOUT_RESET!\n"));
  EXPECT_EQ(Sent(), "c 34\r\n");
  EXPECT_EQ(HandlerNumber(form_->Run().AnswerHandler), 13);
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
}

// The handset-lost time-out measures silence, not the length of a run: a handset that
// answers every command after 450 ms is read to the end, once; one that answers too
// slowly for the run's ceiling, or not at all, is still dropped.
TEST_F(DialogueTest, ASlowHandsetIsReadToTheEndAndASilentOneStillDropped) {
  // With 40 ticks each answer comes after about 4 s, still inside the 46 ticks of silence allowed
  // for a single command. A drop in that round therefore comes from the ceiling of the whole run.
  // With 5 ticks neither limit may be reached.
  for (const int delayTicks : {5, 40}) {
    SCOPED_TRACE(delayTicks);
    Build();
    UseHandset("vyx");
    form_->UserShow();
    ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
    // Each command's answer arrives delayTicks ticks after it was sent.
    std::vector<std::pair<int, std::string>> pending;
    int identifiedAt = -1;
    int endedAt = -1;
    // At most 1200 ticks, or 120 s of fake time. Each round lets the tool tick, passes what it
    // wrote to the model, and then delivers the answers that are due.
    for (int tick = 0; tick < 1200 && endedAt < 0; ++tick) {
      Tick();
      const std::string sent = Sent();
      // There is a mailbox only while a port is open, so both sending to the model and delivering
      // its answers depend on it.
      if (!sent.empty() && form_->Link().Mailbox()) {
        for (const auto& out : model_->ReceiveBytes(sent)) {
          // The wake-up's answers come at once: its timing is the tool's own.
          const bool waking = form_->State().LinkState == TLinkState::Waking ||
                              form_->State().LinkState == TLinkState::Identifying;
          // A command seen at tick 20 with a delay of 5 is answered at the end of round 25, and
          // the tool reads the answer in round 26.
          pending.emplace_back(tick + (waking ? 0 : delayTicks), out.bytes);
        }
      }
      // Answers that are not due yet, or that find no mailbox, stay in the list. erase() returns
      // the next element, so the iterator is advanced only when nothing was removed.
      for (auto it = pending.begin(); it != pending.end();) {
        if (it->first <= tick && form_->Link().Mailbox()) {
          Answer(it->second);
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
      if (identifiedAt < 0 && form_->State().IdentifiedSerialNumber != 0) identifiedAt = tick;
      // Ready alone is not the end, because the state may be Ready with a run still active. An
      // answer still pending would also reach the tool after the end.
      if (identifiedAt >= 0 && form_->State().LinkState == TLinkState::Ready &&
          !form_->Run().RunActive() && pending.empty()) {
        endedAt = tick;
      }
      // The exclamation mark matters: TIMEOUT_PRE!, TIMEOUT_RETRY! and TIMEOUT_RESET! do not
      // contain "TIMEOUT!", so only the loss of the handset ends the loop.
      if (Has(TraceText(), "===== TIMEOUT!")) break;
    }
    if (delayTicks == 5) {
      EXPECT_GT(endedAt, 0) << TraceText();
      EXPECT_FALSE(Has(TraceText(), "===== TIMEOUT!"));
      // A reconnection would read the identity a second time, so a count of 1 shows that the run
      // was never begun anew.
      EXPECT_EQ(Count(TraceText(), ">: {'c 34'0dh 0ah}"), 1) << "read once, never restarted";
      EXPECT_EQ(form_->EditStatusBar->Color(), clLime);
    } else {
      EXPECT_TRUE(Has(TraceText(), "===== TIMEOUT!")) << "a run beyond its ceiling is given up";
    }
  }
}

TEST_F(DialogueTest, AHandsetThatStopsAnsweringIsLostAfterFourPointSixSeconds) {
  Connect();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  // 45 ticks are 4.5 s and still within the limit; the next tick reaches 4.6 s, and the lost
  // handset leads straight into a new wake-up.
  Tick(45);
  EXPECT_EQ(form_->State().LinkState, TLinkState::AwaitingAnswer);
  Tick();
  EXPECT_TRUE(Has(TraceText(), ": state=4 ===== TIMEOUT!\n"));
  EXPECT_EQ(form_->State().LinkState, TLinkState::Waking);
}

TEST_F(DialogueTest, FirmwareOfAnotherFamilyStopsTheRunLowVoltageIsRecognised) {
  Connect();
  // The step is set by hand to place the dialogue in the middle of a run. An answer that let the
  // run continue would change the 3.
  form_->Run().ReadAllStep = 3;
  form_->Link().SendWithState("{'c 1b'0dh 0ah}", TAnswerHandler::Firmware);
  Sent();
  Answer("r 0 K2.10\r\n");
  Tick();
  EXPECT_EQ(form_->EditStatusBar->Text(), "Start-up report");
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->Run().ReadAllStep, 3) << "the run halts where it is";

  // The halted run does not block the link: a new command is accepted, and its K4 answer is
  // recognised on the same connection.
  form_->Link().SendWithState("{'c 1b'0dh 0ah}", TAnswerHandler::Firmware);
  Sent();
  Answer("r 0 K4.10\r\n");
  Tick();
  EXPECT_TRUE(form_->Run().LowVoltageHandset);
  EXPECT_FALSE(form_->CheckBoxDECTinChargeMorvan->Visible());
  EXPECT_FALSE(form_->CheckBoxHospitalKavoSoS->Enabled());
}

TEST_F(DialogueTest, AnEnabledWriteButtonBlinksTwoTicksInThirteenWhileReady) {
  Build({});  // the Vyx layout: one write button
  Connect();
  Tick(13);
  ASSERT_FALSE(form_->ButtonBusyNoVyx_W->Caption().empty());
  const std::string caption = form_->ButtonBusyNoVyx_W->Caption();
  form_->ButtonBusyNoVyx_W->SetEnabled(true);
  std::string pattern;
  // 39 ticks cover three periods of 13. The test does not know where in the period it starts, so
  // it looks for the first blank tick. That must come before position 13, which leaves room for
  // the 26 characters compared: 12 + 26 is 38.
  for (int i = 0; i < 39; ++i) {
    Tick();
    pattern += form_->ButtonBusyNoVyx_W->Caption().empty() ? '_' : 'x';
  }
  const std::size_t first = pattern.find('_');
  ASSERT_LT(first, 13u) << pattern;
  EXPECT_EQ(pattern.substr(first, 26), "__xxxxxxxxxxx__xxxxxxxxxxx") << pattern;
  form_->ButtonBusyNoVyx_W->SetEnabled(false);
  // Disabling may fall into a blank tick. After one whole period the caption must be back,
  // whatever the phase was.
  Tick(13);
  EXPECT_EQ(form_->ButtonBusyNoVyx_W->Caption(), caption) << "a disabled button gets its caption back";
}

// ---- End of a connection. ----

TEST_F(DialogueTest, ReleasingTheButtonSaysGoodbyeAndClosesOnTheAnswer) {
  Connect();
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  // The port stays open after the goodbye, since its answer still has to come in. Only that answer
  // moves Closing on to Disconnected.
  EXPECT_EQ(Sent(), "c 4\r\n");
  EXPECT_EQ(form_->State().LinkState, TLinkState::Closing);
  EXPECT_EQ(form_->EditStatusBar->Color(), clYellow);
  Answer("r 0\r\n");
  Tick();
  EXPECT_EQ(form_->State().LinkState, TLinkState::Disconnected);
  EXPECT_FALSE(form_->Link().IsOpen());
  EXPECT_EQ(form_->SpeedButtonStart->Caption(), "Connect");
  EXPECT_EQ(form_->EditStatusBar->Text(), "Disconnected");
  EXPECT_TRUE(form_->CheckBoxEasy->Enabled());
}

TEST_F(DialogueTest, ReleasingWithUnwrittenChangesAsksAndCancelStays) {
  Connect();
  // An enabled write button is what counts as an unwritten change here, so releasing the
  // connection must raise one question.
  form_->ButtonPin_W->SetEnabled(true);
  dialogs_.cancelAnswers = {true};
  ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
  EXPECT_EQ(dialogs_.questions.size(), 1u);
  // Cancelling leaves everything as it was: still Ready, and no goodbye sent.
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
  EXPECT_EQ(Sent(), "");
}

TEST_F(DialogueTest, ClosingTheWindowWhileReadyWaitsForTheGoodbyeAndEndsTheLog) {
  Build({"ADVANCED", "LOGFILE"});
  Connect();
  // The name is taken while the file is still open, because the closing window ends the log.
  const std::string logName = form_->Trace().LogFileName();
  ASSERT_FALSE(logName.empty());
  clock_.waits.clear();
  ASSERT_TRUE(form_->UserClose());
  EXPECT_EQ(Sent(), "");  // the port is closed by now
  // The waits are compared in order as well as in length. They are recorded by the test's clock,
  // so the more than six seconds they add up to cost no real time.
  EXPECT_EQ(clock_.waits, (std::vector<unsigned>{5000, 200, 1000}));
  EXPECT_FALSE(form_->Link().IsOpen());
  EXPECT_FALSE(form_->Trace().LogFileOpen());
  // Read in binary so that line ends are compared byte for byte; the closing entry ends in "\r\n",
  // unlike the trace lines, which end in "\n".
  std::ifstream in(logName, std::ios::binary);
  std::stringstream log;
  log << in.rdbuf();
  EXPECT_TRUE(Has(log.str(), ">: {'c 4'0dh 0ah}\n"));
  const std::string last = "closed by user (ButtonCloseClick)!\r\n";
  // The sizes are unsigned. With a shorter log the subtraction below would wrap round and substr
  // would throw instead of reporting a plain failure.
  ASSERT_GT(log.str().size(), last.size());
  EXPECT_EQ(log.str().substr(log.str().size() - last.size()), last);
}

TEST_F(DialogueTest, ExitClosesTheWindow) {
  form_->Beenden->OnClick(form_->Beenden);
  EXPECT_TRUE(form_->Closed());
}

// ---- Trace and log file. ----

TEST_F(DialogueTest, TheLogFileCopiesTheTraceAndKeepsSecretsAndPercentSigns) {
  Build({"ADVANCED", "LOGFILE"});
  const std::string logName = form_->Trace().LogFileName();
  ASSERT_FALSE(logName.empty());
  struct stat info {};
  ASSERT_EQ(::stat(logName.c_str(), &info), 0);
  // Masking with 0777 drops the file type bits. 0600 lets only the owner read and write; a file
  // made with the usual 0666 and a umask of 022 would show 0644.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(form_->RichEditDebug->Visible());
  EXPECT_TRUE(form_->CheckBoxLogfile->Checked());

  Connect();
  form_->Link().SendWithState("{'c 66 0 1234 ffff'0dh 0ah}", TAnswerHandler::Pin);
  EXPECT_EQ(Sent(), "c 66 0 1234 ffff\r\n") << "the handset gets the PIN itself";
  Answer("r 0 1234 FFFF\r\n");
  Tick();
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  Sent();
  // The percent sign shows that an answer is written as text and never used as a format string.
  Answer("r 0 50% 0000\r\n");
  Tick();
  // Closed before it is read back, so that buffered text has reached the file.
  form_->Trace().CloseLogFile();

  std::ifstream in(logName, std::ios::binary);
  std::stringstream read;
  read << in.rdbuf();
  const std::string log = read.str();
  EXPECT_EQ(Count(log, "[-]: Variant, Revision="), 1);
  EXPECT_TRUE(Has(log, std::string(60, '=') + "\n"));
  // Both values are masked, even the ffff that changes nothing secret, while the register number
  // stays readable.
  EXPECT_TRUE(Has(log, ">: {'c 66 0 **** ****'0dh 0ah}\n"));
  EXPECT_TRUE(Has(log, ":r 0 **** ****\n"));
  EXPECT_FALSE(Has(log, "1234"));
  EXPECT_TRUE(Has(log, ":r 0 50% 0000\n"));
  EXPECT_FALSE(Has(TraceText(), "1234"));
  EXPECT_FALSE(Has(form_->RichEditManualAnswer->Text(), "1234"));
  EXPECT_EQ(form_->EditPin->Text(), "1234") << "the editor shows it: setting it is the feature";
}

// The secrets are masked inside the read-all run of a connection, where the next
// command goes out before the answer window shows the last answer, and for every
// spelling of a manual command that reaches the PIN or the access code.
TEST_F(DialogueTest, PinAndAccessCodeNeverShowInsideARunOrThroughAManualCommand) {
  Build({"ADVANCED", "LOGFILE"});
  UseHandset("vyx");
  kavo::sim::HandsetState state = model_->State();
  // The PIN is the first word of register 0x00 and the access code the second word of register
  // 0x34. The changed copy takes effect only through SetState, which must come before the
  // read-all.
  state.registers[0x00] = {0x4321, 0xFFFF};
  state.registers[0x34] = {0xFFFF, 0x2468};
  model_->SetState(state);
  ASSERT_GT(ConnectAndReadAll(), 0);
  ASSERT_EQ(form_->EditPin->Text(), "4321") << "the handset holds the PIN";
  ASSERT_EQ(form_->EditAc->Text(), "2468");

  // Five reads and three writes, varying leading zeros, the case of the command letter and the
  // case of the hex digits. Masking that compared the typed text with one fixed spelling would
  // miss some of them.
  for (const char* command : {"c 67 0", "c 67 00", "c 67 34", "c 67 034", "C 67 34",
                              "c 66 00 4321 ffff", "c 66 034 ffff 2468", "c 66 0 4321 FFFF"}) {
    form_->EditManualCommand->SetText(command);
    form_->ButtonManualCommand->Click();
    Deliver();
    ASSERT_GE(Settle(), 0) << command;
  }
  const std::string logName = form_->Trace().LogFileName();
  form_->Trace().CloseLogFile();
  std::ifstream in(logName, std::ios::binary);
  // The extra brackets round the first iterator keep the line from being read as a function
  // declaration.
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  const std::string answers = form_->RichEditManualAnswer->Text();
  for (const std::string& shown : {TraceText(), answers, log}) {
    EXPECT_FALSE(Has(shown, "4321")) << shown;
    EXPECT_FALSE(Has(shown, "2468")) << shown;
  }
  // Every other answer is shown as it came: only the answers to the two reads of the
  // run, the eight manual commands' answers and the three manual writes carry stars.
  int masked = 0;
  int plain = 0;
  std::istringstream lines(answers);
  for (std::string line; std::getline(lines, line);) {
    if (line.find('*') != std::string::npos) {
      ++masked;
    } else if (line.rfind("r 0 ", 0) == 0) {
      ++plain;
    }
  }
  // Each of the five manual reads adds one starred line, its answer. Each of the three writes adds
  // two, the command and its answer. With the run's two reads that makes 2 + 5 + 6 = 13. More
  // would mean that harmless answers are masked as well.
  EXPECT_EQ(masked, 2 + 8 + 3) << answers;
  EXPECT_GE(plain, 15) << answers;
  EXPECT_TRUE(Has(log, ">: {'c 66 00 **** ****'0dh 0ah}")) << log;
  EXPECT_TRUE(Has(log, ":r 0 **** ****")) << log;
}

TEST_F(DialogueTest, SwitchingLoggingOnTwiceNeverReplacesTheFirstFile) {
  form_->CheckBoxLogfile->SetVisible(true);
  ASSERT_TRUE(form_->CheckBoxLogfile->UserClick());
  const std::string first = form_->Trace().LogFileName();
  // The box toggles: this click ends the first log and hides the trace window, and the next one
  // starts a second log. No tick lies between them, so a name made from the time alone could come
  // out the same twice.
  ASSERT_TRUE(form_->CheckBoxLogfile->UserClick());
  EXPECT_FALSE(form_->Trace().LogFileOpen());
  EXPECT_FALSE(form_->RichEditDebug->Visible());
  ASSERT_TRUE(form_->CheckBoxLogfile->UserClick());
  const std::string second = form_->Trace().LogFileName();
  EXPECT_NE(first, second);
  EXPECT_TRUE(std::filesystem::exists(first));
  EXPECT_TRUE(std::filesystem::exists(second));
}

}  // namespace

namespace {

// A command handed over while the mailbox still holds the previous one does not go out:
// the trace says so instead of showing it as sent, and nothing waits for its answer.
TEST_F(DialogueTest, ACommandTheMailboxRefusesIsNeverTracedAsSent) {
  Connect();
  // The command is deliberately not taken out with Sent(), so the mailbox is still occupied when
  // the next one arrives.
  form_->Link().SendWithState("{'c 67 33'0dh 0ah}", TAnswerHandler::Audio);
  // Empties the trace so that the checks below see only what the refused call adds.
  form_->RichEditDebug->Clear();
  EXPECT_FALSE(form_->Link().SendDirect(std::string("{'c 67 2b'0dh 0ah}")));
  EXPECT_TRUE(TraceText().find("not sent, the previous command is still pending") !=
              std::string::npos)
      << TraceText();
  EXPECT_EQ(TraceText().find(">: {'c 67 2b'"), std::string::npos) << TraceText();
  EXPECT_EQ(Sent(), "c 67 33\r\n");
  EXPECT_EQ(Sent(), "") << "the refused command is not queued behind";
}

// A line that comes while no command awaits its answer is passed over: the run that is
// stalled on an unusable answer does not take it for its own.
TEST_F(DialogueTest, ALineWhileNoCommandAwaitsAnAnswerIsPassedOver) {
  Connect();
  // The marked button is the witness: if the stale handler took the line below, it would set the
  // off-hook choice from it.
  form_->RadioButtonOffHook_1->SetChecked(true);
  // Handler and state are set apart by hand: a handler is still registered, but Ready says that no
  // command is out. The state has to decide, not the handler.
  form_->Run().AnswerHandler = TAnswerHandler::OffHook;
  form_->State().LinkState = TLinkState::Ready;
  Answer("r 0 0003 0014\r\n");
  Tick();
  EXPECT_TRUE(form_->RadioButtonOffHook_1->Checked());
  EXPECT_NE(TraceText().find("no command awaits an answer, passed over"), std::string::npos);
}

}  // namespace
