// Read, write back, read again: nothing changes. On fake time with the handset model:
// random handset states of every profile, in both layouts, read by the connection's
// read-all run; write all with nothing edited must leave every register as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_test_support.h"
#include "random_handset.h"

namespace {

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

using dialoguetest::DialogueTest;
using dialoguetest::RandomHandset;
using kavo::sim::HandsetState;

// What write all cannot write, and so leaves as the handset holds it: the PC number
// (it has its own write button only) and the dial-pause value (written back as last
// read); in the Vyx layout also the settings its page does not offer: the dial pause,
// the busy handling (busy timer, confirmation), the ring and the phrase. A handset
// without the shock register takes no sensor write either: the sensors are written
// after the shock register's answer.
struct TNotWritten {
  bool pcNumber = true;
  std::vector<std::uint8_t> registers;
  std::vector<std::string> elements;  // of the configuration file
};

TNotWritten NotWrittenByWriteAll(bool vyx, const HandsetState& handset) {
  TNotWritten skip{true, {}, {"pcnummer"}};
  if (vyx) {
    skip.registers = {0x28, 0x38, 0x39, 0x43};
    skip.elements.insert(skip.elements.end(), {"busytimer", "cb_confirmation", "ring_type",
                                               "group_ring", "phrase"});
  }
  if (!handset.registers.count(0x27)) skip.registers.push_back(0x29);
  return skip;
}

// A handset state as the editors show it, each field as its editor would write it back:
// two handsets whose fields look alike in the editors are alike here. A field the
// editors show with less than the handset holds is kept by a write while its editor
// still shows what it showed, so either handset may keep its own value there.
HandsetState AsTheEditorsHoldIt(HandsetState state) {
  auto& regs = state.registers;
  // Busy timer: 252 to 255 steps all show as 1280 s, that is 251.
  if (regs.count(0x38) && regs[0x38].word2 > 251) regs[0x38].word2 = 251;
  // Sensors: the pre-alarm even; the horizontal time in whole seconds of 20 to 85 (the
  // bar's least outside); the mask as the boxes show it (8, or bits 0 to 2).
  int mask = -1;
  if (regs.count(0x29)) {
    auto& words = regs[0x29];
    const int preAlarm = (words.word1 >> 8) & 0xFE;
    const int seconds = (words.word1 & 0xFF) / 3;
    const int horizontal = seconds < 20 || seconds > 85 ? 20 : seconds;
    mask = words.word2 == 8 ? 8 : (words.word2 & 7);
    words = {static_cast<std::uint16_t>(preAlarm << 8 | horizontal * 3),
             static_cast<std::uint16_t>(mask)};
  }
  // Shock: the time within 10 to 127 half seconds (the bar's least outside); the flag as
  // the shock-mode-1 box shows it, which is the sensor mask 8.
  if (regs.count(0x27)) {
    auto& words = regs[0x27];
    if (words.word2 < 10 || words.word2 > 127) words.word2 = 10;
    if (mask >= 0) words.word1 = mask == 8 ? 1 : 0;
  }
  // DTMF: pulse and pause within 60 to 300 ms; the volume is word 2's last digit, of
  // which 0 shows as 4 and above 7 as 7.
  if (regs.count(0x2C)) {
    auto& words = regs[0x2C];
    const auto time = [](int tens) { return std::clamp(tens, 6, 30); };
    const int digit = words.word2 & 0xF;
    const int volume = digit == 0 ? 4 : std::min(digit, 7);
    words = {static_cast<std::uint16_t>(time(words.word1 >> 8) << 8 | time(words.word1 & 0xFF)),
             static_cast<std::uint16_t>(volume)};
  }
  return state;
}

// What differs between two handset states, one line each; empty when nothing does.
std::string Differences(const HandsetState& before, const HandsetState& after,
                        const TNotWritten& skip = {false, {}, {}}) {
  std::ostringstream out;
  for (const auto& [number, words] : before.registers) {
    if (std::find(skip.registers.begin(), skip.registers.end(), number) != skip.registers.end()) {
      continue;
    }
    const auto found = after.registers.find(number);
    if (skip.pcNumber && number == 0x28 && found != after.registers.end() &&
        found->second.word1 == words.word1) {
      continue;  // the dial-pause value goes back as it was read
    }
    if (found == after.registers.end() || !(found->second == words)) {
      out << std::hex << "register " << int(number) << ": " << words.word1 << " " << words.word2
          << " -> " << found->second.word1 << " " << found->second.word2 << "\n";
    }
  }
  if (before.alarm_number != after.alarm_number) {
    out << "alarm number " << before.alarm_number << " -> " << after.alarm_number << "\n";
  }
  if (before.pc_number != after.pc_number && !skip.pcNumber) {
    out << "PC number " << before.pc_number << " -> " << after.pc_number << "\n";
  }
  for (std::size_t i = 0; i < before.busy_numbers.size(); ++i) {
    if (before.busy_numbers[i] != after.busy_numbers[i]) {
      out << "busy number " << i << " " << before.busy_numbers[i] << " -> "
          << after.busy_numbers[i] << "\n";
    }
  }
  if (before.feature_pack != after.feature_pack || before.park != after.park ||
      before.has_sari != after.has_sari || before.sari != after.sari) {
    out << "identity (feature pack, PARK or SARI)\n";
  }
  if (!(before.factory_access_code == after.factory_access_code)) out << "factory access code\n";
  return out.str();
}

struct LayoutCase {
  const char* profile;
  bool vyx;
};

class ReadThenWriteAll : public DialogueTest, public ::testing::WithParamInterface<LayoutCase> {
protected:
  // A window of the case's layout, connected to a handset of its profile that holds a
  // random state, read by the connection's read-all run.
  void ConnectToRandomHandset(RandomHandset& random) {
    const LayoutCase& c = GetParam();
    UseHandset(c.profile);
    model_->SetState(random.State(*kavo::sim::FindProfile(c.profile)));
    Build(c.vyx ? std::vector<std::string>{} : std::vector<std::string>{"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
  }
  // Write all after the read, with nothing edited; the commands it sent.
  std::vector<std::string> WriteAllUnedited() {
    form_->ButtonAll_W->Click();
    Deliver();
    Settle();
    std::vector<std::string> sent;
    for (const std::string& command : commands_) {
      if (!command.empty()) sent.push_back(command);
    }
    return sent;
  }
};

TEST_P(ReadThenWriteAll, LeavesEveryRegisterAsItWas) {
  const LayoutCase& c = GetParam();
  const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile(c.profile);
  ASSERT_NE(profile, nullptr);
  constexpr int kStates = 20;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 7919 + (c.vyx ? 1 : 0)));
    ASSERT_NO_FATAL_FAILURE(ConnectToRandomHandset(random));
    const HandsetState before = model_->State();

