// The kavo-handset-sim executable as the run script uses it: started in the
// background, port path read from its first output line, stopped by signal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "sim/handset_state.h"
#include "sim_test_util.h"

// Runs the simulator as a child process and talks to it as a serial client would: through the
// pseudo-terminal whose path it prints, by signals, and by its exit code. SimProcess owns the
// child and its output pipe. A test first reads the port path with ReadOutput, then opens the port
// and exchanges lines, and at last calls Finish for the exit code. Reading loops have deadlines,
// so a mute simulator fails a test instead of hanging it.
extern char** environ;

namespace {

using namespace std::chrono_literals;

const std::string kExecutable = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";

// A started simulator with its standard output (and error) on pipes.
class SimProcess {
 public:
  // Puts the executable's path in front of args as argv[0] and starts it. If the pipe or the spawn
  // fails, pid_ is -1, and Finish then returns -1, which matches no exit code a test expects.
  explicit SimProcess(std::vector<std::string> args) {
    int out[2];
    // Close-on-exec keeps both pipe ends out of every child started later. The copy that dup2
    // makes for this child's standard output does not inherit the flag and stays open.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Standard error is discarded and never reaches the pipe, so ReadOutput sees standard output
    // alone.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), kExecutable);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, kExecutable.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The parent's write end is closed by now. Were it still open, read would never report the end
    // of the output after the child has exited.
    out_ = out[0];
  }
  ~SimProcess() {
    // pid_ is still positive only if Finish has not collected the child, for instance after a
    // failed ASSERT. SIGKILL cannot be caught, so the blocking waitpid does return.
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) ::close(out_);
  }

  /// Everything the process writes to its standard output until it ends or
  /// a line end arrives (first_line_only).
  std::string ReadOutput(bool first_line_only) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    char c;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{out_, POLLIN, 0};
      // The 100 ms limit leads back to the deadline check. A hang-up also ends the wait, and the
      // read below then returns 0 and leaves the loop.
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out_, &c, 1) != 1) break;
      // Bytes are taken singly, so whatever follows the line end stays in the pipe for a later
      // call.
      if (first_line_only && c == '\n') break;
      text.push_back(c);
    }
    return text;
  }

  /// Sends `sig` (when nonzero) and returns the exit code, or -1.
  int Finish(int sig) {
    // -1 covers a child that never started, was already collected, or still runs after ten
    // seconds. Real exit codes are 0 to 255 and cannot be confused with it.
    if (pid_ <= 0) return -1;
    if (sig != 0) ::kill(pid_, sig);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        // Once collected, the process number may be given to another process, so the destructor
        // must not signal it.
        pid_ = -1;
        // Death by a signal becomes 128 plus its number, as in a shell: an unhandled SIGTERM (15)
        // gives 143, while a simulator that handles it and ends normally gives 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  // Use it for kill() only while the child runs: after Finish it is -1, and kill(-1, ...)
  // addresses every process the caller may signal.
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

// Returns one line without its CR LF and leaves later bytes in the port. A CR or LF on its own
// stays part of the line. At the deadline the partial text is dropped and "<timeout>" returned,
// which then shows up in the failed comparison.
std::string ReadLine(int fd) {
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  char c;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    if (::read(fd, &c, 1) != 1) continue;
    line.push_back(c);
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0) return line.substr(0, line.size() - 2);
  }
  return "<timeout>";
}

// Raw mode is needed because a terminal by default echoes input and turns a received CR into LF,
// so ReadLine would never find its CR LF. O_NOCTTY keeps the port from becoming the controlling
// terminal. Returns -1 if the port cannot be opened.
int OpenRaw(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return fd;
}

