// kavo-handset-sim: one simulated handset on a pseudo-terminal. Prints the
// port path as the first line of its output, then serves until SIGINT or
// SIGTERM. SIGUSR1 takes the handset out of the cradle ("r6"); SIGUSR2 makes
// it send its start-up report; SIGRTMIN makes it send "r3".

#include <pthread.h>
#include <signal.h>

#include <algorithm>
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

void PrintHelp() {
  std::printf(
      "Usage: kavo-handset-sim [options]\n"
      "Serves one simulated Kavelin handset on a pseudo-terminal. The first line\n"
      "printed is the port to open (e.g. /dev/pts/5); the handset is served until\n"
      "SIGINT or SIGTERM. SIGUSR1 takes it out of the cradle (it sends \"r6\"),\n"
      "SIGUSR2 makes it send its start-up report, SIGRTMIN makes it send \"r3\".\n"
      "\n"
      "  --print-port            print the port path as the first line (default)\n"
      "  --profile NAME          handset profile (default vyx); see --list-profiles\n"
      "  --list-profiles         list the profiles and exit\n"
      "  --battery MV            battery voltage in millivolts (0..9999)\n"
      "  --temperature C         temperature in degrees Celsius (-40..85)\n"
      "  --state-file PATH       keep the settings in PATH: loaded at start (created\n"
      "                          when missing), rewritten after every change\n"
      "  --byte-time-us US       microseconds per sent byte (default: one byte time of\n"
      "                          the handset's line, 521 at 19200 baud; 0 = as fast\n"
      "                          as possible)\n"
      "  --line-baud BAUD        speed of the handset's line (default 19200; 8N1 always);\n"
      "                          a client set to other settings is not understood\n"
      "  --firmware TEXT         firmware text (answer of \"c 1b\") instead of the profile's\n"
      "  --trace                 show every received line and every answer on stderr\n"
      "  --serial-numbers LIST   handsets put into the cradle in turn, by serial number\n"
      "                          (decimal, comma-separated, each 0..1048575): SIGUSR1\n"
      "                          takes the one in the cradle out (\"r6\") and puts the\n"
      "                          next one in, in the profile's factory state; after the\n"
      "                          last one the cradle stays empty\n"
      "Faults:\n"
      "  --unknown N             answer \"= ?\" to the next N commands\n"
      "  --never-wake            never answer anything\n"
      "  --silent-after N        answer N commands, then nothing\n"
      "  --startup-report        answer the first wake-up with the start-up report\n"
      "  --leave-after N         send \"r6\" (leave programming) after N commands\n"
      "  --fragment-size N       send answers in pieces of N bytes\n"
      "  --fragment-pause MS     pause between pieces (default 0)\n"
      "  --answer-delay MS       wait MS before every answer\n"
      "  --garbage N             binary garbage before the next N answers\n"
      "  --garbage-length L      bytes of garbage each time (default 16)\n"
      "  --overlong N            an over-long line without line end before the next N answers\n"
      "  --overlong-length L     length of that line (default 300)\n"
      "  --seed S                seed of the garbage generator (default 1)\n"
      "  --mismatch-garbage      a client on other line settings gets garbage instead\n"
      "                          of silence\n"
      "  --unknown-after-wake [N]  once awake, answer \"= ?\" to the next N commands\n"
      "                          (without N: to every command)\n"
      "  --r2-wakeups N          answer \"r2\" to the next N wake-ups (\"C 3\" or \"c 3\")\n"
      "  --unknown-form-wake     answer the first wake-up with \"= ?; \" (awake all the same)\n"
      "  --reset-unanswered [N]  carry out the next N handset resets (\"c 126 1 0 0\")\n"
      "                          without answering (without N: every one)\n"
      "  --r3-after N            send \"r3\" after N commands\n"
      "  --ignore-write REG      answer writes of parameter register REG (hex, e.g. 2B)\n"
      "                          as done but keep the old value\n"
      "  --help                  this text\n");
}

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
    if (item.empty() || item.size() > 7 || !IsCount(item.c_str())) return false;
    const unsigned long v = std::strtoul(item.c_str(), nullptr, 10);
    if (v > 0xFFFFFul) return false;
    out.push_back(static_cast<std::uint32_t>(v));
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