    const std::vector<std::string> sent = WriteAllUnedited();
    EXPECT_EQ(Differences(before, model_->State()), "")
        << "write all sent:\n" << ::testing::PrintToString(sent);
    if (HasFailure()) return;  // one state tells the story
  }
}

// The commands of a conversation that write something to the handset.
std::vector<std::string> Writes(const std::vector<std::string>& commands) {
  std::vector<std::string> writes;
  for (const std::string& command : commands) {
    for (const char* write : {"c 66 ", "c 69 ", "c 79 ", "c 6e ", "c 127 ", "c 253 ", "c 101 "}) {
      if (command.rfind(write, 0) == 0) writes.push_back(command);
    }
  }
  return writes;
}

std::string ReadFile(const std::filesystem::path& path);

// Read a handset, save its file, load that same file and write all: nothing differs from
// what the handset holds, so not one write command goes out, and the handset keeps even
// what the editors cannot hold (a busy timer of 252 to 255 steps).
TEST_P(ReadThenWriteAll, ItsOwnFileWrittenBackSendsNoWrite) {
  const LayoutCase& c = GetParam();
  constexpr int kStates = 12;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 6007 + (c.vyx ? 1 : 0)));
    ASSERT_NO_FATAL_FAILURE(ConnectToRandomHandset(random));
    const HandsetState before = model_->State();
    const std::filesystem::path saved = dir_.Path() / "own.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(saved.string()), XML_OK);
    ASSERT_EQ(form_->ConfigFiles().Load(saved.string()).code, XML_OK);
    commands_.clear();
    const std::vector<std::string> sent = WriteAllUnedited();
    EXPECT_EQ(Writes(sent), std::vector<std::string>{});
    EXPECT_EQ(Differences(before, model_->State()), "");
    if (HasFailure()) return;
  }
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A line of a configuration file with the blanks at the start of its value removed:
// the answers right-align some numbers (" 6"), which an editor keeps or drops depending
// on whether its scroll bar moved; the value is the same.
std::string Normalised(const std::string& line) {
  std::string out = line;
  const std::size_t value = out.find("value=\"");
  if (value == std::string::npos) return out;
  std::size_t at = value + 7;
  while (at < out.size() && out[at] == ' ') out.erase(at, 1);
  return out;
}

