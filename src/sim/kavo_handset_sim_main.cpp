// kavo-handset-sim: one simulated handset on a pseudo-terminal. Prints the
// port path as the first line of its output, then serves until SIGINT or
// SIGTERM. SIGUSR1 takes the handset out of the cradle ("r6"); SIGUSR2 makes
// it send its start-up report; SIGRTMIN makes it send "r3".

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "sim/handset_server.h"

namespace {

using kavo::sim::HandsetFaults;
using kavo::sim::HandsetModel;
using kavo::sim::HandsetProfile;
using kavo::sim::HandsetServer;
using kavo::sim::HandsetState;

// What the command line asks for.
struct SimSettings {
  // Empty until an option names a profile; main then takes the state file's profile, or else the
  // default one.
  std::string profile_name;
  std::string state_file;
  // -1 means not given, which cannot clash with the accepted range 0..9999.
  long battery = -1;
  // -1 is a real temperature here, so LONG_MIN marks "not given" instead.
  long temperature = LONG_MIN;
  long byte_time_us = -1;  // -1: one byte time of the handset's line
  long line_baud = 0;      // 0: the profile's
  // Separate from the text, so that main replaces the profile's firmware only when an option has
  // set one.
  bool have_firmware = false;
  std::string firmware;
  bool trace = false;
  HandsetFaults faults;
  std::vector<std::uint32_t> serial_numbers;
  bool finished = false;  // --help or --list-profiles: printed, nothing to serve
};

// 1 to 64 bytes written as pairs of hex digits, none of them CR or LF.
bool HexBytes(const std::string& hex, std::string& bytes) {
  // 128 digits are 64 bytes; an odd count would leave half a byte.
  if (hex.empty() || hex.size() % 2 != 0 || hex.size() > 128) return false;
  bytes.clear();
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    // isxdigit is undefined for negative values, hence the casts. Checking both digits here also
    // means that stoi below cannot throw.
    if (!std::isxdigit(static_cast<unsigned char>(hex[i])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
      return false;
    }
    const char byte = static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    // CR and LF are refused in any position. The bytes before them are already in the output, so
    // callers use it only after success.
    if (byte == '\r' || byte == '\n') return false;
    bytes += byte;
  }
  return true;
}

// How an option takes its value.
enum class ArgumentKind {
  None,           // a switch
  Word,           // the next word, any text; without it the option is incomplete
  Number,         // the next word, a whole number in [low, high]
  OptionalCount,  // the next word if it is a count, then in [low, high]; else -1 ("every")
};

// What ParseOptions hands to an option's set function. The text points into argv and so stays
// valid for the whole run.
struct OptionValue {
  const char* text;  // the word (Word), or nullptr
  long number;       // Number, OptionalCount
};

// One option: how it is written, its help and what it sets.
struct SimOption {
  // Stands on the first option of a group only; the options after it in the table appear under the
  // same heading.
  const char* heading;    // a heading --help prints before it, or nullptr
  const char* name;
  const char* alias;      // a short form, or nullptr
  ArgumentKind argument;
  const char* value_name;  // the value as --help writes it ("MV"); nullptr for a switch
  // Checked by ParseOptions before set is called, so set can narrow the number to its field's
  // type.
  long low, high;         // Number, OptionalCount: the range
  const char* help;       // lines separated by '\n'
  // When set refuses a value and this is nullptr, the user gets the general "unknown or incomplete
  // option" message.
  const char* error;      // the message when the value is refused; nullptr: never refused
  // A plain function pointer, so the lambdas in the table cannot capture anything; they reach the
  // settings through the argument. Returning false refuses the value and ends the program.
  bool (*set)(SimSettings& settings, const OptionValue& value);
};

// Declared early because the table's functions call both, while PrintHelp itself reads the table.
void PrintHelp();
void ListProfiles();

// Tells whether a word can be a count at all: digits only, no sign, not empty, not nullptr. It
// sets no limit on the size, so the callers check the range.
bool IsCount(const char* text) {
  if (text == nullptr || *text == '\0') return false;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
  }
  return true;
}

