/*
 * Plays the handset's side of the line protocol: bytes are gathered into lines, each line is run
 * as a command against the state, and the answer becomes pieces of output with pauses.
 * ReceiveBytes feeds HandleLine, which decides whether the command is heard, lets Execute carry it
 * out and passes the answer to Shape. The fault settings act at each of these stages and their
 * counters are used up on the way. Commands that alter the stored state go through Changed, so the
 * version number tells a caller when there is something new to save.
 */
#include "sim/handset_model.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace kavo::sim {

namespace {

// Garbage and over-long lines are capped so a fault setting cannot make one
// answer arbitrarily large.
constexpr std::size_t kMaxInjectedBytes = 4096;
// A command has at most this many words ("c 66 33 1504 0231" has five; a
// number write nine).
constexpr std::size_t kMaxWords = 12;

using Args = std::vector<std::string_view>;

// The width is a minimum with leading zeros, not a limit: 0x1A at width 4 gives "001A", but a
// larger value is not cut. Callers that need a fixed length mask the value first.
std::string Hex(unsigned value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", width, value);
  return buf;
}

// A hex word of 1 to `max_digits` digits, either case.
bool ParseHex(std::string_view s, std::size_t max_digits, unsigned& out) {
  // The digit limit also keeps the value from overflowing. On failure `out` keeps its old value.
  if (s.empty() || s.size() > max_digits) return false;
  unsigned v = 0;
  for (char c : s) {
    unsigned d;
    if (c >= '0' && c <= '9') d = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') d = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F') d = static_cast<unsigned>(c - 'A' + 10);
    else return false;
    // Each digit shifts the earlier ones up by one place: "1A" gives 1, then 1 * 16 + 10 = 26.
    v = v * 16 + d;
  }
  out = v;
  return true;
}

// The words are views into `line`, so they are valid only as long as its characters are. Blanks at
// either end or in a row make no empty words.
std::vector<std::string_view> SplitWords(std::string_view line, bool& too_many) {
  std::vector<std::string_view> words;
  too_many = false;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) {
      // Reached only when a thirteenth word has been found; exactly twelve words are still
      // accepted.
      if (words.size() == kMaxWords) {
        too_many = true;
        return words;
      }
      words.push_back(line.substr(start, i - start));
    }
  }
  return words;
}

// Groups of exactly four hex nibbles, one to eight of them, as a handset
// number: the missing places are unused ("F").
bool ParseNumberGroups(const Args& groups, NibbleString& out) {
  if (groups.empty() || groups.size() > 8) return false;
  std::string leading;
  for (std::string_view g : groups) {
    unsigned dummy;
    // The value itself is not used; the call only checks that all four characters are hex digits.
    if (g.size() != 4 || !ParseHex(g, 4, dummy)) return false;
    leading.append(g);
  }
  out = MakeNibbles(leading);
  return true;
}

}  // namespace

// What a command has to say, still without line end or pauses; Shape adds those. A silent answer
// never gets to Shape, so it uses up none of the counters there.
struct HandsetModel::Answer {
  std::string line;
  bool silent = false;  // carried out, but nothing is said

  static Answer Ok(const std::string& data = "") { return {data.empty() ? "r 0" : "r 0 " + data}; }
  static Answer NotSupported() { return {"r 1"}; }
  static Answer Unknown() { return {"= ?"}; }
  static Answer Silent() { return {"", true}; }
};

HandsetModel::HandsetModel(const HandsetProfile& profile)
    : HandsetModel(profile, DefaultState(profile)) {}

// Only the address of the profile is kept, so the profile must outlive the model. The state is the
// model's own.
HandsetModel::HandsetModel(const HandsetProfile& profile, HandsetState state)
    : profile_(&profile), state_(std::move(state)) {}

void HandsetModel::SetState(HandsetState state) {
  state_ = std::move(state);
  Changed();
}

void HandsetModel::SetBatteryMillivolts(int mv) {
  // Four digits at most, because the battery answer has a field of fixed width for the value.
  state_.battery_mv = std::clamp(mv, 0, 9999);
  Changed();
}

void HandsetModel::SetTemperature(int celsius) {
  state_.temperature_c = std::clamp(celsius, -40, 85);
  Changed();
}