bool Skipped(const std::string& line, const TNotWritten& skip) {
  for (const std::string& element : skip.elements) {
    if (line.find("<" + element + " ") != std::string::npos) return true;
  }
  return false;
}

// The elements of a configuration file that differ between two files, with both values.
std::string FileDifferences(const std::string& expected, const std::string& actual,
                            const TNotWritten& skip) {
  return apptest::ChangedLines(expected, actual, [&](const std::string& left, const std::string& right) {
    return Normalised(left) == Normalised(right) || Skipped(left, skip);
  });
}

// A configuration saved from one handset, loaded into the window of a handset holding
// other settings, written with write all and read back: saving again gives the same
// file. (The identity is the handset's own and the same in both.)
TEST_P(ReadThenWriteAll, AFileLoadedAndWrittenIsWhatTheHandsetHoldsAfterwards) {
  const LayoutCase& c = GetParam();
  const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile(c.profile);
  ASSERT_NE(profile, nullptr);
  constexpr int kStates = 6;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 104729 + (c.vyx ? 1 : 0)));
    ASSERT_NO_FATAL_FAILURE(ConnectToRandomHandset(random));
    const std::filesystem::path saved = dir_.Path() / "saved.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(saved.string()), XML_OK);
    const HandsetState configured = model_->State();

    // Another handset's settings in the same handset; the window reads them.
    ASSERT_NO_FATAL_FAILURE(ConnectToRandomHandset(random));

    EXPECT_EQ(form_->ConfigFiles().Load(saved.string()).code, XML_OK);
    form_->ButtonAll_W->Click();
    Deliver();
    Settle();
    const TNotWritten skip = NotWrittenByWriteAll(c.vyx, configured);
    // Where the file's value looks like the handset's in the editors, either may stand.
    EXPECT_EQ(Differences(AsTheEditorsHoldIt(configured), AsTheEditorsHoldIt(model_->State()), skip),
              "");
    form_->ButtonAll_R->Click();
    Deliver();
    Settle();
    const std::filesystem::path again = dir_.Path() / "again.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(again.string()), XML_OK);
    EXPECT_EQ(FileDifferences(ReadFile(saved), ReadFile(again), skip), "");
    if (HasFailure()) return;
  }
}

// A file saved in the Vyx layout, loaded in the standard layout into the window of a
// handset holding other settings and written: the handset then holds the file's
// settings. The dial pause, which the Vyx page does not offer, stays the handset's own;
// so does the phrase, which the Vyx page shows as the language of the announcements and
// the standard page as a number.
// The ring type is in the file: its list has its four entries in either layout.
class VyxFile : public ReadThenWriteAll {};

TEST_P(VyxFile, WritesInTheStandardLayout) {
  const LayoutCase& c = GetParam();
  const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile(c.profile);
  ASSERT_NE(profile, nullptr);
  UseHandset(c.profile);
  constexpr int kStates = 6;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 32452843));
    model_->SetState(random.State(*profile));
    Build({});
    ASSERT_GT(ConnectAndReadAll(), 0);
    const std::filesystem::path saved = dir_.Path() / "vyx.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(saved.string()), XML_OK);
    if (model_->State().registers.count(0x39)) {
      EXPECT_EQ(ReadFile(saved).find("<ring_type value=\"-1\""), std::string::npos);
    }
    const HandsetState configured = model_->State();

    model_->SetState(random.State(*profile));
    Build({"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
    EXPECT_EQ(form_->ConfigFiles().Load(saved.string()).code, XML_OK);
    form_->ButtonAll_W->Click();
    Deliver();
    Settle();
    EXPECT_NE(form_->EditStatusBar->Color(), clRed) << form_->EditStatusBar->Text();
    TNotWritten skip{true, {0x28, 0x43}, {}};
    if (!configured.registers.count(0x27)) skip.registers.push_back(0x29);
    // A handset without announcements has its personal-alarm, quick-alarm and
    // microphone-delay boxes disabled: the window leaves those bits as they are.
    const auto withoutPhraseOptions = [](HandsetState state) {
      if (!state.registers.count(0x43) && state.registers.count(0x3A)) {
        state.registers[0x3A].word1 &= static_cast<std::uint16_t>(~(1u << 9 | 1u << 10 | 1u << 15));
      }
      return AsTheEditorsHoldIt(state);
    };
    EXPECT_EQ(Differences(withoutPhraseOptions(configured), withoutPhraseOptions(model_->State()), skip),
              "");
    if (HasFailure()) return;
  }
}