bool ParseLong(const char* text, long lo, long hi, long& out) {
  if (text == nullptr || *text == '\0') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "kavo-handset-sim: %s\n", message.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string profile_name;
  std::string state_file;
  long battery = -1;
  long temperature = LONG_MIN;
  long byte_time_us = -1;  // -1: one byte time of the handset's line
  long line_baud = 0;      // 0: the profile's
  bool have_firmware = false;
  std::string firmware;
  bool trace = false;
  HandsetFaults faults;
  std::vector<std::uint32_t> serial_numbers;

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    long n = 0;
    auto number = [&](long lo, long hi) {
      if (!ParseLong(value, lo, hi, n)) return false;
      ++i;
      return true;
    };
    // A count that may be left out: -1 ("every") then.
    auto optional_count = [&](int& out) {
      if (!IsCount(value)) {
        out = -1;
        return true;
      }
      if (!number(1, INT_MAX)) return false;
      out = static_cast<int>(n);
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      PrintHelp();
      return 0;
    } else if (arg == "--print-port") {
      // The port is always printed first; the option is accepted for scripts.
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg == "--list-profiles") {
      for (const HandsetProfile& p : kavo::sim::Profiles()) {
        std::printf("%-13s %s\n", p.name.c_str(), p.description.c_str());
      }
      return 0;
    } else if (arg == "--profile" && value) {
      profile_name = value;
      ++i;
    } else if (arg == "--state-file" && value) {
      state_file = value;
      ++i;
    } else if (arg == "--battery") {
      if (!number(0, 9999)) return Fail("--battery needs millivolts 0..9999");
      battery = n;
    } else if (arg == "--temperature") {
      if (!number(-40, 85)) return Fail("--temperature needs -40..85");
      temperature = n;
    } else if (arg == "--byte-time-us") {
      if (!number(0, 1000000)) return Fail("--byte-time-us needs 0..1000000");
      byte_time_us = n;
    } else if (arg == "--unknown") {
      if (!number(0, INT_MAX)) return Fail("--unknown needs a count");
      faults.unknown_answers = static_cast<int>(n);
    } else if (arg == "--never-wake") {
      faults.never_wake = true;
    } else if (arg == "--silent-after") {
      if (!number(0, INT_MAX)) return Fail("--silent-after needs a count");
      faults.silent_after = static_cast<int>(n);
    } else if (arg == "--startup-report") {
      faults.startup_report = true;
    } else if (arg == "--leave-after") {
      if (!number(1, INT_MAX)) return Fail("--leave-after needs a count of at least 1");
      faults.leave_after = static_cast<int>(n);
    } else if (arg == "--fragment-size") {
      if (!number(0, 4096)) return Fail("--fragment-size needs 0..4096");
      faults.fragment_size = static_cast<std::size_t>(n);
    } else if (arg == "--fragment-pause") {
      if (!number(0, 60000)) return Fail("--fragment-pause needs 0..60000 ms");
      faults.fragment_pause = std::chrono::milliseconds(n);
    } else if (arg == "--answer-delay") {
      if (!number(0, 60000)) return Fail("--answer-delay needs 0..60000 ms");
      faults.answer_delay = std::chrono::milliseconds(n);
    } else if (arg == "--garbage") {
      if (!number(0, INT_MAX)) return Fail("--garbage needs a count");
      faults.garbage_answers = static_cast<int>(n);
    } else if (arg == "--garbage-length") {
      if (!number(1, 4096)) return Fail("--garbage-length needs 1..4096");
      faults.garbage_length = static_cast<std::size_t>(n);
    } else if (arg == "--overlong") {
      if (!number(0, INT_MAX)) return Fail("--overlong needs a count");
      faults.overlong_answers = static_cast<int>(n);
    } else if (arg == "--overlong-length") {
      if (!number(1, 4096)) return Fail("--overlong-length needs 1..4096");
      faults.overlong_length = static_cast<std::size_t>(n);
    } else if (arg == "--seed") {
      if (!number(0, UINT32_MAX)) return Fail("--seed needs 0..4294967295");
      faults.seed = static_cast<std::uint32_t>(n);
    } else if (arg == "--line-baud") {
      speed_t code = 0;
      if (!number(1, 4000000) || !kavo::sim::SpeedCode(static_cast<unsigned>(n), code)) {
        return Fail("--line-baud needs a standard speed (300..230400, e.g. 9600 or 19200)");
      }
      line_baud = n;
    } else if (arg == "--firmware" && value) {
      firmware = value;
      ++i;
      const bool printable = std::all_of(firmware.begin(), firmware.end(),
                                         [](char c) { return c >= 0x20 && c < 0x7F; });
      if (firmware.empty() || firmware.size() > 64 || !printable) {
        return Fail("--firmware needs 1 to 64 printable ASCII characters");
      }
      have_firmware = true;
    } else if (arg == "--mismatch-garbage") {
      faults.mismatch_garbage = true;
    } else if (arg == "--unknown-after-wake") {
      if (!optional_count(faults.unknown_after_wake)) return Fail("--unknown-after-wake takes a count of at least 1");
    } else if (arg == "--r2-wakeups") {
      if (!number(0, INT_MAX)) return Fail("--r2-wakeups needs a count");
      faults.r2_wakeups = static_cast<int>(n);
    } else if (arg == "--unknown-form-wake") {
      faults.unknown_form_wake = true;
    } else if (arg == "--reset-unanswered") {
      if (!optional_count(faults.unanswered_resets)) return Fail("--reset-unanswered takes a count of at least 1");
    } else if (arg == "--r3-after") {
      if (!number(1, INT_MAX)) return Fail("--r3-after needs a count of at least 1");
      faults.r3_after = static_cast<int>(n);
    } else if (arg == "--serial-numbers" && value) {
      if (!ParseSerialList(value, serial_numbers)) {
        return Fail("--serial-numbers needs decimal numbers 0..1048575, separated by commas");
      }
      ++i;
    } else if (arg == "--ignore-write" && value) {
      char* end = nullptr;
      const long reg = std::strtol(value, &end, 16);
      if (*value == '\0' || *end != '\0' || reg < 0 || reg > 0xFF) {
        return Fail("--ignore-write needs a register number 0..FF in hex");
      }
      faults.ignored_register = static_cast<int>(reg);
      ++i;
    } else {
      return Fail("unknown or incomplete option \"" + arg + "\" (see --help)");
    }
  }

  // The state file decides the profile unless one is named; a file of another
  // profile is refused rather than overwritten.
  std::string state_text;
  bool have_state_file = false;
  if (!state_file.empty()) {
    struct stat st {};
    if (::stat(state_file.c_str(), &st) == 0) {
      if (!kavo::sim::ReadTextFile(state_file, state_text)) {
        return Fail("cannot read state file " + state_file + ": " + std::strerror(errno));
      }
      have_state_file = true;
      const std::string file_profile = kavo::sim::ProfileOfStateFile(state_text);
      if (profile_name.empty()) profile_name = file_profile;
    }
  }
  if (profile_name.empty()) profile_name = kavo::sim::DefaultProfile().name;
  const HandsetProfile* found = kavo::sim::FindProfile(profile_name);
  if (found == nullptr) return Fail("no profile \"" + profile_name + "\" (see --list-profiles)");
  // The handset served: the profile with what the options change. It lives
  // as long as the server below.
  HandsetProfile served = *found;
  if (have_firmware) served.firmware = firmware;
  if (line_baud != 0) served.line.baud = static_cast<unsigned>(line_baud);
  const HandsetProfile* profile = &served;
  if (byte_time_us < 0) byte_time_us = (kavo::sim::ByteTimeNanoseconds(served.line) + 500) / 1000;

  HandsetState state = kavo::sim::DefaultState(*profile);
  if (have_state_file) {
    std::string error;
    if (!kavo::sim::ParseStateFile(state_text, *profile, state, error)) {
      return Fail("state file " + state_file + ", " + error);
    }
  }
  if (battery >= 0) state.battery_mv = static_cast<int>(battery);
  if (temperature != LONG_MIN) state.temperature_c = static_cast<int>(temperature);
  if (!state_file.empty()) {
    std::string error;
    if (!kavo::sim::WriteFileAtomically(state_file, kavo::sim::FormatStateFile(state), error)) {
      return Fail(error);
    }
  }

  HandsetModel model(*profile, state);
  model.Faults() = faults;
  model.SetHandsetSequence(serial_numbers);

  HandsetServer::Options options;
  options.byte_time = std::chrono::microseconds(byte_time_us);
  options.state_file = state_file;
  options.on_error = [](const std::string& message) {
    std::fprintf(stderr, "kavo-handset-sim: %s\n", message.c_str());
  };

  if (trace) {
    const auto start = std::chrono::steady_clock::now();
    options.on_trace = [start](const std::string& line) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      std::fprintf(stderr, "%8lld %s\n", static_cast<long long>(ms.count()), line.c_str());
    };
  }

  // Signals are taken by sigwait below; the server thread must not get them.
  sigset_t signals;
  sigemptyset(&signals);
  for (int s : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2, SIGHUP, SIGRTMIN}) sigaddset(&signals, s);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  HandsetServer server(std::move(model), options);
  std::string error;
  if (!server.Start(error)) return Fail("cannot create the pseudo-terminal: " + error);

  std::printf("%s\n", server.PortPath().c_str());
  std::fflush(stdout);
  std::fprintf(stderr, "kavo-handset-sim: profile %s on %s\n", profile->name.c_str(),
               server.PortPath().c_str());

  for (;;) {
    int sig = 0;
    if (sigwait(&signals, &sig) != 0) continue;
    if (sig == SIGUSR1) {
      server.TakeOutOfCradle();
    } else if (sig == SIGUSR2) {
      server.SendStartupReport();
    } else if (sig == SIGRTMIN) {
      server.SendR3();
    } else {
      break;
    }
  }
  server.Stop();
  return 0;
}