// The line being assembled and the memory of a last CR live in members, so a command or a CR LF
// pair may be split between calls. An LF right after a CR is swallowed, so the pair does not count
// as a second, empty line.
std::vector<Emission> HandsetModel::ReceiveBytes(std::string_view bytes) {
  std::vector<Emission> out;
  for (char c : bytes) {
    const bool is_cr = c == '\r';
    if (is_cr || (c == '\n' && !last_was_cr_)) {
      std::vector<Emission> answer;
      if (line_overflow_) {
        // Too long to be a command; answered like any command not understood.
        answer = HandleLine(std::string(kMaxCommandLine + 1, 'x'));
      } else {
        answer = HandleLine(line_);
      }
      for (Emission& e : answer) out.push_back(std::move(e));
      // Cleared only after HandleLine has returned, since the words it works on are views into
      // line_.
      line_.clear();
      line_overflow_ = false;
    } else if (c != '\n') {
      if (line_.size() < kMaxCommandLine) line_.push_back(c);
      else line_overflow_ = true;
    }
    last_was_cr_ = is_cr;
  }
  return out;
}

std::vector<Emission> HandsetModel::ReceiveBytes(std::string_view bytes, const LineSettings& client) {
  if (LineMatches(client)) return ReceiveBytes(bytes);
  if (bytes.empty()) return {};
  // Framing errors: nothing is made out, and the line being put together is
  // spoilt, so it is dropped.
  line_.clear();
  // The overflow and CR marks go with the dropped text, so the next matching bytes start a fresh
  // line; an LF coming first then ends an empty line, which is ignored.
  line_overflow_ = false;
  last_was_cr_ = false;
  if (!faults_.mismatch_garbage) return {};
  return {{LineGarbage(bytes.size()), std::chrono::milliseconds(0)}};
}

std::vector<Emission> HandsetModel::OverLine(const LineSettings& client, std::vector<Emission> out) {
  if (LineMatches(client)) return out;
  if (!faults_.mismatch_garbage) return {};
  // The number of pieces and their pauses stay as they were; only the bytes are replaced.
  for (Emission& e : out) e.bytes = LineGarbage(e.bytes.size());
  return out;
}

