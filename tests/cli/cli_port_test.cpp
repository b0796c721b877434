// kavo-cli in its own process on what goes wrong around the cradle rather than the
// handset: a cradle that stays silent and one that is unplugged are told apart, and a
// program without its language file says so and where it looked.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/program.h"
#include "cli/cli.h"
#include "serial/port_list.h"
#include "serial/pty_pair.h"

namespace fs = std::filesystem;

namespace {

const std::string kCli = std::string(KAVO_BINARY_DIR) + "/src/cli/kavo-cli";

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

/// One run of a kavo-cli program in the current directory: exit code and error output.
struct TRun {
  int code = -1;
  std::string err;
};

/// Starts `program` with `arguments`; `during` runs while it works; waits at most
/// `limit` for its end.
TRun RunCli(const std::string& program, std::vector<std::string> arguments,
            const std::function<void()>& during = {}, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const fs::path err = fs::current_path() / "cli.err";
  arguments.insert(arguments.begin(), program);
  std::vector<char*> argv;
  for (std::string& word : arguments) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open("/dev/null", O_WRONLY);
    const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(errFd, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (during) during();
  TRun run;
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) != pid) {
    if (std::chrono::steady_clock::now() > end) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.err = ReadFile(err);
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = ReadFile(err);
  return run;
}

// A cradle that answers nothing ends as "no handset" (exit 2); a cradle whose port
// goes away after it was opened ends as "unplugged" (exit 3), never as a silent handset.
TEST(CliPort, SilentAndUnpluggedCradlesAreToldApart) {
  struct Case {
    const char* what;
    bool unplug;
    int code;
    const char* says;
    const char* never;
  };
  const Case cases[] = {
      {"silent cradle", false, 2, "s ran out while", "unplugged"},
      {"cradle unplugged after the port was opened", true, 3, "the cradle was unplugged", "no handset"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    apptest::TempWorkDir dir;
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const auto unplug = [&] {
      if (!c.unplug) return;
      // The wake-up characters show that kavo-cli has the port open; then the far side
      // goes away as a USB adapter does.
      EXPECT_FALSE(pty.Read(1, 10000).empty());
      pty.CloseMaster();
      pty.CloseSlave();
    };
    const TRun run = RunCli(kCli, {"read", "--port", pty.SlavePath(), "--lang", "EN", "--quiet", "--timeout", "4",
                                   "--out", "x.xml"},
                            unplug);
    EXPECT_EQ(run.code, c.code) << run.err;
    EXPECT_TRUE(Has(run.err, c.says)) << run.err;
    EXPECT_FALSE(Has(run.err, c.never)) << run.err;
    EXPECT_FALSE(fs::exists("x.xml"));
  }
}

// Without a usable languages.xml every window text in kavo-cli's messages would be
// empty: it says that the texts are missing and names every path it tried.
TEST(CliPort, MissingOrDamagedLanguageFileIsNamedWithEveryPathTried) {
  apptest::TempWorkDir dir;
  // A copy of the program far from any data folder.
  const fs::path lonely = dir.Path() / "a" / "b" / "c" / "bin" / "kavo-cli";
  fs::create_directories(lonely.parent_path());
  fs::copy_file(kCli, lonely);
  const std::vector<std::string> arguments = {"read", "--port", "/dev/kavo-no-such-port", "--lang", "EN",
                                              "--timeout", "3", "--out", "x.xml"};
  {
    const TRun run = RunCli(lonely.string(), arguments);
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_TRUE(Has(run.err, "languages.xml: Error: File not found. The program's texts are missing; it was "
                             "looked for in: " +
                                 (dir.Path() / "languages.xml").string()))
        << run.err;
    const std::vector<std::string> folders = ProgramDataFolders(lonely.string());
    ASSERT_GE(folders.size(), 4u);
    for (const std::string& folder : folders) {
      EXPECT_TRUE(Has(run.err, (fs::path(folder) / "languages.xml").string())) << folder << "\n" << run.err;
    }
  }
  {
    // A damaged file in the current directory is the one read, and named.
    dir.Write("languages.xml", "<languages><language name=\"EN\"><labelStatus1>x</language>");
    const TRun run = RunCli(lonely.string(), arguments);
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_TRUE(Has(run.err, "The program's texts are missing or incomplete; the file read was " +
                                 (dir.Path() / "languages.xml").string()))
        << run.err;
  }
  {
    // The program of the build tree finds the build tree's copy from anywhere.
    fs::remove(dir.Path() / "languages.xml");
    EXPECT_TRUE(fs::is_regular_file(fs::path(kCli).parent_path() / "data" / "languages.xml"));
    const TRun run = RunCli(kCli, arguments);
    EXPECT_EQ(run.code, 3) << run.err;
    EXPECT_FALSE(Has(run.err, "languages.xml")) << run.err;
    EXPECT_TRUE(Has(run.err, "/dev/kavo-no-such-port")) << run.err;
  }
}

// kavo-cli ports prints the window's entries, names and all, and marks the cradle by
// its device name.
TEST(CliPort, PortsShowsTheEntriesOfThePortList) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  ASSERT_TRUE(AddExtraSerialPort(pty.SlavePath(), "Silabser-sim"));
  const std::vector<std::string> entries = EnumerateSerialPorts();
  std::ostringstream out, err;
  cli::RunCli({"ports"}, out, err, false, [](const char*) -> const char* { return nullptr; });
  RemoveExtraSerialPort(pty.SlavePath());
  const std::string text = out.str();
  for (const std::string& entry : entries) {
    EXPECT_TRUE(Has(text, "\n" + entry + "  ") || text.rfind(entry + "  ", 0) == 0) << entry << "\n" << text;
  }
  EXPECT_TRUE(Has(text, pty.SlavePath() + "(Silabser-sim)  [cradle]  can be opened")) << text;
}

}  // namespace