// A low-voltage handset, then a normal one in the same window (as in a roll-out): the
// second is read as itself (its own battery table, its "DECT in charger" box) and write
// all with nothing edited leaves it as it was.
class HandsetAfterHandset : public DialogueTest {};

TEST_F(HandsetAfterHandset, ANormalHandsetAfterALowVoltageOneIsReadAndKeptAsItself) {
  constexpr int kStates = 4;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 49979687));
    UseHandset("lowvolt");
    model_->SetState(random.State(*kavo::sim::FindProfile("lowvolt")));
    Build({"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
    ASSERT_TRUE(form_->Run().LowVoltageHandset);

    // The technician disconnects, puts the next handset in and connects again.
    ASSERT_TRUE(form_->SpeedButtonStart->UserClick());
    for (int tick = 0; tick < 100 && form_->State().LinkState != TLinkState::Disconnected; ++tick) {
      Step();
    }
    ASSERT_EQ(form_->State().LinkState, TLinkState::Disconnected) << TraceText();
    UseHandset("vyx");
    model_->SetState(random.State(*kavo::sim::FindProfile("vyx")));
    const HandsetState before = model_->State();
    ASSERT_GT(ConnectAndReadAll(), 0);
    EXPECT_FALSE(form_->Run().LowVoltageHandset);
    EXPECT_TRUE(form_->CheckBoxDECTinChargeMorvan->Visible());
    EXPECT_TRUE(form_->CheckBoxHospitalKavoSoS->Enabled());

    commands_.clear();
    form_->ButtonAll_W->Click();
    Deliver();
    Settle();
    EXPECT_EQ(Writes(commands_), std::vector<std::string>{});
    EXPECT_EQ(Differences(before, model_->State()), "");
    if (HasFailure()) return;
  }
}

// A line that is not the awaited command's answer never becomes it: with each of the
// next answers sent twice, a register-form line after each, or an answer held back until
// the next command, a read-all shows exactly what a clean read shows, and a write all of
// another handset's file leaves the handset holding that file, or the run fails (the
// handset is dropped and read again).
struct TLineFault {
  const char* name;
  void (*arm)(kavo::sim::HandsetFaults&);
};
const TLineFault kLineFaults[] = {
    {"duplicated", [](kavo::sim::HandsetFaults& f) { f.duplicated_answers = 40; }},
    {"stray", [](kavo::sim::HandsetFaults& f) { f.stray_lines = 40; }},
    {"late", [](kavo::sim::HandsetFaults& f) { f.late_answers = 1; }},
};

class LineFaults : public DialogueTest, public ::testing::WithParamInterface<TLineFault> {};