// The order of the checks is the rule here: an unheard command gets no answer and changes no
// handset state, while one that is heard may be refused by a fault before Execute sees it. Faults
// that add lines of their own come last, after the answer has been shaped.
std::vector<Emission> HandsetModel::HandleLine(std::string_view line) {
  bool too_many = line.size() > kMaxCommandLine;
  std::vector<std::string_view> words;
  if (!too_many) words = SplitWords(line, too_many);
  if (!too_many && words.empty()) return {};  // an empty line is no command

  // Counted before any check, so commands the handset does not hear are included.
  ++commands_received_;
  if (cradle_empty_) return {};
  if (faults_.never_wake) return {};
  if (faults_.silent_after == 0) return {};
  // Counts down before the programming mode is looked at, so commands ignored outside that mode
  // use it up too.
  if (faults_.silent_after > 0) --faults_.silent_after;

  // Outside the programming mode only the wake-up and the cradle reset are heard.
  unsigned number = 0;
  // The command number is hex with up to three digits, so "c 34" is 0x34 and "c 003" is the same
  // as "c 3". Execute relies on this check and does not repeat it.
  const bool is_command = !too_many && words.size() >= 2 && words[0].size() == 1 &&
                          (words[0][0] == 'c' || words[0][0] == 'C') && ParseHex(words[1], 3, number);
  const bool wake_level = is_command && words.size() == 2 && (number == 0x3 || number == 0x9);
  if (!programming_mode_ && !wake_level) return {};

  Answer answer;
  // Comes before the wake-up is carried out, so a wake-up refused here leaves the handset outside
  // the programming mode.
  if (faults_.unknown_answers > 0) {
    --faults_.unknown_answers;
    answer = Answer::Unknown();
  } else if (programming_mode_ && faults_.unknown_after_wake != 0) {
    if (faults_.unknown_after_wake > 0) --faults_.unknown_after_wake;
    answer = Answer::Unknown();
  } else if (!is_command) {
    answer = Answer::Unknown();
  } else {
    answer = Execute(words);
  }
  // The command has already been carried out; only its answer is replaced. The new answer is not
  // silent, so even a reset under unanswered_resets is answered when its words match.
  if (!faults_.answer_command.empty() && !too_many) {
    std::string joined;
    for (std::string_view word : words) joined += (joined.empty() ? "" : " ") + std::string(word);
    if (joined == faults_.answer_command) answer = {faults_.answer_bytes};
  }

  std::vector<Emission> out;
  if (!answer.silent) out = Shape(answer.line);
  // An answer held back comes now, before this command's own.
  if (!held_answer_.empty() && is_command) {
    out.insert(out.begin(), held_answer_.begin(), held_answer_.end());
    held_answer_.clear();
  }
  if (!answer.silent && faults_.late_answers > 0 && held_answer_.empty() && !out.empty()) {
    --faults_.late_answers;
    held_answer_ = std::move(out);
    out.clear();
  }
  // Looks at the mode after the command has run: a successful wake-up counts, while "c 4", which
  // ends the mode, does not. The line is added even when the command itself stayed silent.
  if (faults_.r3_after >= 0 && programming_mode_) {
    if (faults_.r3_after <= 1) {
      faults_.r3_after = -1;
      out.push_back({std::string(kR3Line) + "\r\n", std::chrono::milliseconds(0)});
    } else {
      --faults_.r3_after;
    }
  }
  if (faults_.leave_after >= 0 && programming_mode_) {
    if (faults_.leave_after <= 1) {
      faults_.leave_after = -1;
      programming_mode_ = false;
      // Wherever the programming mode ends, the test loop ends with it, so TestLoopActive cannot
      // stay true outside the mode.
      test_loop_step_ = 0;
      out.push_back({"r6\r\n", std::chrono::milliseconds(0)});
    } else {
      --faults_.leave_after;
    }
  }
  return out;
}

std::vector<Emission> HandsetModel::TakeOutOfCradle() {
  const bool was_programming = programming_mode_;
  programming_mode_ = false;
  test_loop_step_ = 0;
  if (!sequence_.empty() && !cradle_empty_) {
    // The next handset of the sequence goes in, fresh from the factory.
    if (++sequence_at_ < sequence_.size()) {
      state_ = DefaultState(*profile_);
      Changed();
    } else {
      cradle_empty_ = true;
    }
  }
  if (!was_programming) return {};
  return {{"r6\r\n", std::chrono::milliseconds(0)}};
}

// Only the order of serial numbers starts anew; state_, the programming mode and the faults are
// left as they are.
void HandsetModel::SetHandsetSequence(std::vector<std::uint32_t> serial_numbers) {
  sequence_ = std::move(serial_numbers);
  sequence_at_ = 0;
  cradle_empty_ = false;
}

std::uint32_t HandsetModel::SerialNumber() const {
  if (sequence_.empty()) return profile_->serial_number;
  // After the last handset is taken out sequence_at_ equals the size, so the index is held at the
  // last entry.
  return sequence_[std::min(sequence_at_, sequence_.size() - 1)];
}

std::vector<Emission> HandsetModel::StartupReport() {
  programming_mode_ = false;
  test_loop_step_ = 0;
  return {{std::string(kStartupReport) + "\r\n", std::chrono::milliseconds(0)}};
}

std::vector<Emission> HandsetModel::ReportR3() {
  return {{std::string(kR3Line) + "\r\n", std::chrono::milliseconds(0)}};
}

// The second character of the firmware string picks the temperature command: with '4' it is "c 123
// 17", otherwise "c 6C 8". The one that does not fit is answered "r 1".
bool HandsetModel::SensorTemperatureFirmware() const {
  return profile_->firmware.size() >= 2 && profile_->firmware[1] == '4';
}

