// The program's window ended from outside: SIGTERM (a logout, a service stop) or SIGINT
// (Ctrl-C in the terminal that started it) ends it normally, and its log file keeps
// the whole trace up to a last line that says why it ended.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/own_data_home.h"
#include "app/app_test_support.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The one log file in the folder, "" while there is none.
fs::path LogFile(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("logfile_", 0) == 0) return entry.path();
  }
  return {};
}

struct SignalCase {
  int signal;
  const char* name;
};

class WindowEndedBySignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(WindowEndedBySignal, ClosesItsLogFileWithTheWholeTrace) {
  apptest::TempWorkDir dir;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("KAVO_EXTRA_PORTS", "", 1);
    const std::string program = KAVO_PROGRAMMER_EXE;
    ::execl(program.c_str(), program.c_str(), "LOGFILE", "EN", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The window is up once the port search has traced its result after the header.
  fs::path log;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    log = LogFile(dir.Path());
    const std::string text = log.empty() ? "" : ReadAll(log);
    if (std::count(text.begin(), text.end(), '\n') >= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const std::string before = log.empty() ? "" : ReadAll(log);
  ::kill(pid, GetParam().signal);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 300 && !ended; ++i) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  ASSERT_FALSE(log.empty()) << "no log file appeared";
  ASSERT_TRUE(ended) << "the window did not end within 15 s";
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  const std::string text = ReadAll(log);
  EXPECT_EQ(text.rfind(before, 0), 0u) << "the log keeps what it held";
  EXPECT_NE(text.find("Variant, Revision="), std::string::npos) << text;
  const std::string last = std::string(": ===== ended by signal ") + GetParam().name + "\n";
  ASSERT_GT(text.size(), last.size()) << text;
  EXPECT_EQ(text.substr(text.size() - last.size()), last) << text;
}

INSTANTIATE_TEST_SUITE_P(Signals, WindowEndedBySignal,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"}, SignalCase{SIGINT, "SIGINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