TEST_P(LineFaults, AnswersBelongToTheirCommand) {
  const kavo::sim::HandsetProfile* profile = kavo::sim::FindProfile("tramveko");
  ASSERT_NE(profile, nullptr);
  constexpr int kStates = 4;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 86028121));
    const HandsetState state = random.State(*profile);
    const HandsetState other = random.State(*profile);

    UseHandset("tramveko");
    model_->SetState(state);
    Build({"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
    const std::filesystem::path clean = dir_.Path() / "clean.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(clean.string()), XML_OK);

    UseHandset("tramveko");
    model_->SetState(state);
    GetParam().arm(model_->Faults());
    Build({"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
    const std::filesystem::path faulty = dir_.Path() / "faulty.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(faulty.string()), XML_OK);
    EXPECT_EQ(FileDifferences(ReadFile(clean), ReadFile(faulty), TNotWritten{false, {}, {}}), "");

    // Another handset's settings written over this one, the fault armed again.
    UseHandset("tramveko");
    model_->SetState(other);
    Build({"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
    const std::filesystem::path wanted = dir_.Path() / "other.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(wanted.string()), XML_OK);
    UseHandset("tramveko");
    model_->SetState(state);
    Build({"ADVANCED"});
    ASSERT_GT(ConnectAndReadAll(), 0);
    ASSERT_EQ(form_->ConfigFiles().Load(wanted.string()).code, XML_OK);
    GetParam().arm(model_->Faults());
    form_->RichEditDebug->Clear();
    form_->ButtonAll_W->Click();
    Deliver();
    Settle(600);
    // A handset that went silent on the run was dropped and read again: the run failed
    // and said so. Any other end must have written the file.
    if (!Has(TraceText(), "TIMEOUT")) {
      const TNotWritten skip = NotWrittenByWriteAll(false, other);
      EXPECT_EQ(Differences(AsTheEditorsHoldIt(other), AsTheEditorsHoldIt(model_->State()), skip), "")
          << "write all said done";
    }
    if (HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, LineFaults, ::testing::ValuesIn(kLineFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// The value of an element in a configuration file, and the file with it replaced.
std::string ElementValue(const std::string& file, const std::string& name) {
  const std::string start = "<" + name + " value=\"";
  const std::size_t at = file.find(start);
  if (at == std::string::npos) return "";
  const std::size_t from = at + start.size();
  return file.substr(from, file.find('"', from) - from);
}
std::string WithElementValue(std::string file, const std::string& name, const std::string& value) {
  const std::string start = "<" + name + " value=\"";
  const std::size_t at = file.find(start);
  if (at == std::string::npos) return file;
  const std::size_t from = at + start.size();
  file.replace(from, file.find('"', from) - from, value);
  return file;
}

// One setting a file may change, and what the handset holds once it is written: that
// field and nothing else. Each draws a value the editors show differently from now.
struct TFileChange {
  const char* element;
  bool standardOnly;     // the Vyx page has no editor for it
  std::vector<std::uint8_t> needs;  // registers the handset must have
  std::optional<held_values::TField> field;  // its field, where the editor may show less
  std::vector<std::string> writes;  // the write commands of its item (their start)
  std::function<std::string(RandomHandset&, const std::string& shown, HandsetState&)> change;
};

std::string Digits(RandomHandset& random, int length) {
  std::string digits;
  for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random.Pick(0, 9));
  return digits;
}

const TFileChange kFileChanges[] = {
    {"cb_confirmation", true, {0x38}, std::nullopt,
     {"c 79 ", "c 66 38 "},
     [](RandomHandset&, const std::string& shown, HandsetState& expected) {
       const bool on = shown != "true";
       expected.registers[0x38].word1 = on ? 1 : 0;
       return std::string(on ? "true" : "false");
     }},
    {"busytimer", true, {0x38}, held_values::TField::BusyTimer,
     {"c 79 ", "c 66 38 "},
     [](RandomHandset& random, const std::string& shown, HandsetState& expected) {
       int seconds = 0;
       do seconds = 25 + 5 * random.Pick(0, 251); while (std::to_string(seconds) == shown);
       expected.registers[0x38].word2 = static_cast<std::uint16_t>((seconds - 25) / 5);
       return std::to_string(seconds);
     }},
    {"pre_alarm", false, {0x27, 0x29}, held_values::TField::PreAlarm,
     {"c 66 27 ", "c 66 29 "},
     [](RandomHandset& random, const std::string& shown, HandsetState& expected) {
       int value = 0;
       do value = 2 * random.Pick(0, 127); while (std::to_string(value) == shown);
       auto& word1 = expected.registers[0x29].word1;
       word1 = static_cast<std::uint16_t>(value << 8 | (word1 & 0xFF));
       return std::to_string(value);
     }},
    {"rangerssi", false, {0x2B}, std::nullopt,
     {"c 66 2b "},
     [](RandomHandset& random, const std::string& shown, HandsetState& expected) {
       int value = 0;
       do value = random.Pick(0, 63); while (std::to_string(value) == shown);
       expected.registers[0x2B].word2 = static_cast<std::uint16_t>(value);
       return std::to_string(value);
     }},
    {"dtmf_volume", false, {0x2A, 0x2C}, held_values::TField::DtmfVolume,
     {"c 66 2a ", "c 66 2c "},
     [](RandomHandset& random, const std::string& shown, HandsetState& expected) {
       int value = 0;
       do value = random.Pick(1, 7); while (std::to_string(value) == shown);
       expected.registers[0x2C].word2 = static_cast<std::uint16_t>(value);
       return std::to_string(value);
     }},
    {"busynoone", false, {}, std::nullopt,
     {"c 79 ", "c 66 38 ", "c 69 "},
     [](RandomHandset& random, const std::string& shown, HandsetState& expected) {
       std::string digits;
       do digits = Digits(random, random.Pick(1, 12)); while (digits == shown);
       expected.busy_numbers[0] = kavo::sim::MakeNibbles("0" + digits);
       return digits;
     }},
};

// A file of the handset itself with one to three settings changed, loaded and written:
// the handset afterwards holds exactly what it held with those settings changed, to the
// bit, even where the editors show less than it holds (a busy timer of FF beside a
// changed confirmation, a shock flag that disagrees with the sensor mask beside a
// changed pre-alarm, an odd horizontal byte, a DTMF volume of 0).
TEST_P(ReadThenWriteAll, AFileWithSomeSettingsChangedChangesOnlyThose) {
  const LayoutCase& c = GetParam();
  constexpr int kStates = 12;
  for (int seed = 1; seed <= kStates; ++seed) {
    SCOPED_TRACE("state " + std::to_string(seed));
    RandomHandset random(static_cast<std::uint32_t>(seed * 15485863 + (c.vyx ? 1 : 0)));
    ASSERT_NO_FATAL_FAILURE(ConnectToRandomHandset(random));
    const HandsetState before = model_->State();
    const std::filesystem::path saved = dir_.Path() / "own.xml";
    ASSERT_EQ(form_->ConfigFiles().Save(saved.string()), XML_OK);
    std::string file = ReadFile(saved);

    std::vector<const TFileChange*> possible;
    for (const TFileChange& change : kFileChanges) {
      if (change.standardOnly && c.vyx) continue;
      if (!std::all_of(change.needs.begin(), change.needs.end(),
                       [&](std::uint8_t reg) { return before.registers.count(reg) > 0; })) {
        continue;  // the sensors, for one, are written after the shock register's answer
      }
      possible.push_back(&change);
    }
    HandsetState expected = before;
    std::string changed;
    std::vector<held_values::TField> changedFields;
    std::vector<std::string> allowedWrites;
    const int k = random.Pick(1, 3);
    for (int i = 0; i < k && !possible.empty(); ++i) {
      const auto at = possible.begin() + random.Pick(0, static_cast<int>(possible.size()) - 1);
      const TFileChange& change = **at;
      possible.erase(at);
      const std::string value = change.change(random, ElementValue(file, change.element), expected);
      file = WithElementValue(file, change.element, value);
      changed += std::string(change.element) + "=" + value + " ";
      if (change.field) changedFields.push_back(*change.field);
      allowedWrites.insert(allowedWrites.end(), change.writes.begin(), change.writes.end());
    }
    SCOPED_TRACE("changed: " + changed);
    const std::filesystem::path edited = dir_.Path() / "edited.xml";
    std::ofstream(edited, std::ios::binary) << file;
    ASSERT_EQ(form_->ConfigFiles().Load(edited.string()).code, XML_OK);
    commands_.clear();
    const std::vector<std::string> sent = WriteAllUnedited();
    EXPECT_EQ(Differences(expected, model_->State()), "")
        << "write all sent:\n" << ::testing::PrintToString(Writes(sent));
    // Only the writes of the items the changed settings live in go out.
    for (const std::string& write : Writes(sent)) {
      EXPECT_TRUE(std::any_of(allowedWrites.begin(), allowedWrites.end(),
                              [&](const std::string& start) { return write.rfind(start, 0) == 0; }))
          << "an unchanged item was written: " << write;
    }
    // A held value is named as replaced only where the file changed its setting.
    for (const held_values::TReplaced& replaced : form_->Run().Replaced) {
      EXPECT_NE(std::find(changedFields.begin(), changedFields.end(), replaced.field),
                changedFields.end())
          << held_values::Sentence(replaced);
    }
    if (HasFailure()) return;
  }
}

const LayoutCase kCases[] = {
    {"vyx", true},       {"vyx", false},      {"basic", true},     {"basic", false},
    {"gap", true},       {"gap", false},      {"tramveko", true},  {"tramveko", false},
    {"brelquin", false}, {"oskur", false},    {"lowvolt", true},   {"lowvolt", false},
    {"unsubscribed", false}, {"limited", true}, {"limited", false}, {"foreign", false},
};
std::string CaseName(const ::testing::TestParamInfo<LayoutCase>& info) {
  return std::string(info.param.profile) + (info.param.vyx ? "_vyx" : "_standard");
}
INSTANTIATE_TEST_SUITE_P(Profiles, ReadThenWriteAll, ::testing::ValuesIn(kCases), CaseName);

// Every profile once: its file saved in the Vyx layout, loaded in the standard one.
const LayoutCase kProfiles[] = {
    {"vyx", false},      {"basic", false},   {"gap", false},          {"tramveko", false},
    {"brelquin", false}, {"oskur", false},   {"lowvolt", false},      {"unsubscribed", false},
    {"limited", false},  {"foreign", false},
};
INSTANTIATE_TEST_SUITE_P(Profiles, VyxFile, ::testing::ValuesIn(kProfiles), CaseName);

}  // namespace