// Needs at least two words, the second a valid command number, as HandleLine has checked.
// Malformed or surplus arguments give "= ?", while a well-formed request for something this
// handset lacks gives "r 1".
HandsetModel::Answer HandsetModel::Execute(const std::vector<std::string_view>& words) {
  unsigned number = 0;
  ParseHex(words[1], 3, number);
  const bool upper = words[0][0] == 'C';
  const Args args(words.begin() + 2, words.end());
  const auto no_args = [&] { return args.empty(); };

  switch (number) {
    case 0x3:  // wake-up
      if (!no_args()) return Answer::Unknown();
      // The wake-up faults are tried in a fixed order, one for each wake-up. The r2 case returns
      // before programming_mode_ is touched; the two after it still enter the mode.
      if (faults_.r2_wakeups > 0) {
        --faults_.r2_wakeups;
        return {std::string(kR2Answer)};
      }
      if (!programming_mode_ && faults_.startup_report) {
        faults_.startup_report = false;
        programming_mode_ = true;
        return {std::string(kStartupReport)};
      }
      programming_mode_ = true;
      if (faults_.unknown_form_wake) {
        faults_.unknown_form_wake = false;
        return {std::string(kUnknownFormAnswer)};
      }
      return Answer::Ok();
    case 0x4:  // "C 4": identification retry; "c 4": end of the programming mode
      if (!no_args()) return Answer::Unknown();
      // The only command here where letter case matters: "C 4" answers and leaves the mode alone.
      if (!upper) {
        programming_mode_ = false;
        test_loop_step_ = 0;
      }
      return Answer::Ok();
    case 0x9:  // cradle reset: the handset restarts and reports
      if (!no_args()) return Answer::Unknown();
      programming_mode_ = false;
      test_loop_step_ = 0;
      return {std::string(kStartupReport)};
    case 0x34:  // identity
      if (!no_args()) return Answer::Unknown();
      // Both parts are masked to 20 bits so that each fills exactly five digits: code 0x1A and
      // serial 0x2B give "r 0 0001A0002B".
      return Answer::Ok(Hex(profile_->manufacturer_code & 0xFFFFF, 5) +
                        Hex(SerialNumber() & 0xFFFFF, 5));
    case 0x1B:  // firmware
      if (!no_args()) return Answer::Unknown();
      return Answer::Ok(profile_->firmware);
    case 0x123: {  // measurements
      unsigned what = 0;
      if (args.size() != 1 || !ParseHex(args[0], 4, what)) return Answer::Unknown();
      if (what == 0x1) return {BatteryAnswer()};
      if (what == 0x17 && SensorTemperatureFirmware()) return {TemperatureAnswer(false)};
      return Answer::NotSupported();
    }
    case 0x6C: {  // temperature of the other firmware line
      unsigned what = 0;
      if (args.size() != 1 || !ParseHex(args[0], 4, what)) return Answer::Unknown();
      if (what == 0x8 && !SensorTemperatureFirmware()) return {TemperatureAnswer(true)};
      return Answer::NotSupported();
    }
    case 0x254:  // feature pack read
      if (!no_args()) return Answer::Unknown();
      return Answer::Ok(Hex(state_.feature_pack, 4));
    case 0x253: {  // feature pack write
      unsigned pack = 0;
      if (args.size() != 1 || !ParseHex(args[0], 4, pack)) return Answer::Unknown();
      // Writing the value already held leaves the version alone, so a repeated write does not look
      // like something to save. The other write commands follow the same rule.
      if (state_.feature_pack != pack) {
        state_.feature_pack = static_cast<std::uint16_t>(pack);
        Changed();
      }
      return Answer::Ok(Hex(state_.feature_pack, 4));
    }
    case 0x32:  // PARK
      if (!no_args()) return Answer::Unknown();
      return Answer::Ok(state_.park.empty() ? "NONE" : state_.park);
    case 0x128:
      return ExecuteSari(false, args);
    case 0x127:
      return ExecuteSari(true, args);
    case 0x6A:
      return ExecuteNumber(state_.alarm_number, false, args);
    case 0x69:
      return ExecuteNumber(state_.alarm_number, true, args);
    case 0x6F:
      return ExecuteNumber(state_.pc_number, false, args);
    case 0x6E:
      return ExecuteNumber(state_.pc_number, true, args);
    case 0x7A:
      return ExecuteBusyNumber(false, args);
    case 0x79:
      return ExecuteBusyNumber(true, args);
    case 0x67:
      return ExecuteRegister(false, args);
    case 0x66:
      return ExecuteRegister(true, args);
    case 0x102: {  // factory access code read
      unsigned reg = 0;
      if (args.size() != 1 || !ParseHex(args[0], 4, reg)) return Answer::Unknown();
      if (reg != 0x34) return Answer::NotSupported();
      return Answer::Ok(Hex(state_.factory_access_code.word1, 4) + " " +
                        Hex(state_.factory_access_code.word2, 4));
    }
    case 0x101: {  // factory access code write
      unsigned reg = 0, w1 = 0, w2 = 0;
      if (args.size() != 3 || !ParseHex(args[0], 4, reg) || !ParseHex(args[1], 4, w1) ||
          !ParseHex(args[2], 4, w2)) {
        return Answer::Unknown();
      }
      if (reg != 0x34) return Answer::NotSupported();
      const RegisterWords words{static_cast<std::uint16_t>(w1), static_cast<std::uint16_t>(w2)};
      if (!(state_.factory_access_code == words)) {
        state_.factory_access_code = words;
        Changed();
      }
      return Answer::Ok(Hex(words.word1, 4) + " " + Hex(words.word2, 4));
    }
    case 0x126:
      return Execute126(args);
    default:
      return Answer::Unknown();
  }
}

