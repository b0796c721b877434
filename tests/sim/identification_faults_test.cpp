// Faults around identification and the programming mode: "= ?" once awake,
// "r2" and "= ?; " to the wake-up, the unanswered handset reset, "r3", and a
// firmware text the programmer does not take.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sim/handset_model.h"
#include "answer_decoding.h"
#include "sim_test_util.h"

namespace kavo::sim::test {
namespace {

struct Step {
  std::string command;  // sent with CR LF
  std::vector<std::string> expected;
  std::function<void(HandsetFaults&)> before = nullptr;  // a fault switched on first
};

struct DialogueCase {
  const char* name;
  std::function<void(HandsetFaults&)> faults;
  std::vector<Step> steps;
  bool programming_at_end;
};

const std::string kId = "r 0 00C5A1E240";
const std::string kFirmware = "r 0 V6 04.21 KAVELIN VYX";
const std::string kR2(kR2Answer);
const std::string kUnknownForm(kUnknownFormAnswer);
const std::string kReport(kStartupReport);
const std::vector<std::string> kNothing;

const DialogueCase kDialogues[] = {
    // "= ?" once awake: the wake-up itself is answered, then nothing is done.
    {"unknown after wake, every command",
     [](HandsetFaults& f) { f.unknown_after_wake = -1; },
     {{"  C 3", {"r 0"}},
      {"c 34", {"= ?"}},
      {"c 34", {"= ?"}},
      {"c 34", {"= ?"}},
      {"c 34", {"= ?"}},
      {"c 66 33 1a07 0231", {"= ?"}},
      {"c 3", {"= ?"}},
      {"c 4", {"= ?"}}},
     true},
    {"unknown after wake, two commands",
     [](HandsetFaults& f) { f.unknown_after_wake = 2; },
     {{"  C 3", {"r 0"}}, {"c 34", {"= ?"}}, {"c 34", {"= ?"}}, {"c 34", {kId}}, {"c 67 33", {"r 0 1504 0231"}}},
     true},
    {"unknown after wake waits for the wake-up",
     [](HandsetFaults& f) { f.unknown_after_wake = 1; },
     {{"c 34", kNothing}, {"c 9", {kReport}}, {"  C 3", {"r 0"}}, {"c 1b", {"= ?"}}, {"c 1b", {kFirmware}}},
     true},
    // The older fault for contrast: it swallows the wake-up as well.
    {"unknown answers swallow the wake-up",
     [](HandsetFaults& f) { f.unknown_answers = 1; },
     {{"  C 3", {"= ?"}}, {"c 34", kNothing}, {"  C 3", {"r 0"}}, {"c 34", {kId}}},
     true},
    // "r2" to wake-ups, typed or "c 3"; they are not carried out.
    {"r2 to the first two wake-ups",
     [](HandsetFaults& f) { f.r2_wakeups = 2; },
     {{"  C 3", {kR2}}, {"c 34", kNothing}, {"c 3", {kR2}}, {"C 4", kNothing}, {"c 3", {"r 0"}}, {"c 34", {kId}}},
     true},
    {"r2 to a wake-up while awake keeps the programming mode",
     [](HandsetFaults&) {},
     {{"  C 3", {"r 0"}},
      {"c 3", {kR2}, [](HandsetFaults& f) { f.r2_wakeups = 1; }},
      {"c 34", {kId}},
      {"c 3", {"r 0"}}},
     true},
    {"r2 comes before the start-up report",
     [](HandsetFaults& f) {
       f.r2_wakeups = 1;
       f.startup_report = true;
     },
     {{"  C 3", {kR2}}, {"  C 3", {kReport}}, {"c 3", {"r 0"}}, {"c 34", {kId}}},
     true},
    // "= ?; " to the first wake-up: the handset is awake all the same.
    {"unknown form to the first wake-up",
     [](HandsetFaults& f) { f.unknown_form_wake = true; },
     {{"  C 3", {kUnknownForm}}, {"c 34", {kId}}, {"c 3", {"r 0"}}, {"c 4", {"r 0"}}, {"  C 3", {"r 0"}}},
     true},
    {"unknown form after the start-up report",
     [](HandsetFaults& f) {
       f.unknown_form_wake = true;
       f.startup_report = true;
     },
     {{"  C 3", {kReport}}, {"c 3", {kUnknownForm}}, {"c 1b", {kFirmware}}},
     true},
    {"unknown form after r2",
     [](HandsetFaults& f) {
       f.unknown_form_wake = true;
       f.r2_wakeups = 1;
     },
     {{"  C 3", {kR2}}, {"  C 3", {kUnknownForm}}, {"c 34", {kId}}, {"c 4", {"r 0"}}},
     false},
    // The handset reset carried out without an answer.
    {"every reset unanswered",
     [](HandsetFaults& f) { f.unanswered_resets = -1; },
     {{"  C 3", {"r 0"}},
      {"c 126 2 1 1", {"r 0"}},
      {"c 126 1 0 0", kNothing},
      {"c 34", {kId}},
      {"c 126 1 0 0", kNothing},
      {"c 126 d 1 0", {"r 0"}},
      {"c 1b", {kFirmware}}},
     true},
    {"first reset unanswered",
     [](HandsetFaults& f) { f.unanswered_resets = 1; },
     {{"  C 3", {"r 0"}}, {"c 126 1 0 0", kNothing}, {"c 126 1 0 0", {"r 0"}}, {"c 34", {kId}}},
     true},
    // "r3" after N commands, once, before an "r6" due at the same command.
    {"r3 after two commands",
     [](HandsetFaults& f) { f.r3_after = 2; },
     {{"  C 3", {"r 0"}}, {"c 34", {kId, "r3"}}, {"c 1b", {kFirmware}}, {"c 34", {kId}}},
     true},
    {"r3 then r6",
     [](HandsetFaults& f) {  // the wake-up is the first command
       f.r3_after = 2;
       f.leave_after = 2;
     },
     {{"  C 3", {"r 0"}}, {"c 254", {"r 0 7FFF", "r3", "r6"}}, {"c 34", kNothing}},
     false},
    {"r3 counts only in the programming mode",
     [](HandsetFaults& f) { f.r3_after = 1; },
     {{"c 34", kNothing}, {"c 9", {kReport}}, {"  C 3", {"r 0", "r3"}}, {"c 34", {kId}}},
     true},
    {"unanswered reset still counts towards r3",
     [](HandsetFaults& f) {
       f.unanswered_resets = 1;
       f.r3_after = 2;
     },
     {{"  C 3", {"r 0"}}, {"c 126 1 0 0", {"r3"}}, {"c 34", {kId}}},
     true},
};

TEST(HandsetModelIdentification, DialoguesAsTabled) {
  for (const DialogueCase& c : kDialogues) {
    SCOPED_TRACE(c.name);
    HandsetModel m(DefaultProfile());
    c.faults(m.Faults());
    for (const Step& step : c.steps) {
      if (step.before) step.before(m.Faults());
      EXPECT_EQ(Lines(Concat(m.ReceiveBytes(step.command + "\r\n"))), step.expected) << step.command;
    }
    EXPECT_EQ(m.InProgrammingMode(), c.programming_at_end);
  }
}

TEST(HandsetModelIdentification, UnknownAfterWakeCarriesNothingOut) {
  WokenHandset h(DefaultProfile());
  h.model.Faults().unknown_after_wake = -1;
  const auto version = h.model.StateVersion();
  for (const char* cmd : {"c 66 33 1a07 0231", "c 253 0001", "c 126 d 2 0", "c 126 2 1 1", "c 126 2 0 0",
                          "c 126 4 1 0", "c 4"}) {
    EXPECT_EQ(h.One(cmd), "= ?") << cmd;
  }
  EXPECT_EQ(h.model.StateVersion(), version);
  EXPECT_FALSE(h.model.TestLoopActive());
  EXPECT_TRUE(h.model.InProgrammingMode()) << "\"c 4\" was not carried out";
  EXPECT_EQ(h.model.Faults().unknown_after_wake, -1) << "every command, for ever";
  h.model.Faults().unknown_after_wake = 0;
  EXPECT_EQ(h.One("c 67 33"), "r 0 1504 0231");
}

TEST(HandsetModelIdentification, UnansweredResetIsCarriedOut) {
  WokenHandset h(DefaultProfile());
  h.model.Faults().unanswered_resets = 1;
  for (const char* step : {"c 126 2 1 1", "c 126 2 0 0", "c 126 4 1 0"}) ASSERT_EQ(h.One(step), "r 0");
  ASSERT_TRUE(h.model.TestLoopActive());
  h.model.Faults().answer_delay = std::chrono::milliseconds(50);
  h.model.Faults().garbage_answers = 1;
  EXPECT_TRUE(h.model.ReceiveBytes("c 126 1 0 0\r\n").empty()) << "no answer, no garbage, no pause";
  EXPECT_FALSE(h.model.TestLoopActive()) << "the reset ended the test loop";
  EXPECT_TRUE(h.model.InProgrammingMode());
  EXPECT_EQ(h.model.Faults().garbage_answers, 1) << "kept for the next answer";
  EXPECT_EQ(h.model.Faults().unanswered_resets, 0);
}

TEST(HandsetModelIdentification, AnswersTheProgrammerTellsApart) {
  // What the programmer takes as "the handset answers commands": "r 0",
  // " 0 " or "= ?; " in the line. The r2 answer and the start-up report must
  // not look like that; the unknown form must.
  const auto answers_commands = [](const std::string& line) {
    return line.find("r 0") != std::string::npos || line.find(" 0 ") != std::string::npos ||
           line.find("= ?; ") != std::string::npos;
  };
  EXPECT_TRUE(answers_commands(kUnknownForm));
  EXPECT_FALSE(answers_commands(kR2));
  EXPECT_FALSE(answers_commands("= ?"));
  EXPECT_FALSE(answers_commands(std::string(kR3Line)));
  EXPECT_EQ(kR2, "r2");
  EXPECT_EQ(std::string(kR3Line), "r3");
  // Sent with its final space and the line end.
  HandsetModel m(DefaultProfile());
  m.Faults().unknown_form_wake = true;
  EXPECT_EQ(Concat(m.ReceiveBytes("  C 3\r\n")), "= ?; \r\n");
}

TEST(HandsetModelIdentification, ReportR3KeepsTheProgrammingMode) {
  HandsetModel m(DefaultProfile());
  EXPECT_EQ(Concat(m.ReportR3()), "r3\r\n") << "also outside the programming mode";
  EXPECT_FALSE(m.InProgrammingMode());
  m.ReceiveBytes("  C 3\r\n");
  EXPECT_EQ(Concat(m.ReportR3()), "r3\r\n");
  EXPECT_TRUE(m.InProgrammingMode());
  EXPECT_EQ(Concat(m.ReceiveBytes("c 34\r\n")), kId + "\r\n");
}

TEST(HandsetModelIdentification, FirmwareTheProgrammerRejects) {
  // The programmer takes firmware whose second character is "4" or "6".
  for (const char* text : {"V8 04.21 KAVELIN VYX", "V 04.21", "X"}) {
    SCOPED_TRACE(text);
    HandsetProfile p = DefaultProfile();
    p.firmware = text;
    WokenHandset h(p);
    const std::string line = h.One("c 1b");
    ASSERT_TRUE(IsOk(line));
    const std::string fw = line.substr(4);
    EXPECT_EQ(fw, text);
    EXPECT_FALSE(fw.size() > 1 && (fw[1] == '4' || fw[1] == '6'));
    // Everything else works as on the profile it was made from.
    EXPECT_EQ(h.One("c 34"), kId);
    EXPECT_TRUE(IsOk(h.One("c 6c 8")));
    EXPECT_EQ(h.One("c 123 17"), "r 1");
  }
}

}  // namespace
}  // namespace kavo::sim::test