// A short write counts as a failure too, so no test waits for the answer to half a command.
bool Send(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(KavoHandsetSim, HelpListsEveryOption) {
  SimProcess sim({"--help"});
  // Reading up to the end of the output comes before Finish, since a text larger than the pipe
  // would block the child and keep it from exiting.
  const std::string help = sim.ReadOutput(false);
  EXPECT_EQ(sim.Finish(0), 0);
  for (const char* option :
       {"--print-port", "--profile", "--list-profiles", "--battery", "--temperature", "--state-file",
        "--byte-time-us", "--trace", "--unknown", "--never-wake", "--silent-after", "--startup-report", "--leave-after",
        "--fragment-size", "--fragment-pause", "--answer-delay", "--garbage", "--garbage-length", "--overlong",
        "--overlong-length", "--seed", "SIGUSR1", "SIGTERM"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(KavoHandsetSim, BadOptionsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--profile", "nonsense"}, {"--battery", "12345"}, {"--battery"}, {"--temperature", "x"}, {"--frobnicate"}};
  for (const auto& args : cases) {
    SCOPED_TRACE(args.front());
    SimProcess sim(args);
    // No signal is sent: the process must end by itself. One that accepted the options and went on
    // serving would give -1 after ten seconds.
    EXPECT_EQ(sim.Finish(0), 2);
  }
}

TEST(KavoHandsetSim, ServesUntilTerminatedAndLeavesOnSigusr1) {
  SimProcess sim({"--print-port", "--profile", "lowvolt", "--battery", "2650", "--byte-time-us", "0"});
  const std::string port = sim.ReadOutput(true);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
  const int fd = OpenRaw(port);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(Send(fd, "  C 3\r\n"));
  EXPECT_EQ(ReadLine(fd), "r 0");
  ASSERT_TRUE(Send(fd, "c 1b\r\n"));
  EXPECT_EQ(ReadLine(fd), "r 0 K4 02.07 KAVELIN LV");
  ASSERT_TRUE(Send(fd, "c 123 1\r\n"));
  EXPECT_EQ(ReadLine(fd).substr(25, 4), "2650");

  ::kill(sim.pid(), SIGUSR1);  // taken out of the cradle
  // No command is sent for this line; the signal alone brings it. Reading it before the next
  // signal fixes the order of the two lines.
  EXPECT_EQ(ReadLine(fd), "r6");
  ::kill(sim.pid(), SIGUSR2);
  EXPECT_EQ(ReadLine(fd), "r8 KAVELIN DECT boot 2013-06-18 ready");

  EXPECT_EQ(sim.Finish(SIGTERM), 0);
  ::close(fd);
}

// Three runs share one file: the first creates it, the second takes both profile and register from
// it, and the third asks for a different profile and is refused.
TEST(KavoHandsetSim, StateFileIsCreatedKeptAndNeverOverwrittenByAnotherProfile) {
  const std::string dir = kavo::sim::test::MakeTempDir("kavo-sim-exe");
  const std::string path = dir + "/handset.state";
  {
    SimProcess sim({"--profile", "gap", "--state-file", path, "--byte-time-us", "0"});
    const int fd = OpenRaw(sim.ReadOutput(true));
    ASSERT_GE(fd, 0);
    // Both commands go out in a single write, so the simulator has to split them at the line ends
    // and answer in order.
    ASSERT_TRUE(Send(fd, "  C 3\r\nc 66 0 2468 ffff\r\n"));
    EXPECT_EQ(ReadLine(fd), "r 0");
    EXPECT_EQ(ReadLine(fd), "r 0 2468 FFFF");
    // Finish returns only after the process has ended, so the file is read below when nobody
    // writes to it any more.
    EXPECT_EQ(sim.Finish(SIGINT), 0);
    ::close(fd);
  }
  std::string saved;
  ASSERT_TRUE(kavo::sim::ReadTextFile(path, saved));
  EXPECT_NE(saved.find("profile = gap"), std::string::npos);
  EXPECT_NE(saved.find("register_00 = 2468 FFFF"), std::string::npos);
  {
    // Without --profile the file's profile is used.
    SimProcess sim({"--state-file", path, "--byte-time-us", "0"});
    const int fd = OpenRaw(sim.ReadOutput(true));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Send(fd, "  C 3\r\nc 67 0\r\nc 254\r\n"));
    EXPECT_EQ(ReadLine(fd), "r 0");
    EXPECT_EQ(ReadLine(fd), "r 0 2468 FFFF");
    // This answer depends on the profile: the model's default profile gives 7FFF to the same
    // command, so a run that ignored the file's profile would show here.
    EXPECT_EQ(ReadLine(fd), "r 0 72FF");
    EXPECT_EQ(sim.Finish(SIGTERM), 0);
    ::close(fd);
  }
  {
    SimProcess sim({"--profile", "vyx", "--state-file", path});
    EXPECT_EQ(sim.Finish(0), 2);
  }
  std::string after;
  ASSERT_TRUE(kavo::sim::ReadTextFile(path, after));
  EXPECT_EQ(after, saved);
  std::remove(path.c_str());
  ::rmdir(dir.c_str());
}

// ---- Line settings and the identification faults ----

// Opens the port raw at `speed`, 8N1.
int OpenAt(const std::string& path, speed_t speed) {
  const int fd = OpenRaw(path);
  termios tio{};
  // OpenRaw has already set eight bits without parity, so only the speed is left. A
  // pseudo-terminal passes bytes at any speed; the value matters because the simulator compares it
  // with its own line.
  if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
    ::cfsetospeed(&tio, speed);
    ::cfsetispeed(&tio, speed);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return fd;
}

TEST(KavoHandsetSim, HelpListsTheLineAndIdentificationOptions) {
  SimProcess sim({"--help"});
  const std::string help = sim.ReadOutput(false);
  EXPECT_EQ(sim.Finish(0), 0);
  for (const char* option : {"--line-baud", "--firmware", "--mismatch-garbage", "--unknown-after-wake",
                             "--r2-wakeups", "--unknown-form-wake", "--reset-unanswered", "--r3-after", "SIGRTMIN"}) {
    EXPECT_NE(help.find(option), std::string::npos) << option;
  }
}

TEST(KavoHandsetSim, BadLineAndIdentificationOptionsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--line-baud", "12345"},        {"--line-baud", "x"},           {"--line-baud"},
      {"--firmware"},                  {"--firmware", ""},             {"--firmware", std::string(65, 'V')},
      {"--firmware", "V6\x01"},        {"--r2-wakeups", "x"},          {"--r2-wakeups"},
      {"--r3-after", "0"},             {"--unknown-after-wake", "0"},  {"--reset-unanswered", "0"},
  };
  for (const auto& args : cases) {
    // args[1] exists only in the cases that give the option a value.
    SCOPED_TRACE(args.front() + (args.size() > 1 ? " \"" + args[1] + "\"" : std::string()));
    SimProcess sim(args);
    EXPECT_EQ(sim.Finish(0), 2);
  }
}

// One exchange, carried out in a fixed order: speed, signal, sending, then the expected answer. An
// empty `send` waits for a line that comes unasked, such as "r3".
struct RunStep {
  std::string send;       // sent as is (with its line end), unless empty
  std::string expected;   // a line, "<silence>", or "<garbage N>" (N bytes with the top bit set)
  speed_t speed = 0;      // set the port to this speed first (0: as it is)
  int signal = 0;         // sent to the simulator first
};

// All steps of a case share one process and one port, so the speed and the fault counts carry
// over. In "9600 handset" the "c 1b" step names no speed and still runs at the 9600 set before it.
struct RunCase {
  const char* name;
  std::vector<std::string> args;
  std::vector<RunStep> steps;
};

TEST(KavoHandsetSim, LineAndIdentificationOptionsAsTabled) {
  const std::string id = "r 0 00C5A1E240";
  // "<garbage 7>" stands for one byte per byte sent: two spaces, "C", a space, "3", CR and LF make
  // seven.
  const RunCase cases[] = {
      {"9600 handset",
       {"--line-baud", "9600"},
       {{"  C 3\r\n", "<silence>", B19200},
        {"  C 3\r\n", "r 0", B9600},
        {"c 1b\r\n", "r 0 V6 04.21 KAVELIN VYX"},
        {"c 34\r\n", "<silence>", B19200}}},
      {"19200 handset, NORMAL mode client",
       {},
       {{"  C 3\r\n", "<silence>", B9600}, {"  C 3\r\n", "r 0", B19200}}},
      {"garbage on other settings",
       {"--mismatch-garbage"},
       {{"  C 3\r\n", "<garbage 7>", B9600}, {"  C 3\r\n", "r 0", B19200}}},
      {"firmware the programmer rejects",
       {"--firmware", "V8 04.21 KAVELIN VYX"},
       {{"  C 3\r\n", "r 0"}, {"c 1b\r\n", "r 0 V8 04.21 KAVELIN VYX"}, {"c 34\r\n", id}}},
      {"unknown after wake, every command",
       {"--unknown-after-wake"},
       {{"  C 3\r\n", "r 0"}, {"c 34\r\n", "= ?"}, {"c 34\r\n", "= ?"}, {"c 34\r\n", "= ?"}, {"c 34\r\n", "= ?"}}},
      {"unknown after wake, two commands",
       {"--unknown-after-wake", "2"},
       {{"  C 3\r\n", "r 0"}, {"c 34\r\n", "= ?"}, {"c 34\r\n", "= ?"}, {"c 34\r\n", id}}},
      {"r2, then the unknown form",
       {"--r2-wakeups", "1", "--unknown-form-wake"},
       {{"  C 3\r\n", "r2"}, {"c 34\r\n", "<silence>"}, {"  C 3\r\n", "= ?; "}, {"c 34\r\n", id}}},
      {"every reset unanswered",
       {"--reset-unanswered"},
       {{"  C 3\r\n", "r 0"}, {"c 126 1 0 0\r\n", "<silence>"}, {"c 34\r\n", id}, {"c 126 1 0 0\r\n", "<silence>"}}},
      {"first reset unanswered",
       {"--reset-unanswered", "1"},
       {{"  C 3\r\n", "r 0"}, {"c 126 1 0 0\r\n", "<silence>"}, {"c 126 1 0 0\r\n", "r 0"}}},
      {"r3 after two commands and on SIGRTMIN",
       {"--r3-after", "2"},
       {{"  C 3\r\n", "r 0"}, {"c 34\r\n", id}, {"", "r3"}, {"", "r3", 0, SIGRTMIN}, {"c 1b\r\n", "r 0 V6 04.21 KAVELIN VYX"}}},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--byte-time-us", "0"});
    SimProcess sim(args);
    const std::string port = sim.ReadOutput(true);
    ASSERT_EQ(port.rfind("/dev/pts/", 0), 0u) << port;
    // 19200 is the simulator's speed without --line-baud, so rows that name no speed match it from
    // the start.
    const int fd = OpenAt(port, B19200);
    ASSERT_GE(fd, 0);
    for (const RunStep& step : c.steps) {
      SCOPED_TRACE(step.send + " -> " + step.expected);
      if (step.speed != 0) {
        // The current settings are read first so that raw mode survives the change of speed.
        termios tio{};
        ASSERT_EQ(::tcgetattr(fd, &tio), 0);
        ::cfsetospeed(&tio, step.speed);
        ::cfsetispeed(&tio, step.speed);
        ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
      }
      if (step.signal != 0) ::kill(sim.pid(), step.signal);
      if (!step.send.empty()) {
        ASSERT_TRUE(Send(fd, step.send));
      }
      // ReadLine would not do for these two: it takes ten seconds to report silence, and garbage
      // need not contain the CR LF it stops at.
      if (step.expected == "<silence>") {
        EXPECT_EQ(kavo::sim::test::ReadQuiet(fd, 400ms), "");
      } else if (step.expected.rfind("<garbage ", 0) == 0) {
        const std::string got = kavo::sim::test::ReadQuiet(fd, 400ms);
        // "<garbage " is nine characters long, so the number starts at index 9, and stoul stops at
        // the ">".
        EXPECT_EQ(got.size(), std::stoul(step.expected.substr(9)));
        for (char ch : got) EXPECT_GE(static_cast<unsigned char>(ch), 0x80u);
      } else {
        EXPECT_EQ(ReadLine(fd), step.expected);
      }
    }
    EXPECT_EQ(sim.Finish(SIGTERM), 0);
    ::close(fd);
  }
}

TEST(KavoHandsetSim, A9600HandsetSendsAtThePaceOf9600Baud) {
  // No --byte-time-us: one byte time of the handset's line. Only a lower
  // bound is asserted; the schedule never sends faster.
  SimProcess sim({"--line-baud", "9600"});
  const int fd = OpenAt(sim.ReadOutput(true), B9600);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(Send(fd, "  C 3\r\n"));
  ASSERT_EQ(ReadLine(fd), "r 0");
  // The clock starts after the wake-up answer has arrived, so just one command and its answer are
  // timed.
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Send(fd, "c 1b\r\n"));
  ASSERT_EQ(ReadLine(fd), "r 0 V6 04.21 KAVELIN VYX");
  // With start and stop bit a byte is ten bits, or 1041.7 us at 9600 baud. Rounding down to 1041
  // puts the bound at 26.025 ms, just under the exact 26.04 ms.
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // 26 bytes, the first at once: 25 byte times of 1.04 ms (13 ms at 19200).
  EXPECT_GE(elapsed, 25 * 1041us);
  EXPECT_EQ(sim.Finish(SIGTERM), 0);
  ::close(fd);
}

}  // namespace