HandsetModel::Answer HandsetModel::ExecuteRegister(bool write, const Args& args) {
  unsigned reg = 0;
  if (args.size() != (write ? 3u : 1u) || !ParseHex(args[0], 4, reg)) return Answer::Unknown();
  unsigned w1 = 0, w2 = 0;
  if (write && (!ParseHex(args[1], 4, w1) || !ParseHex(args[2], 4, w2))) return Answer::Unknown();
  // The range is checked before the cast, because 0x166 cut to eight bits would hit register 0x66.
  // A register missing from the map is refused, never created.
  const auto it = reg <= 0xFF ? state_.registers.find(static_cast<std::uint8_t>(reg))
                              : state_.registers.end();
  if (it == state_.registers.end()) return Answer::NotSupported();
  if (write) {
    const RegisterWords words{static_cast<std::uint16_t>(w1), static_cast<std::uint16_t>(w2)};
    // Comes after the lookup, so a register the handset does not have is still answered "r 1".
    if (faults_.ignored_register == static_cast<int>(reg)) {
      return Answer::Ok(Hex(words.word1, 4) + " " + Hex(words.word2, 4));
    }
    if (!(it->second == words)) {
      it->second = words;
      Changed();
    }
  }
  return Answer::Ok(Hex(it->second.word1, 4) + " " + Hex(it->second.word2, 4));
}

// `number` refers to a member of state_, so the assignment changes the handset itself. A write is
// answered like a read, with the number now stored.
HandsetModel::Answer HandsetModel::ExecuteNumber(NibbleString& number, bool write,
                                                 const Args& args) {
  if (write) {
    NibbleString fresh;
    if (!ParseNumberGroups(args, fresh)) return Answer::Unknown();
    if (fresh != number) {
      number = fresh;
      Changed();
    }
  } else if (!args.empty()) {
    return Answer::Unknown();
  }
  return Answer::Ok(GroupNibbles(number));
}

HandsetModel::Answer HandsetModel::ExecuteBusyNumber(bool write, const Args& args) {
  unsigned index = 0;
  if (write) {
    NibbleString fresh;
    if (!ParseNumberGroups(args, fresh)) return Answer::Unknown();
    // A write has no separate index: the first nibble of the number names the entry, so "2123
    // 4567" goes to entry 2. The groups were checked as hex above, so this parse succeeds.
    ParseHex(std::string_view(fresh.data(), 1), 1, index);
    if (index >= state_.busy_numbers.size()) return Answer::NotSupported();
    if (fresh != state_.busy_numbers[index]) {
      state_.busy_numbers[index] = fresh;
      Changed();
    }
  } else {
    if (args.size() != 1 || !ParseHex(args[0], 1, index)) return Answer::Unknown();
    if (index >= state_.busy_numbers.size()) return Answer::NotSupported();
  }
  NibbleString shown = state_.busy_numbers[index];
  shown[0] = static_cast<char>('0' + index);  // the first nibble is always the index
  return Answer::Ok(GroupNibbles(shown));
}

