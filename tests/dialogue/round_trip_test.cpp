// Read, write back, read again: nothing changes. On fake time with the handset model:
// random handset states of every profile, in both layouts, read by the connection's
// read-all run; write all with nothing edited must leave every register as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_test_support.h"
#include "random_handset.h"

namespace {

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

// The busy-timer steps the editors can hold: 252 to 255 all show as 1280 s, which is
// written as 251 when the busy handling is written at all.
HandsetState AsTheEditorsHoldIt(HandsetState state) {
  const auto busy = state.registers.find(0x38);
  if (busy != state.registers.end() && busy->second.word2 > 251) busy->second.word2 = 251;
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
    // A busy timer of 252 to 255 steps, written because the file's busy settings differ
    // from this handset's, arrives as 251: the editors hold no more.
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

const LayoutCase kCases[] = {
    {"vyx", true},       {"vyx", false},      {"basic", true},     {"basic", false},
    {"gap", true},       {"gap", false},      {"tramveko", true},  {"tramveko", false},
    {"brelquin", false}, {"oskur", false},    {"lowvolt", true},   {"lowvolt", false},
    {"unsubscribed", false}, {"limited", true}, {"limited", false}, {"foreign", false},
};
INSTANTIATE_TEST_SUITE_P(Profiles, ReadThenWriteAll, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                           return std::string(info.param.profile) +
                                  (info.param.vyx ? "_vyx" : "_standard");
                         });

}  // namespace
