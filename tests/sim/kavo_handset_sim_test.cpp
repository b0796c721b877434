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

extern char** environ;

namespace {

using namespace std::chrono_literals;

const std::string kExecutable = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";

// A started simulator with its standard output (and error) on pipes.
class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    args.insert(args.begin(), kExecutable);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, kExecutable.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    out_ = out[0];
  }
  ~SimProcess() {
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
      if (::poll(&p, 1, 100) <= 0) continue;
      if (::read(out_, &c, 1) != 1) break;
      if (first_line_only && c == '\n') break;
      text.push_back(c);
    }
    return text;
  }

  /// Sends `sig` (when nonzero) and returns the exit code, or -1.
  int Finish(int sig) {
    if (pid_ <= 0) return -1;
    if (sig != 0) ::kill(pid_, sig);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t r = ::waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
};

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

int OpenRaw(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  termios tio{};
  if (fd >= 0 && ::tcgetattr(fd, &tio) == 0) {
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return fd;
}

bool Send(int fd, const std::string& text) {
  return ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

TEST(KavoHandsetSim, HelpListsEveryOption) {
  SimProcess sim({"--help"});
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
    EXPECT_EQ(sim.Finish(0), 2);
  }
}

TEST(KavoHandsetSim, ServesUntilTerminatedAndLeavesOnSigusr1) {
  SimProcess sim({"--print-port", "--profile", "lowvolt", "--battery", "2650", "--byte-time-us", "0"});
  const std::string port = sim.ReadOutput(true);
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
  EXPECT_EQ(ReadLine(fd), "r6");
  ::kill(sim.pid(), SIGUSR2);
  EXPECT_EQ(ReadLine(fd), "r8 KAVELIN DECT boot 2013-06-18 ready");

  EXPECT_EQ(sim.Finish(SIGTERM), 0);
  ::close(fd);
}

TEST(KavoHandsetSim, StateFileIsCreatedKeptAndNeverOverwrittenByAnotherProfile) {
  const std::string dir = kavo::sim::test::MakeTempDir("kavo-sim-exe");
  const std::string path = dir + "/handset.state";
  {
    SimProcess sim({"--profile", "gap", "--state-file", path, "--byte-time-us", "0"});
    const int fd = OpenRaw(sim.ReadOutput(true));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Send(fd, "  C 3\r\nc 66 0 2468 ffff\r\n"));
    EXPECT_EQ(ReadLine(fd), "r 0");
    EXPECT_EQ(ReadLine(fd), "r 0 2468 FFFF");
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

}  // namespace