// Answers with the value in hex without leading zeros and a semicolon, or with the semicolon alone
// when none is set. A write with "1" removes the value but must still carry two valid words.
HandsetModel::Answer HandsetModel::ExecuteSari(bool write, const Args& args) {
  if (write) {
    unsigned hi = 0, lo = 0;
    if (args.size() != 3 || (args[0] != "0" && args[0] != "1") || !ParseHex(args[1], 4, hi) ||
        !ParseHex(args[2], 4, lo)) {
      return Answer::Unknown();
    }
    const bool off = args[0] == "1";
    // The top bit is dropped: the words 8123 4567 are stored as 0x01234567 and answered as "r 0
    // 1234567;".
    const std::uint32_t value = ((static_cast<std::uint32_t>(hi) << 16) | lo) & 0x7FFFFFFFu;
    // Removing counts as a change only if a value was set; storing does if none was set or it
    // differs.
    if (off ? state_.has_sari : (!state_.has_sari || state_.sari != value)) {
      state_.has_sari = !off;
      state_.sari = off ? 0 : value;
      Changed();
    }
  } else if (!args.empty()) {
    return Answer::Unknown();
  }
  return Answer::Ok((state_.has_sari ? Hex(state_.sari, 1) : std::string()) + ";");
}

HandsetModel::Answer HandsetModel::Execute126(const Args& args) {
  unsigned a = 0, b = 0, c = 0;
  if (args.size() != 3 || !ParseHex(args[0], 1, a) || !ParseHex(args[1], 1, b) ||
      !ParseHex(args[2], 1, c)) {
    return Answer::Unknown();
  }
  struct Action {
    unsigned a, b, c;
    int kind;  // 0 restart, 1..3 reset scope + 1, 10.. test-loop step
  };
  static constexpr Action kActions[] = {
      {0x1, 0, 0, 0},               // handset reset
      {0xD, 0, 0, 1 + static_cast<int>(ResetScope::kSettings)},
      {0xD, 1, 0, 1 + static_cast<int>(ResetScope::kParameters)},
      {0xD, 2, 0, 1 + static_cast<int>(ResetScope::kComplete)},
      {0x2, 1, 1, 11},              // test loop: connect microphone and speaker
      {0x2, 0, 0, 12},              // test loop: second step
      {0x4, 1, 0, 13},              // test loop: active
  };
  // All three arguments must match a row; other combinations end in "= ?".
  for (const Action& act : kActions) {
    if (act.a != a || act.b != b || act.c != c) continue;
    if (act.kind == 0) {
      test_loop_step_ = 0;
      if (faults_.unanswered_resets != 0) {
        if (faults_.unanswered_resets > 0) --faults_.unanswered_resets;
        return Answer::Silent();
      }
    } else if (act.kind < 10) {
      ResetState(state_, *profile_, static_cast<ResetScope>(act.kind - 1));
      Changed();
    } else {
      // The step follows from the command alone: kind 13 gives step 3, the one TestLoopActive
      // looks for, whatever the step was before.
      test_loop_step_ = act.kind - 10;
    }
    return Answer::Ok();
  }
  return Answer::Unknown();
}

std::string HandsetModel::BatteryAnswer() const {
  // Millivolts at positions 25 to 28, a raw converter reading before them.
  const int mv = std::clamp(state_.battery_mv, 0, 9999);
  // Scales 0 to 5000 mV onto 0 to 4095, rounding down: 3700 mV gives 3030, shown as ADC=0BD6. Even
  // 9999 mV gives 8189, which still fits four hex digits.
  const unsigned adc = static_cast<unsigned>(mv) * 4095u / 5000u;
  char buf[64];
  std::snprintf(buf, sizeof buf, "r 0 0001 ADC=%04X U_BAT= %04d mV", adc, mv);
  return buf;
}