// "12,345,6789": decimal serial numbers of 20 bits.
bool ParseSerialList(const std::string& text, std::vector<std::uint32_t>& out) {
  out.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // An empty item, as in "12,,5" or after a trailing comma, refuses the whole list. Seven digits
    // are enough for 1048575 and cannot overflow strtoul.
    if (item.empty() || item.size() > 7 || !IsCount(item.c_str())) return false;
    const unsigned long v = std::strtoul(item.c_str(), nullptr, 10);
    // 0xFFFFF is 1048575, the largest number of 20 bits.
    if (v > 0xFFFFFul) return false;
    out.push_back(static_cast<std::uint32_t>(v));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Accepts nullptr, which fails like an empty word, so a number missing at the end of the command
// line needs no check of its own.
bool ParseLong(const char* text, long lo, long hi, long& out) {
  if (text == nullptr || *text == '\0') return false;
  // strtol reports overflow only through errno and never clears it, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  // strtol stops at the first character it cannot use. For "12x" end points at the 'x', so
  // trailing text refuses the word.
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

using A = ArgumentKind;
using S = SimSettings&;
using V = const OptionValue&;

// The one list of options: FindOption searches it, ParseOptions follows its argument kinds and
// ranges, and PrintHelp prints it in this order. A new option needs only a row here and, as a
// rule, a field in SimSettings. The set functions run in command-line order, so a repeated option
// takes its last value, and of --firmware and --firmware-hex the later one counts.
const SimOption kOptions[] = {
    {nullptr, "--print-port", nullptr, A::None, nullptr, 0, 0,
     "print the port path as the first line (default)", nullptr,
     // The port is always printed first; the option is accepted for scripts.
     [](S, V) { return true; }},
    {nullptr, "--profile", nullptr, A::Word, "NAME", 0, 0,
     "handset profile (default vyx); see --list-profiles", nullptr,
     [](S s, V v) { s.profile_name = v.text; return true; }},
    {nullptr, "--list-profiles", nullptr, A::None, nullptr, 0, 0, "list the profiles and exit", nullptr,
     [](S s, V) { ListProfiles(); s.finished = true; return true; }},
    {nullptr, "--battery", nullptr, A::Number, "MV", 0, 9999,
     "battery voltage in millivolts (0..9999)", "--battery needs millivolts 0..9999",
     [](S s, V v) { s.battery = v.number; return true; }},
    {nullptr, "--temperature", nullptr, A::Number, "C", -40, 85,
     "temperature in degrees Celsius (-40..85)", "--temperature needs -40..85",
     [](S s, V v) { s.temperature = v.number; return true; }},
    {nullptr, "--state-file", nullptr, A::Word, "PATH", 0, 0,
     "keep the settings in PATH: loaded at start (created\n"
     "when missing), rewritten after every change",
     nullptr, [](S s, V v) { s.state_file = v.text; return true; }},
    {nullptr, "--byte-time-us", nullptr, A::Number, "US", 0, 1000000,
     "microseconds per sent byte (default: one byte time of\n"
     "the handset's line, 521 at 19200 baud; 0 = as fast\n"
     "as possible)",
     "--byte-time-us needs 0..1000000", [](S s, V v) { s.byte_time_us = v.number; return true; }},
    {nullptr, "--line-baud", nullptr, A::Number, "BAUD", 1, 4000000,
     "speed of the handset's line (default 19200; 8N1 always);\n"
     "a client set to other settings is not understood",
     "--line-baud needs a standard speed (300..230400, e.g. 9600 or 19200)",
     [](S s, V v) {
       // The row's range is only a coarse limit; SpeedCode decides whether the terminal interface
       // knows the speed. The code itself is not needed here, only the yes or no.
       speed_t code = 0;
       if (!kavo::sim::SpeedCode(static_cast<unsigned>(v.number), code)) return false;
       s.line_baud = v.number;
       return true;
     }},
    {nullptr, "--firmware", nullptr, A::Word, "TEXT", 0, 0,
     "firmware text (answer of \"c 1b\") instead of the profile's",
     "--firmware needs 1 to 64 printable ASCII characters",
     [](S s, V v) {
       s.firmware = v.text;
       // Bytes above 0x7E fail whether char is signed or not: as negative values they miss the
       // lower bound, as positive ones the upper.
       const bool printable = std::all_of(s.firmware.begin(), s.firmware.end(),
                                          [](char c) { return c >= 0x20 && c < 0x7F; });
       // all_of is true for empty text, so that case is tested separately.
       if (s.firmware.empty() || s.firmware.size() > 64 || !printable) return false;
       s.have_firmware = true;
       return true;
     }},
    {nullptr, "--firmware-hex", nullptr, A::Word, "HEX", 0, 0,
     "firmware text as hex byte values (\"56360701\"):\n"
     "control characters and bytes that are no UTF-8 allowed",
     "--firmware-hex needs 1 to 64 bytes as pairs of hex digits, no CR (0d) or LF (0a)",
     [](S s, V v) {
       // Decoded into a local string first, so a refused value does not disturb the firmware set
       // before.
       std::string bytes;
       if (!HexBytes(v.text, bytes)) return false;
       s.firmware = bytes;
       s.have_firmware = true;
       return true;
     }},
    {nullptr, "--answer-hex", nullptr, A::Word, "CMD=HEX", 0, 0,
     "answer the command CMD (\"c 6d\") with the bytes HEX:\n"
     "control characters and bytes that are no UTF-8 allowed",
     "--answer-hex needs a command, \"=\" and 1 to 64 bytes as hex digits, no CR or LF",
     [](S s, V v) {
       const std::string text = v.text;
       // The last "=" separates the two parts, because hex digits never contain one but the
       // command might. "c 6d=3130" answers "c 6d" with the two bytes 0x31 0x30, the text "10".
       const std::size_t equals = text.rfind('=');
       if (equals == std::string::npos || equals == 0) return false;
       std::string bytes;
       if (!HexBytes(text.substr(equals + 1), bytes)) return false;
       s.faults.answer_command = text.substr(0, equals);
       s.faults.answer_bytes = bytes;
       return true;
     }},
    {nullptr, "--trace", nullptr, A::None, nullptr, 0, 0,
     "show every received line and every answer on stderr", nullptr,
     [](S s, V) { s.trace = true; return true; }},
    {nullptr, "--serial-numbers", nullptr, A::Word, "LIST", 0, 0,
     "handsets put into the cradle in turn, by serial number\n"
     "(decimal, comma-separated, each 0..1048575): SIGUSR1\n"
     "takes the one in the cradle out (\"r6\") and puts the\n"
     "next one in, in the profile's factory state; after the\n"
     "last one the cradle stays empty",
     "--serial-numbers needs decimal numbers 0..1048575, separated by commas",
     [](S s, V v) { return ParseSerialList(v.text, s.serial_numbers); }},
    {"Faults:", "--unknown", nullptr, A::Number, "N", 0, INT_MAX,
     "answer \"= ?\" to the next N commands", "--unknown needs a count",
     [](S s, V v) { s.faults.unknown_answers = static_cast<int>(v.number); return true; }},
    {nullptr, "--never-wake", nullptr, A::None, nullptr, 0, 0, "never answer anything", nullptr,
     [](S s, V) { s.faults.never_wake = true; return true; }},
    {nullptr, "--silent-after", nullptr, A::Number, "N", 0, INT_MAX,
     "answer N commands, then nothing", "--silent-after needs a count",
     [](S s, V v) { s.faults.silent_after = static_cast<int>(v.number); return true; }},
    {nullptr, "--startup-report", nullptr, A::None, nullptr, 0, 0,
     "answer the first wake-up with the start-up report", nullptr,
     [](S s, V) { s.faults.startup_report = true; return true; }},
    {nullptr, "--leave-after", nullptr, A::Number, "N", 1, INT_MAX,
     "send \"r6\" (leave programming) after N commands", "--leave-after needs a count of at least 1",
     [](S s, V v) { s.faults.leave_after = static_cast<int>(v.number); return true; }},
    {nullptr, "--fragment-size", nullptr, A::Number, "N", 0, 4096,
     "send answers in pieces of N bytes", "--fragment-size needs 0..4096",
     [](S s, V v) { s.faults.fragment_size = static_cast<std::size_t>(v.number); return true; }},
    {nullptr, "--fragment-pause", nullptr, A::Number, "MS", 0, 60000,
     "pause between pieces (default 0)", "--fragment-pause needs 0..60000 ms",
     [](S s, V v) { s.faults.fragment_pause = std::chrono::milliseconds(v.number); return true; }},
    {nullptr, "--answer-delay", nullptr, A::Number, "MS", 0, 60000,
     "wait MS before every answer", "--answer-delay needs 0..60000 ms",
     [](S s, V v) { s.faults.answer_delay = std::chrono::milliseconds(v.number); return true; }},
    {nullptr, "--garbage", nullptr, A::Number, "N", 0, INT_MAX,
     "binary garbage before the next N answers", "--garbage needs a count",
     [](S s, V v) { s.faults.garbage_answers = static_cast<int>(v.number); return true; }},
    {nullptr, "--garbage-length", nullptr, A::Number, "L", 1, 4096,
     "bytes of garbage each time (default 16)", "--garbage-length needs 1..4096",
     [](S s, V v) { s.faults.garbage_length = static_cast<std::size_t>(v.number); return true; }},
    {nullptr, "--overlong", nullptr, A::Number, "N", 0, INT_MAX,
     "an over-long line without line end before the next N answers", "--overlong needs a count",
     [](S s, V v) { s.faults.overlong_answers = static_cast<int>(v.number); return true; }},
    {nullptr, "--overlong-length", nullptr, A::Number, "L", 1, 4096,
     "length of that line (default 300)", "--overlong-length needs 1..4096",
     [](S s, V v) { s.faults.overlong_length = static_cast<std::size_t>(v.number); return true; }},
    {nullptr, "--duplicate", nullptr, A::Number, "N", 0, INT_MAX,
     "send each of the next N answers twice", "--duplicate needs a count",
     [](S s, V v) { s.faults.duplicated_answers = static_cast<int>(v.number); return true; }},
    {nullptr, "--stray-lines", nullptr, A::Number, "N", 0, INT_MAX,
     "a line of register-answer form after each of the next N answers",
     "--stray-lines needs a count",
     [](S s, V v) { s.faults.stray_lines = static_cast<int>(v.number); return true; }},
    {nullptr, "--late", nullptr, A::Number, "N", 0, INT_MAX,
     "hold each of the next N answers back until the next command", "--late needs a count",
     [](S s, V v) { s.faults.late_answers = static_cast<int>(v.number); return true; }},
    {nullptr, "--seed", nullptr, A::Number, "S", 0, UINT32_MAX,
     "seed of the garbage generator (default 1)", "--seed needs 0..4294967295",
     [](S s, V v) { s.faults.seed = static_cast<std::uint32_t>(v.number); return true; }},
    {nullptr, "--mismatch-garbage", nullptr, A::None, nullptr, 0, 0,
     "a client on other line settings gets garbage instead\n"
     "of silence",
     nullptr, [](S s, V) { s.faults.mismatch_garbage = true; return true; }},
    {nullptr, "--unknown-after-wake", nullptr, A::OptionalCount, "N", 1, INT_MAX,
     "once awake, answer \"= ?\" to the next N commands\n"
     "(without N: to every command)",
     "--unknown-after-wake takes a count of at least 1",
     [](S s, V v) { s.faults.unknown_after_wake = static_cast<int>(v.number); return true; }},
    {nullptr, "--r2-wakeups", nullptr, A::Number, "N", 0, INT_MAX,
     "answer \"r2\" to the next N wake-ups (\"C 3\" or \"c 3\")", "--r2-wakeups needs a count",
     [](S s, V v) { s.faults.r2_wakeups = static_cast<int>(v.number); return true; }},
    {nullptr, "--unknown-form-wake", nullptr, A::None, nullptr, 0, 0,
     "answer the first wake-up with \"= ?; \" (awake all the same)", nullptr,
     [](S s, V) { s.faults.unknown_form_wake = true; return true; }},
    {nullptr, "--reset-unanswered", nullptr, A::OptionalCount, "N", 1, INT_MAX,
     "carry out the next N handset resets (\"c 126 1 0 0\")\n"
     "without answering (without N: every one)",
     "--reset-unanswered takes a count of at least 1",
     [](S s, V v) { s.faults.unanswered_resets = static_cast<int>(v.number); return true; }},
    {nullptr, "--r3-after", nullptr, A::Number, "N", 1, INT_MAX, "send \"r3\" after N commands",
     "--r3-after needs a count of at least 1",
     [](S s, V v) { s.faults.r3_after = static_cast<int>(v.number); return true; }},
    {nullptr, "--ignore-write", nullptr, A::Word, "REG", 0, 0,
     "answer writes of parameter register REG (hex, e.g. 2B)\n"
     "as done but keep the old value",
     "--ignore-write needs a register number 0..FF in hex",
     [](S s, V v) {
       char* end = nullptr;
       // "2B" gives register 43. No errno check is needed: on overflow strtol returns LONG_MAX or
       // LONG_MIN, and both fall outside 0..0xFF.
       const long reg = std::strtol(v.text, &end, 16);
       if (*v.text == '\0' || *end != '\0' || reg < 0 || reg > 0xFF) return false;
       s.faults.ignored_register = static_cast<int>(reg);
       return true;
     }},
    {nullptr, "--help", "-h", A::None, nullptr, 0, 0, "this text", nullptr,
     [](S s, V) { PrintHelp(); s.finished = true; return true; }},
};

// Builds the text from the option table, so the help follows any row added or changed there.
void PrintHelp() {
  std::string text =
      "Usage: kavo-handset-sim [options]\n"
      "Serves one simulated Kavelin handset on a pseudo-terminal. The first line\n"
      "printed is the port to open (e.g. /dev/pts/5); the handset is served until\n"
      "SIGINT or SIGTERM. SIGUSR1 takes it out of the cradle (it sends \"r6\"),\n"
      "SIGUSR2 makes it send its start-up report, SIGRTMIN makes it send \"r3\".\n"
      "\n";
  // The texts in a column beside the options, at least two spaces away.
  constexpr std::size_t kColumn = 26;
  // Put in front of the second and later lines of a help text, so they line up under the first.
  const std::string indent(kColumn, ' ');
  for (const SimOption& option : kOptions) {
    if (option.heading != nullptr) text += std::string(option.heading) + "\n";
    std::string line = std::string("  ") + option.name;
    // The square brackets show that the count may be left out.
    if (option.argument == A::OptionalCount) {
      line += std::string(" [") + option.value_name + "]";
    } else if (option.argument != A::None) {
      line += std::string(" ") + option.value_name;
    }
    // "  --battery MV" has 14 characters and gets 12 spaces to reach column 26. "
    // --unknown-after-wake [N]" already has 26, so it gets the minimum of two and its first help
    // line starts further right.
    line += std::string(line.size() + 2 <= kColumn ? kColumn - line.size() : 2, ' ');
    for (const char* c = option.help; *c != '\0'; ++c) line += *c == '\n' ? "\n" + indent : std::string(1, *c);
    text += line + "\n";
  }
  std::fputs(text.c_str(), stdout);
}

void ListProfiles() {
  for (const HandsetProfile& p : kavo::sim::Profiles()) {
    // Names are padded to 13 characters; a longer one is printed whole and pushes its description
    // to the right.
    std::printf("%-13s %s\n", p.name.c_str(), p.description.c_str());
  }
}

// Compares whole words only, so "--battery=3700" is not found; a value has to be a separate word.
// The pointer returned leads into the static table and stays valid.
const SimOption* FindOption(const std::string& word) {
  for (const SimOption& option : kOptions) {
    if (word == option.name || (option.alias != nullptr && word == option.alias)) return &option;
  }
  return nullptr;
}

// Returns the exit status 2, so that main and ParseOptions can report an error and leave in one
// statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "kavo-handset-sim: %s\n", message.c_str());
  return 2;
}

// Reads the options in order; the first wrong one ends the program. -1: go on and
// serve; otherwise the exit status.
int ParseOptions(int argc, char** argv, SimSettings& settings) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // A look ahead only; the word counts as used once takes_word is set.
    const char* word = i + 1 < argc ? argv[i + 1] : nullptr;
    const SimOption* option = FindOption(arg);
    const std::string incomplete = "unknown or incomplete option \"" + arg + "\" (see --help)";
    // Only a missing Word is caught here. A missing Number reaches ParseLong as nullptr, which
    // refuses it with the option's own, more helpful message.
    if (option == nullptr || (option->argument == A::Word && word == nullptr)) return Fail(incomplete);
    OptionValue value{nullptr, 0};
    bool ok = true;
    bool takes_word = false;
    switch (option->argument) {
      case A::None: break;
      case A::Word:
        value.text = word;
        takes_word = true;
        break;
      case A::Number:
        ok = ParseLong(word, option->low, option->high, value.number);
        takes_word = true;
        break;
      case A::OptionalCount:
        // Stays -1 when no count follows, which the faults take as "every".
        value.number = -1;
        // In "--reset-unanswered --trace" the next word is no count, so it is left to be read as
        // an option. In "--reset-unanswered 0" it is a count, but below the range, so it is
        // refused rather than skipped.
        if (IsCount(word)) {
          ok = ParseLong(word, option->low, option->high, value.number);
          takes_word = true;
        }
        break;
    }
    // The order matters: set must not run when ParseLong has refused the number.
    if (!ok || !option->set(settings, value)) {
      return Fail(option->error != nullptr ? option->error : incomplete);
    }
    // Steps over the value, so that the loop does not read it as an option.
    if (takes_word) ++i;
    // --help and --list-profiles end the run at once; options after them are not even checked,
    // while a wrong one before them has already failed.
    if (settings.finished) return 0;
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  SimSettings settings;
  // Status 0 after --help and 2 after an error both end here; only -1 goes on.
  if (const int status = ParseOptions(argc, argv, settings); status >= 0) return status;

  // The state file decides the profile unless one is named; a file of another
  // profile is refused rather than overwritten.
  std::string state_text;
  bool have_state_file = false;
  if (!settings.state_file.empty()) {
    struct stat st {};
    // A file that is not there yet is no error: the defaults apply and the save below creates it.
    if (::stat(settings.state_file.c_str(), &st) == 0) {
      if (!kavo::sim::ReadTextFile(settings.state_file, state_text)) {
        return Fail("cannot read state file " + settings.state_file + ": " + std::strerror(errno));
      }
      have_state_file = true;
      const std::string file_profile = kavo::sim::ProfileOfStateFile(state_text);
      // A profile named on the command line takes precedence here. If the file names a different
      // one, ParseStateFile refuses it further down, before anything is written.
      if (settings.profile_name.empty()) settings.profile_name = file_profile;
    }
  }
  // Reached with an empty name when there is no state file, or when the file has no "profile"
  // line.
  if (settings.profile_name.empty()) settings.profile_name = kavo::sim::DefaultProfile().name;
  const HandsetProfile* found = kavo::sim::FindProfile(settings.profile_name);
  if (found == nullptr) return Fail("no profile \"" + settings.profile_name + "\" (see --list-profiles)");
  // The handset served: the profile with what the options change. It lives
  // as long as the server below.
  HandsetProfile served = *found;
  if (settings.have_firmware) served.firmware = settings.firmware;
  if (settings.line_baud != 0) served.line.baud = static_cast<unsigned>(settings.line_baud);
  const HandsetProfile* profile = &served;
  // Must follow the baud change above, since the time depends on the line. A byte of 10 bits at
  // 19200 baud lasts about 520833 ns, and (520833 + 500) / 1000 rounds that to 521. A given 0 is
  // kept, as only negative values are replaced.
  if (settings.byte_time_us < 0) settings.byte_time_us = (kavo::sim::ByteTimeNanoseconds(served.line) + 500) / 1000;

  // The state is built in layers: the profile's defaults, then the state file, then the options,
  // each overriding the one before.
  HandsetState state = kavo::sim::DefaultState(*profile);
  if (have_state_file) {
    std::string error;
    if (!kavo::sim::ParseStateFile(state_text, *profile, state, error)) {
      return Fail("state file " + settings.state_file + ", " + error);
    }
  }
  // Applied before the save below, so values given as options also end up in the state file.
  if (settings.battery >= 0) state.battery_mv = static_cast<int>(settings.battery);
  if (settings.temperature != LONG_MIN) state.temperature_c = static_cast<int>(settings.temperature);
  // Saved before the port exists, so a path that cannot be written stops the program here and not
  // at the first change. The file is written anew from the state, so comments a user added to it
  // are lost.
  if (!settings.state_file.empty()) {
    std::string error;
    if (!kavo::sim::WriteFileAtomically(settings.state_file, kavo::sim::FormatStateFile(state), error)) {
      return Fail(error);
    }
  }

  HandsetModel model(*profile, state);
  // Faults and serial numbers have to be set now, because the model is moved into the server
  // below.
  model.Faults() = settings.faults;
  model.SetHandsetSequence(settings.serial_numbers);

  HandsetServer::Options options;
  options.byte_time = std::chrono::microseconds(settings.byte_time_us);
  options.state_file = settings.state_file;
  options.on_error = [](const std::string& message) {
    std::fprintf(stderr, "kavo-handset-sim: %s\n", message.c_str());
  };

  // Without --trace the callback stays unset.
  if (settings.trace) {
    // The steady clock keeps the times in the trace from jumping when the system time is changed.
    // The callback holds its own copy of the start.
    const auto start = std::chrono::steady_clock::now();
    options.on_trace = [start](const std::string& line) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      std::fprintf(stderr, "%8lld %s\n", static_cast<long long>(ms.count()), line.c_str());
    };
  }

  // Signals are taken by sigwait below; the server thread must not get them.
  sigset_t signals;
  sigemptyset(&signals);
  // A signal handled in the loop at the end must be listed here: sigwait takes only signals of
  // this set, and an unblocked one would have its default effect.
  for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP, SIGRTMIN}) sigaddset(&signals, s);
  // A thread inherits the signal mask of the thread that creates it, so this has to come before
  // server.Start.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  HandsetServer server(std::move(model), options);
  std::string error;
  if (!server.Start(error)) return Fail("cannot create the pseudo-terminal: " + error);

  // Printed only when the port exists and the signals are blocked, so a script that has read this
  // line can open the port and send signals right away.
  std::printf("%s\n", server.PortPath().c_str());
  // Output to a pipe is buffered in full; without the flush a script waiting for the port would
  // see nothing while the program serves.
  std::fflush(stdout);
  // Goes to stderr, so that stdout carries only the port path.
  std::fprintf(stderr, "kavo-handset-sim: profile %s on %s\n", profile->name.c_str(),
               server.PortPath().c_str());

  for (;;) {
    int sig = 0;
    // Ordinary signals do not queue: two SIGUSR1 sent in quick succession may arrive as one and
    // take out a single handset. A script has to wait for the effect of the first.
    if (sigwait(&signals, &sig) != 0) continue;
    if (sig == SIGUSR1) {
      server.TakeOutOfCradle();
    } else if (sig == SIGUSR2) {
      server.SendStartupReport();
    } else if (sig == SIGRTMIN) {
      server.SendR3();
    } else {
      // SIGINT, SIGTERM and SIGHUP all end up here and lead to an orderly stop with status 0.
      break;
    }
  }
  // Stops the server while the profile and the other locals of main still exist.
  server.Stop();
  return 0;
}