std::string HandsetModel::TemperatureAnswer(bool celsius_offset_form) const {
  const int t = std::clamp(state_.temperature_c, -40, 85);
  char buf[32];
  if (celsius_offset_form) {
    // Signed byte b with t = (b + 46) / 2.
    const int b = std::clamp(2 * t - 46, -128, 127);
    // The mask turns a negative value into its two's complement byte: -40 degrees gives -126, sent
    // as 82, and 25 degrees gives 4, sent as 04.
    std::snprintf(buf, sizeof buf, "r 0 08:%02X", static_cast<unsigned>(b) & 0xFFu);
  } else {
    // Sensor reading r with t = (2960 - r) / 8 - 273.
    const int r = std::clamp(2960 - 8 * (t + 273), 0, 0xFFF);
    // A higher temperature gives a lower reading: 25 degrees is 2960 - 8 * 298 = 576, sent as 240.
    std::snprintf(buf, sizeof buf, "r 0 %03X", static_cast<unsigned>(r));
  }
  return buf;
}

std::string HandsetModel::Garbage(std::size_t length, bool printable) {
  std::string out;
  length = std::min(length, kMaxInjectedBytes);
  out.reserve(length);
  while (out.size() < length) {
    // The state wraps at 32 bits and is shared with LineGarbage, so the same seed repeats a
    // sequence only if the same calls follow. Seed 1 gives C6 as the first byte.
    faults_.seed = faults_.seed * 1103515245u + 12345u;
    unsigned char c = static_cast<unsigned char>(faults_.seed >> 16);
    // Folds the byte into 0x20 to 0x7E: C6 is 198, 198 % 95 is 8, and 0x20 + 8 is "(".
    if (printable) c = static_cast<unsigned char>(0x20 + c % 0x5F);
    // A skipped line end is made up for by another round, so the result still has the full length.
    if (c == '\r' || c == '\n') continue;
    out.push_back(static_cast<char>(c));
  }
  return out;
}

// What a UART makes of bytes sent at other settings: mostly bytes with the
// top bit set (stray start and stop bits), never a line end or a character
// of an answer.
std::string HandsetModel::LineGarbage(std::size_t length) {
  std::string out;
  length = std::min(length, kMaxInjectedBytes);
  out.reserve(length);
  while (out.size() < length) {
    faults_.seed = faults_.seed * 1103515245u + 12345u;
    out.push_back(static_cast<char>(0x80u | ((faults_.seed >> 16) & 0x7Fu)));
  }
  return out;
}

// Output order is garbage, over-long text, the answer, its copy, then the stray line. The injected
// text has no line end, so a client reads it as the start of the answer's line.
std::vector<Emission> HandsetModel::Shape(const std::string& answer_line) {
  std::vector<Emission> out;
  if (faults_.garbage_answers > 0) {
    --faults_.garbage_answers;
    out.push_back({Garbage(faults_.garbage_length, false), std::chrono::milliseconds(0)});
  }
  if (faults_.overlong_answers > 0) {
    --faults_.overlong_answers;
    out.push_back({Garbage(faults_.overlong_length, true), std::chrono::milliseconds(0)});
  }
  const std::string full = answer_line + "\r\n";
  // A size of 0 becomes the whole length, which also keeps the loop moving. With size 2, "r 0" and
  // its CR LF go out as three pieces, the last holding just the LF.
  const std::size_t piece = faults_.fragment_size == 0 ? full.size() : faults_.fragment_size;
  for (std::size_t pos = 0; pos < full.size(); pos += piece) {
    out.push_back({full.substr(pos, piece), pos == 0 ? std::chrono::milliseconds(0) : faults_.fragment_pause});
  }
  // The delay belongs to whatever goes out first, so injected garbage is delayed, not the answer
  // behind it. There is always a first piece, because the line end alone makes `full` non-empty.
  out.front().pause_before = faults_.answer_delay;
  if (faults_.duplicated_answers > 0) {
    --faults_.duplicated_answers;
    // The copy goes out whole, even when the answer itself was split.
    out.push_back({full, std::chrono::milliseconds(0)});
  }
  if (faults_.stray_lines > 0) {
    --faults_.stray_lines;
    out.push_back({"r 0 0048 0072\r\n", std::chrono::milliseconds(0)});
  }
  return out;
}

}  // namespace kavo::sim
