// kavo-cli as a technician runs it: the program in its own process against
// kavo-handset-sim on pseudo-terminals, with its output, exit code, files and the
// simulator's state file as the handset's own truth.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_test_support.h"
#include "app/form_main.h"
#include "app/simulated_handset.h"
#include "cli/cli.h"
#include "config/config_elements.h"
#include "integration/real_time_ticks.h"
#include "integration/sim_state.h"
#include "register/register.h"
#include "serial/pty_pair.h"

namespace fs = std::filesystem;

namespace {

const std::string kCli = std::string(KAVO_BINARY_DIR) + "/src/cli/kavo-cli";
const std::string kSimulator = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";
const std::string kTemplate = std::string(KAVO_SOURCE_DIR) + "/tests/cli/template.xml";

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

/// kavo-cli in its own process, standard output and error into files.
class CliProcess {
public:
  /// fileSizeLimit: the largest file kavo-cli may write (0: no limit); a write beyond
  /// it fails as on a full disk.
  CliProcess(const std::vector<std::string>& arguments, const fs::path& folder,
             rlim_t fileSizeLimit = 0)
      : out_(folder / ("out" + std::to_string(++count_))), err_(out_.string() + ".err") {
    std::vector<std::string> words{kCli};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(out, STDOUT_FILENO);
      ::dup2(err, STDERR_FILENO);
      if (fileSizeLimit > 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
  }
  ~CliProcess() {
    if (pid_ > 0 && !exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  /// The exit code, or -1 when it did not end within the limit.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  /// Waits until standard output holds `lines` lines.
  bool WaitForLines(std::size_t lines, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (Lines(Out()).size() >= lines) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  void Signal(int signal) const { ::kill(pid_, signal); }
  std::string Out() const { return ReadFile(out_); }
  std::string Err() const { return ReadFile(err_); }

private:
  static inline int count_ = 0;
  fs::path out_, err_;
  pid_t pid_ = -1;
  bool exited_ = false;
};

class Cli : public ::testing::Test {
protected:
  // Every kavo-cli of a test records into a register of the test's own.
  void SetUp() override { ::setenv("KAVO_REGISTER", Path("register.sqlite3").c_str(), 1); }
  void TearDown() override { ::unsetenv("KAVO_REGISTER"); }

  /// A simulated handset keeping its settings in "<name>.state".
  TSimulatedHandset& StartHandset(const std::string& name, std::vector<std::string> options = {}) {
    auto handset = std::make_unique<TSimulatedHandset>();
    const std::vector<std::string> base{"--profile", "vyx", "--state-file",
                                        (dir_.Path() / (name + ".state")).string()};
    options.insert(options.begin(), base.begin(), base.end());
    EXPECT_TRUE(handset->Start(kSimulator, options, "Silabser-sim")) << handset->Error();
    handsets_.push_back(std::move(handset));
    return *handsets_.back();
  }
  std::map<std::string, std::string> State(const std::string& name) const {
    return ReadSimulatorState(dir_.Path() / (name + ".state"));
  }
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }

  apptest::TempWorkDir dir_;
  std::vector<std::unique_ptr<TSimulatedHandset>> handsets_;
};

TEST_F(Cli, ReadSavesTheBytesTheWindowSavesForTheSameHandset) {
  const TSimulatedHandset& handset = StartHandset("h");
  CliProcess read({"read", "--port", handset.Port(), "--out", Path("cli.xml")}, dir_.Path());
  ASSERT_EQ(read.Wait(), 0) << read.Err();
  EXPECT_TRUE(Has(read.Out(), "031620123456")) << read.Out();
  EXPECT_TRUE(Has(read.Err(), "reading")) << "plain progress lines when not a terminal";

  // The window model, in the CLI's layout and language, reads the same handset.
  TFormMain::TStartContext start;
  start.arguments = {"ADVANCED", "EN"};
  start.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  TFormMain form(nullptr, start);
  form.UserShow();
  ASSERT_EQ(form.ComboBoxComPort->Text(), handset.Port() + "(Silabser-sim)");
  ASSERT_TRUE(form.SpeedButtonStart->UserClick());
  const auto idle = [&] {
    const TProgramState& s = form.State();
    return s.IdentifiedSerialNumber != 0 && s.LinkState == TLinkState::Ready &&
           !form.Run().RunActive();
  };
  ASSERT_TRUE(RunTicksUntil(form, idle, std::chrono::seconds(15)));
  ASSERT_EQ(form.ConfigFiles().Save(Path("window.xml")), XML_OK);
  const std::string cli = ReadFile(Path("cli.xml"));
  EXPECT_GT(cli.size(), 1000u);
  EXPECT_EQ(cli, ReadFile(Path("window.xml")));
}

TEST_F(Cli, AWriteOfAnotherHandsetsFileIsRefusedAndChangesNothing) {
  const TSimulatedHandset& handset = StartHandset("h");
  std::string file = ReadFile(kTemplate);
  const std::string own = "<serialnumber value=\"031620123456\"/>";
  ASSERT_TRUE(Has(file, own));
  file.replace(file.find(own), own.size(), "<serialnumber value=\"031620999999\"/>");
  dir_.Write("other.xml", file);
  const auto before = State("h");

  CliProcess write({"write", "other.xml", "--port", handset.Port()}, dir_.Path());
  EXPECT_EQ(write.Wait(), cli::kExitFileOrUsage);
  EXPECT_TRUE(Has(write.Err(), "031620999999")) << write.Err();
  EXPECT_TRUE(Has(write.Err(), "nothing written")) << write.Err();
  EXPECT_EQ(State("h"), before);
}

TEST_F(Cli, WriteOfTheHandsetsOwnFileWritesAndVerifies) {
  const TSimulatedHandset& handset = StartHandset("h");
  CliProcess write({"write", kTemplate, "--port", handset.Port(), "--quiet"}, dir_.Path());
  EXPECT_EQ(write.Wait(), 0) << write.Err();
  EXPECT_TRUE(Has(write.Out(), "written and verified")) << write.Out();
  EXPECT_EQ(State("h").at("register_2B").substr(0, 4), "004D");
  EXPECT_EQ(write.Err(), "") << "--quiet: no progress";
}

// The value attributes of a configuration file, by element.
std::map<std::string, std::string> FileValues(const std::string& text) {
  std::map<std::string, std::string> values;
  std::size_t at = 0;
  while ((at = text.find('<', at)) != std::string::npos) {
    const std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    const std::string tag = text.substr(at + 1, end - at - 1);
    at = end;
    const std::size_t space = tag.find(' ');
    const std::size_t value = tag.find("value=\"");
    if (space == std::string::npos || value == std::string::npos) continue;
    const std::size_t close = tag.find('"', value + 7);
    values[tag.substr(0, space)] = tag.substr(value + 7, close - value - 7);
  }
  return values;
}

std::string TrimSpaces(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The lines of a result that are indented by exactly `indent` spaces.
std::vector<std::string> Indented(const std::string& text, std::size_t indent) {
  std::vector<std::string> lines;
  for (const std::string& line : Lines(text)) {
    if (line.size() > indent && line.find_first_not_of(' ') == indent) lines.push_back(line.substr(indent));
  }
  return lines;
}

// The write commands a log shows sent, as the handset receives them ("c 66 2b 004d 0014"):
// the commands 66, 69, 6e, 79, 101, 127 and 253 with a value.
std::vector<std::string> WritesInLog(const std::string& log) {
  std::vector<std::string> writes;
  for (const std::string& line : Lines(log)) {
    const std::size_t sent = line.find(">: {'");
    if (sent == std::string::npos) continue;
    const std::string command = line.substr(sent + 5, line.rfind('\'') - sent - 5);
    std::istringstream words(command);
    std::string c, number, first;
    words >> c >> number >> first;
    static const std::set<std::string> kWrites = {"66", "69", "6e", "79", "101", "127", "253"};
    if (kWrites.count(number) && !first.empty()) writes.push_back(command);
  }
  return writes;
}

// write --dry-run, apply --dry-run and diff read the handset and write nothing to it (its
// state file stays byte for byte); they list exactly the settings the file changes, as
// the handset's own saved file and the file tell them apart, the PIN masked; the
// commands the dry run lists are the ones the real write then sends, in order; diff
// exits 1 while the handset differs and 0 once it holds the file.
TEST_F(Cli, DryRunsAndDiffShowWhatAWriteWouldDoAndWriteNothing) {
  const TSimulatedHandset& handset = StartHandset("h");
  const fs::path stateFile = dir_.Path() / "h.state";
  const auto runOn = [&](const TSimulatedHandset& on, std::vector<std::string> words, int expected) {
    words.insert(words.end(), {"--port", on.Port(), "--quiet"});
    CliProcess cli(words, dir_.Path());
    EXPECT_EQ(cli.Wait(), expected) << words[0] << "\n" << cli.Out() << cli.Err();
    return cli.Out();
  };
  const auto run = [&](std::vector<std::string> words, int expected) {
    return runOn(handset, std::move(words), expected);
  };
  run({"read", "--out", "own.xml"}, 0);
  const std::string before = ReadFile(stateFile);
  ASSERT_FALSE(before.empty());

  // What the file changes, from the two files: of the settings write all writes (write),
  // or of the template's (apply).
  const auto held = FileValues(ReadFile(Path("own.xml")));
  const auto wanted = FileValues(ReadFile(kTemplate));
  const auto changes = [&](const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    for (const std::string& name : names) {
      const std::string was = TrimSpaces(held.count(name) ? held.at(name) : "(none)");
      const std::string now = TrimSpaces(wanted.count(name) ? wanted.at(name) : "(none)");
      if (was == now) continue;
      lines.push_back(IsSecretElement(name) ? name + ": '" + std::string(was.size(), '*') + "' -> '" +
                                                  std::string(now.size(), '*') + "'"
                                            : name + ": '" + was + "' -> '" + now + "'");
    }
    return lines;
  };
  const std::vector<std::string> expected = changes(WrittenElementNames(false));
  ASSERT_GE(expected.size(), 3u) << "the template changes several settings";

  const std::string dryWrite = run({"write", kTemplate, "--dry-run", "--log", "dry.log"}, 0);
  EXPECT_EQ(ReadFile(stateFile), before) << "a dry run writes nothing";
  EXPECT_TRUE(Has(dryWrite, "dry run, nothing written: " + std::to_string(expected.size()) +
                                " setting(s) would change")) << dryWrite;
  EXPECT_EQ(Indented(dryWrite, 2).size(), expected.size() + 1) << dryWrite;
  std::vector<std::string> listed = Indented(dryWrite, 2);
  listed.pop_back();  // the line that counts the commands
  EXPECT_EQ(listed, expected) << dryWrite;
  EXPECT_FALSE(Has(dryWrite, wanted.at("pin"))) << "the PIN is masked";
  const std::vector<std::string> commands = Indented(dryWrite, 4);
  ASSERT_FALSE(commands.empty()) << dryWrite;
  const std::string dryLog = ReadFile(Path("dry.log"));
  EXPECT_TRUE(WritesInLog(dryLog).empty()) << "the dry run's log shows no write as sent";
  EXPECT_TRUE(Has(dryLog, "'c 4'")) << "it says goodbye";

  const std::string differs = run({"diff", kTemplate}, cli::kExitDifference);
  EXPECT_EQ(Indented(differs, 2), expected) << differs;
  EXPECT_TRUE(Indented(differs, 4).empty()) << "diff lists no commands";
  EXPECT_TRUE(Has(run({"diff", "own.xml"}, 0), "holds the file"));
  EXPECT_EQ(ReadFile(stateFile), before);

  // The real write sends exactly the commands the dry run listed.
  run({"write", kTemplate, "--log", "real.log"}, 0);
  EXPECT_NE(ReadFile(stateFile), before);
  EXPECT_EQ(WritesInLog(ReadFile(Path("real.log"))), commands);
  EXPECT_TRUE(Has(run({"diff", kTemplate}, 0), "holds the file"));

  // apply --dry-run on a second handset in the same factory state: the template's
  // changes, no backup, nothing written; then a real apply sends its commands.
  const TSimulatedHandset& other = StartHandset("g");
  const std::string otherBefore = ReadFile(dir_.Path() / "g.state");
  const std::string dryApply = runOn(other, {"apply", kTemplate, "--dry-run"}, 0);
  EXPECT_EQ(ReadFile(dir_.Path() / "g.state"), otherBefore);
  EXPECT_FALSE(fs::exists(dir_.Path() / "config_031620123456.xml")) << "no backup";
  listed = Indented(dryApply, 2);
  ASSERT_FALSE(listed.empty()) << dryApply;
  listed.pop_back();
  EXPECT_EQ(listed, changes(TemplateElementNames(false))) << dryApply;
  const std::vector<std::string> applyCommands = Indented(dryApply, 4);
  runOn(other, {"apply", kTemplate, "--backup-dir", "b", "--log", "apply.log"}, 0);
  EXPECT_EQ(WritesInLog(ReadFile(Path("apply.log"))), applyCommands);

  // The writes of the access code, the SARI (switched off) and the alarm number too.
  std::string more = ReadFile(kTemplate);
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"<ac value=\"0000\"/>", "<ac value=\"9753\"/>"},
           {"<cb_sari_off value=\"false\"/>", "<cb_sari_off value=\"true\"/>"},
           {"<alarmnr value=\"4711\"/>", "<alarmnr value=\"4712\"/>"}}) {
    ASSERT_TRUE(Has(more, from)) << from;
    more.replace(more.find(from), from.size(), to);
  }
  dir_.Write("more.xml", more);
  const TSimulatedHandset& third = StartHandset("m");
  const std::string dryMore = runOn(third, {"write", "more.xml", "--dry-run"}, 0);
  const std::vector<std::string> moreCommands = Indented(dryMore, 4);
  for (const char* write : {"c 66 34 **** ****", "c 127 1 ", "c 69 "}) {
    EXPECT_TRUE(std::any_of(moreCommands.begin(), moreCommands.end(),
                            [&](const std::string& c) { return c.rfind(write, 0) == 0; }))
        << write << "\n" << dryMore;
  }
  EXPECT_FALSE(Has(dryMore, "9753")) << "the access code is masked";
  runOn(third, {"write", "more.xml", "--log", "more.log"}, cli::kExitDifference);  // the SARI reads back empty
  EXPECT_EQ(WritesInLog(ReadFile(Path("more.log"))), moreCommands);
}

// The places where `digits` stand as a field of their own (not inside a longer number),
// each shown with its line; "" when there are none.
std::string StandingAlone(const std::string& text, const std::string& digits) {
  std::string found;
  const auto isHex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  for (std::size_t at = text.find(digits); at != std::string::npos;
       at = text.find(digits, at + 1)) {
    const std::size_t end = at + digits.size();
    if ((at > 0 && isHex(text[at - 1])) || (end < text.size() && isHex(text[end]))) continue;
    const std::size_t from = text.rfind('\n', at);
    const std::size_t to = text.find('\n', at);
    found += text.substr(from == std::string::npos ? 0 : from + 1,
                         to == std::string::npos ? std::string::npos : to - from) + "\n";
  }
  return found;
}

// The PIN and the access code reach the handset and the saved file, but no output,
// progress line or log of kavo-cli, however the command that carries them is spelt and
// whether it is the technician's own or one of the read-all run's.
TEST_F(Cli, PinAndAccessCodeNeverShowInOutputProgressOrLog) {
  const TSimulatedHandset& handset = StartHandset("h");
  std::string shown;
  const auto run = [&](const std::vector<std::string>& words) {
    CliProcess cli(words, dir_.Path());
    EXPECT_EQ(cli.Wait(), 0) << cli.Err();
    shown += cli.Out() + cli.Err();
    return cli.Out();
  };
  run({"send", "c 66 00 4321 ffff", "--port", handset.Port(), "--log", "send1.log"});
  run({"send", "c 66 034 ffff 2468", "--port", handset.Port(), "--log", "send2.log"});
  ASSERT_EQ(State("h").at("register_00").substr(0, 4), "4321") << "the handset took the PIN";
  run({"read", "--port", handset.Port(), "--out", "h.xml", "--log", "read.log"});
  const std::string pinAnswer = run({"send", "c 67 0", "--port", handset.Port()});
  const std::string acAnswer = run({"send", "c 67 034", "--port", handset.Port(), "--log",
                                    "send3.log"});
  EXPECT_TRUE(Has(pinAnswer, "r 0 **** ****")) << pinAnswer;
  EXPECT_TRUE(Has(acAnswer, "r 0 **** ****")) << acAnswer;
  for (const char* log : {"send1.log", "send2.log", "read.log", "send3.log"}) {
    shown += ReadFile(dir_.Path() / log);
  }
  EXPECT_TRUE(Has(shown, "{'c 67 33'0dh 0ah}")) << "the other commands are traced";
  // A digit run of a trace's millisecond stamp ("1184321[3]") may hold the same digits
  // by chance; the secrets stand alone as a field of their own.
  EXPECT_EQ(StandingAlone(shown, "4321"), "");
  EXPECT_EQ(StandingAlone(shown, "2468"), "");
  const std::string file = ReadFile(dir_.Path() / "h.xml");
  EXPECT_TRUE(Has(file, "\"4321\"")) << "the file holds the PIN: a restore needs it";
  EXPECT_TRUE(Has(file, "\"2468\""));
}

// A file's PC number is written only by its own button: write says so and never counts
// it as verified.
TEST_F(Cli, APcNumberInTheFileIsReportedAsNotWritten) {
  const TSimulatedHandset& handset = StartHandset("h");
  std::string file = ReadFile(kTemplate);
  const std::string empty = "<pcnummer value=\"\"/>";
  ASSERT_NE(file.find(empty), std::string::npos);
  file.replace(file.find(empty), empty.size(), "<pcnummer value=\"0815\"/>");
  std::ofstream(Path("pc.xml")) << file;
  const std::string before = State("h").at("pc_number");
  CliProcess write({"write", Path("pc.xml"), "--port", handset.Port(), "--quiet"}, dir_.Path());
  EXPECT_EQ(write.Wait(), 0) << write.Err();
  EXPECT_TRUE(Has(write.Out(), "PC number not written")) << write.Out();
  EXPECT_EQ(State("h").at("pc_number"), before) << "write all leaves it";
}

// A busy timer of FF (1300 s) shows as 1280 s. A file that changes only the confirmation
// leaves FF; one that changes the timer replaces it, and write says what it replaced.
TEST_F(Cli, WriteKeepsABusyTimerTheEditorsCannotShowAndNamesItWhenReplaced) {
  const TSimulatedHandset& handset = StartHandset("h");
  {
    CliProcess send({"send", "c 66 38 0001 00ff", "--port", handset.Port()}, dir_.Path());
    ASSERT_EQ(send.Wait(), 0) << send.Err();
  }
  CliProcess read({"read", "--port", handset.Port(), "--out", Path("h.xml")}, dir_.Path());
  ASSERT_EQ(read.Wait(), 0) << read.Err();
  const std::string file = ReadFile(Path("h.xml"));
  const auto with = [&](const std::string& from, const std::string& to) {
    std::string changed = file;
    const std::size_t at = changed.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) changed.replace(at, from.size(), to);
    return changed;
  };
  std::ofstream(Path("confirmation.xml"))
      << with("<cb_confirmation value=\"true\"/>", "<cb_confirmation value=\"false\"/>");
  std::ofstream(Path("timer.xml")) << with("<busytimer value=\"1280\"/>", "<busytimer value=\"1000\"/>");

  CliProcess confirmation({"write", Path("confirmation.xml"), "--port", handset.Port(), "--quiet"},
                          dir_.Path());
  EXPECT_EQ(confirmation.Wait(), 0) << confirmation.Err();
  EXPECT_EQ(State("h").at("register_38"), "0000 00FF");
  EXPECT_FALSE(Has(confirmation.Out(), "held")) << confirmation.Out();

  CliProcess timer({"write", Path("timer.xml"), "--port", handset.Port(), "--quiet"}, dir_.Path());
  EXPECT_EQ(timer.Wait(), 0) << timer.Err();
  EXPECT_EQ(State("h").at("register_38"), "0001 00C3");
  EXPECT_TRUE(Has(timer.Out(), "written and verified")) << timer.Out();
  EXPECT_TRUE(Has(timer.Out(), "busy timer: the handset held 1300 s (FF), now 1000 s"))
      << timer.Out();
}

// A handset that answers "r 1" to the shock, ring and phrase registers holds none of a
// template's values there: apply says so in its row and exits 1, never "OK".
TEST_F(Cli, ApplyReportsSettingsTheHandsetDoesNotSupport) {
  const TSimulatedHandset& handset = StartHandset("h", {"--profile", "limited"});
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--backup-dir",
                    dir_.Path().string(), "--quiet"},
                   dir_.Path());
  EXPECT_EQ(apply.Wait(), 1) << apply.Out() << apply.Err();
  EXPECT_FALSE(Has(apply.Out(), " OK")) << apply.Out();
  for (const char* element : {"ring_type: not supported by this handset",
                              "phrase: not supported by this handset",
                              "shockssecMorvan: not supported by this handset"}) {
    EXPECT_TRUE(Has(apply.Out(), element)) << apply.Out();
  }
}

// A file value the editors would refuse typed, or clamp, refuses the file before
// anything is written: exit 4, the element, the value and the rule named.
TEST_F(Cli, AValueTheEditorsWouldRefuseIsRefusedBeforeAnythingIsWritten) {
  const TSimulatedHandset& handset = StartHandset("h");
  CliProcess read({"read", "--port", handset.Port(), "--out", Path("h.xml")}, dir_.Path());
  ASSERT_EQ(read.Wait(), 0) << read.Err();
  std::string file = ReadFile(Path("h.xml"));
  const std::size_t at = file.find("<alarmnr value=\"");
  ASSERT_NE(at, std::string::npos);
  const std::size_t from = at + 16;
  file.replace(from, file.find('"', from) - from, "0049 89-123");
  std::ofstream(Path("bad.xml")) << file;
  const auto before = State("h");
  CliProcess write({"write", Path("bad.xml"), "--port", handset.Port(), "--quiet"}, dir_.Path());
  EXPECT_EQ(write.Wait(), cli::kExitFileOrUsage) << write.Out();
  EXPECT_TRUE(Has(write.Err(), "alarmnr: '0049 89-123' refused")) << write.Err();
  EXPECT_TRUE(Has(write.Err(), "only the digits 0 to 9, * and #")) << write.Err();
  EXPECT_EQ(State("h"), before) << "nothing written";
}

// A template's PC number is not written by apply either: its row says so.
TEST_F(Cli, ApplyReportsATemplatesPcNumberAsNotWritten) {
  const TSimulatedHandset& handset = StartHandset("h");
  std::string file = ReadFile(kTemplate);
  const std::string empty = "<pcnummer value=\"\"/>";
  ASSERT_NE(file.find(empty), std::string::npos);
  file.replace(file.find(empty), empty.size(), "<pcnummer value=\"0815\"/>");
  std::ofstream(Path("pc.xml")) << file;
  CliProcess apply({"apply", Path("pc.xml"), "--port", handset.Port(), "--backup-dir",
                    dir_.Path().string(), "--quiet"},
                   dir_.Path());
  EXPECT_EQ(apply.Wait(), 0) << apply.Err();
  EXPECT_TRUE(Has(apply.Out(), " OK; PC number not written")) << apply.Out();
}

// Three handsets in turn in one cradle: each is programmed, verified and backed up,
// taken out ("r6"), and the next, with its own serial number, goes in.
TEST_F(Cli, ApplyRepeatProgramsHandsetAfterHandsetWithBackupsAndAReport) {
  TSimulatedHandset& handset = StartHandset("h", {"--serial-numbers", "101,102,103"});
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--repeat", "--backup-dir",
                    "backups", "--report", "report.csv", "--log", "log.txt"},
                   dir_.Path());
  for (std::size_t handsetNo = 1; handsetNo <= 3; ++handsetNo) {
    ASSERT_TRUE(apply.WaitForLines(handsetNo, std::chrono::seconds(30)))
        << handsetNo << "\n" << apply.Out() << apply.Err();
    EXPECT_EQ(State("h").at("register_2B").substr(0, 4), "004D") << handsetNo;
    if (handsetNo < 3) {
      ASSERT_EQ(::kill(handset.Pid(), SIGUSR1), 0);
    }
  }
  apply.Signal(SIGINT);
  EXPECT_EQ(apply.Wait(), 0) << apply.Err();

  const std::vector<std::string> results = Lines(apply.Out());
  ASSERT_EQ(results.size(), 3u) << apply.Out();
  const char* serials[] = {"031620000101", "031620000102", "031620000103"};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(Has(results[i], handset.Port() + ": " + serials[i])) << results[i];
    EXPECT_TRUE(Has(results[i], " OK")) << results[i];
    EXPECT_TRUE(fs::is_regular_file(dir_.Path() / "backups" /
                                    ("config_" + std::string(serials[i]) + ".xml")));
  }
  // Each backup holds the handset as it came, before the template.
  EXPECT_TRUE(Has(ReadFile(Path("backups/config_031620000102.xml")), "<rangeal value=\"  0\"/>"));
  const std::vector<std::string> rows = Lines(ReadFile(Path("report.csv")));
  ASSERT_EQ(rows.size(), 4u) << ReadFile(Path("report.csv"));
  EXPECT_TRUE(Has(rows[0], "serial_number,check_character,firmware,time"));
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_TRUE(Has(rows[i], serials[i - 1])) << rows[i];
    EXPECT_TRUE(Has(rows[i], ",OK,")) << rows[i];
    EXPECT_TRUE(Has(rows[i], "config_" + std::string(serials[i - 1]) + ".xml")) << rows[i];
  }
  // Ctrl-C: the handset was let go with "c 4"; no secret reached the log.
  const std::string log = ReadFile(Path("log.txt"));
  EXPECT_TRUE(Has(log, ">: {'c 4'0dh 0ah}")) << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
  EXPECT_FALSE(Has(log, "c 66 0 4711"));
  EXPECT_EQ(fs::status(Path("log.txt")).permissions() & fs::perms::others_read, fs::perms::none);
}

TEST_F(Cli, ApplyReportsTheSettingAHandsetDidNotTake) {
  const TSimulatedHandset& handset = StartHandset("h", {"--ignore-write", "2B"});
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--report", "report.csv"},
                   dir_.Path());
  EXPECT_EQ(apply.Wait(), cli::kExitDifference) << apply.Err();
  EXPECT_TRUE(Has(apply.Out(), "DIFFERS: cb_range_off: wrote 'false', read 'true'; rangeal: "
                               "wrote ' 77', read '  0'"))
      << apply.Out();
  EXPECT_TRUE(Has(ReadFile(Path("report.csv")), ",DIFFERS,"));
  EXPECT_EQ(State("h").at("register_00").substr(0, 4), "4711") << "the other settings were written";
}

// Two cradles: both loops run at once, so the whole takes less than the two handsets'
// times one after the other; every line names its port.
TEST_F(Cli, ApplyOnTwoPortsRunsBothLoopsAtOnce) {
  const TSimulatedHandset& first = StartHandset("a");
  const TSimulatedHandset& second = StartHandset("b");
  CliProcess apply({"apply", kTemplate, "--port", first.Port(), "--port", second.Port(),
                    "--report", "report.csv"},
                   dir_.Path());
  ASSERT_EQ(apply.Wait(), 0) << apply.Err();
  const std::vector<std::string> results = Lines(apply.Out());
  ASSERT_EQ(results.size(), 2u) << apply.Out();
  // Not a terminal: plain lines, and the summary at the end.
  EXPECT_FALSE(Has(apply.Err(), "\033")) << apply.Err();
  EXPECT_TRUE(Has(apply.Err(), "\napply: 2 handset(s) done: 2 OK, 0 differing, 0 lost, 0 failed; ")) << apply.Err();
  // Each handset's run from the report: when it began (whole seconds) and how long it took.
  std::vector<std::pair<std::time_t, double>> runs;
  for (const TSimulatedHandset* handset : {&first, &second}) {
    bool named = false;
    for (const std::string& line : results) named = named || line.rfind(handset->Port() + ": ", 0) == 0;
    EXPECT_TRUE(named) << handset->Port() << "\n" << apply.Out();
  }
  for (const std::string& row : Lines(ReadFile(Path("report.csv")))) {
    if (row.rfind("port,", 0) == 0) continue;
    std::vector<std::string> fields;
    std::stringstream in(row);
    for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
    ASSERT_GE(fields.size(), 7u) << row;
    std::tm began{};
    std::istringstream(fields[4]) >> std::get_time(&began, "%Y-%m-%d %H:%M:%S");
    began.tm_isdst = -1;
    runs.emplace_back(std::mktime(&began), std::stod(fields[5]));
  }
  // The runs overlap: one began before the other ended (a second more for the whole
  // seconds). One after the other, the second would begin only after the first's run,
  // its goodbye and the next wake-up.
  ASSERT_EQ(runs.size(), 2u);
  const double apart = std::abs(std::difftime(runs[0].first, runs[1].first));
  EXPECT_LT(apart + 1.0, std::min(runs[0].second, runs[1].second))
      << "the two handsets were programmed one after the other";
  EXPECT_EQ(State("a").at("register_2B").substr(0, 4), "004D");
  EXPECT_EQ(State("b").at("register_2B").substr(0, 4), "004D");
}

// The log of a run: waits until `part` shows in it after its first `from` characters.
bool WaitForLog(const fs::path& log, const std::string& part, std::size_t from = 0,
                std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    const std::string text = ReadFile(log);
    if (text.size() > from && text.find(part, from) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// ---- kavo-cli's own files: the log, the report and the backups. ----

// A name that is no regular file, or a regular file that is no report of these
// columns, is refused with exit 4 before any cradle is touched (the port named does
// not exist: a connection tried first would end with exit 3). Nothing is written to
// it, and a pipe does not make kavo-cli wait for a reader.
struct OwnFileCase {
  const char* title;
  const char* option;  // "--log" (with read) or "--report" (with apply)
  const char* kind;    // what is at the name
  const char* message;
};

class CliOwnFiles : public ::testing::TestWithParam<OwnFileCase> {};

TEST_P(CliOwnFiles, AreRefusedBeforeAnythingRuns) {
  const OwnFileCase& c = GetParam();
  apptest::TempWorkDir dir;
  const std::string name = (dir.Path() / "out.file").string();
  const std::string kind = c.kind;
  const std::string other = "somebody's text\n";
  dir.Write("other.txt", other);
  if (kind == "fifo") {
    ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0);
  } else if (kind == "link to /dev/full") {
    fs::create_symlink("/dev/full", name);
  } else if (kind == "link to a file") {
    fs::create_symlink(dir.Path() / "other.txt", name);
  } else if (kind == "folder") {
    fs::create_directory(name);
  } else if (kind == "another file") {
    dir.Write("out.file", other);
  }
  const std::string path = kind == "device" ? "/dev/full" : name;
  std::vector<std::string> words =
      std::string(c.option) == "--log"
          ? std::vector<std::string>{"read", "--port", "/nonexistent/cradle", "--log", path}
          : std::vector<std::string>{"apply", kTemplate, "--port", "/nonexistent/cradle",
                                     "--report", path, "--backup-dir", "b"};
  CliProcess cli(words, dir.Path());
  EXPECT_EQ(cli.Wait(std::chrono::seconds(10)), cli::kExitFileOrUsage) << cli.Err();
  EXPECT_TRUE(Has(cli.Err(), c.message)) << cli.Err();
  EXPECT_EQ(ReadFile(dir.Path() / "other.txt"), other) << "the file a link names is untouched";
  if (kind == "another file") {
    EXPECT_EQ(ReadFile(name), other);
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "b")) << "nothing ran";
}

const OwnFileCase kOwnFileCases[] = {
    {"LogFifo", "--log", "fifo", "is a pipe (FIFO)"},
    {"LogDevice", "--log", "device", "/dev/full is a device"},
    {"LogLinkToDevFull", "--log", "link to /dev/full", "is a symbolic link"},
    {"LogLinkToAFile", "--log", "link to a file", "is a symbolic link"},
    {"LogFolder", "--log", "folder", "is a folder"},
    {"ReportFifo", "--report", "fifo", "is a pipe (FIFO)"},
    {"ReportDevice", "--report", "device", "/dev/full is a device"},
    {"ReportLinkToDevFull", "--report", "link to /dev/full", "is a symbolic link"},
    {"ReportLinkToAFile", "--report", "link to a file", "is a symbolic link"},
    {"ReportFolder", "--report", "folder", "is a folder"},
    {"ReportOverAnotherFile", "--report", "another file", "is not a report of these columns"},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliOwnFiles, ::testing::ValuesIn(kOwnFileCases),
                         [](const auto& info) { return std::string(info.param.title); });

// An existing log is never written to: the new one takes the next free name. A new
// log and a new report are their owner's only.
TEST_F(Cli, ALogNeverOverwritesAnEarlierOne) {
  const TSimulatedHandset& handset = StartHandset("h");
  dir_.Write("log.txt", "the earlier log\n");
  dir_.Write("log_2.txt", "the one before\n");
  CliProcess read({"read", "--port", handset.Port(), "--out", "h.xml", "--log", "log.txt"},
                  dir_.Path());
  ASSERT_EQ(read.Wait(), 0) << read.Err();
  EXPECT_EQ(ReadFile(Path("log.txt")), "the earlier log\n");
  EXPECT_EQ(ReadFile(Path("log_2.txt")), "the one before\n");
  EXPECT_TRUE(Has(read.Err(), "log.txt exists: this log is log_3.txt")) << read.Err();
  EXPECT_TRUE(Has(ReadFile(Path("log_3.txt")), ">: {'c 34'0dh 0ah}"));
  struct stat info {};
  ASSERT_EQ(::stat(Path("log_3.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// The same handset twice: the report of the first run gets the second run's row (one
// header), and the second backup takes a new name beside the first, which stays.
TEST_F(Cli, AReportOfTheSameColumnsIsAddedToAndABackupIsNeverReplaced) {
  const TSimulatedHandset& handset = StartHandset("h");
  const auto apply = [&] {
    CliProcess cli({"apply", kTemplate, "--port", handset.Port(), "--backup-dir", "b", "--report",
                    "report.csv", "--quiet"},
                   dir_.Path());
    EXPECT_EQ(cli.Wait(), 0) << cli.Err();
  };
  const mode_t previousMask = ::umask(022);
  apply();
  ::umask(previousMask);
  const std::string firstBackup = ReadFile(Path("b/config_031620123456.xml"));
  ASSERT_TRUE(Has(firstBackup, "<rangeal value=\"  0\"/>")) << "the handset as it came";
  apply();
  const std::vector<std::string> rows = Lines(ReadFile(Path("report.csv")));
  ASSERT_EQ(rows.size(), 3u) << ReadFile(Path("report.csv"));
  EXPECT_EQ(rows[0].rfind("port,serial_number,", 0), 0u);
  EXPECT_TRUE(Has(rows[1], "b/config_031620123456.xml")) << rows[1];
  EXPECT_TRUE(Has(rows[2], "b/config_031620123456_2.xml")) << rows[2];
  EXPECT_EQ(ReadFile(Path("b/config_031620123456.xml")), firstBackup);
  EXPECT_TRUE(Has(ReadFile(Path("b/config_031620123456_2.xml")), "<rangeal value=\" 77\"/>"))
      << "the second backup holds the handset as the template left it";
  struct stat info {};
  for (const char* file : {"report.csv", "b/config_031620123456.xml", "b/config_031620123456_2.xml"}) {
    ASSERT_EQ(::stat(Path(file).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << file;
  }
}

// Two cradles at once, two handsets with the same serial number from two makers: each
// backup is named by its handset's full serial number, and neither replaces the other.
TEST_F(Cli, HandsetsWithTheSameSerialNumberFromTwoMakersNeverShareABackup) {
  const TSimulatedHandset& own = StartHandset("a", {"--serial-numbers", "4711"});
  const TSimulatedHandset& foreign =
      StartHandset("b", {"--profile", "foreign", "--serial-numbers", "4711"});
  CliProcess apply({"apply", kTemplate, "--port", own.Port(), "--port", foreign.Port(),
                    "--backup-dir", "b", "--quiet"},
                   dir_.Path());
  apply.Wait();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_.Path() / "b")) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"config_012340004711.xml", "config_031620004711.xml"}))
      << apply.Out() << apply.Err();
  EXPECT_TRUE(Has(ReadFile(Path("b/config_012340004711.xml")), "\"012340004711\""));
  EXPECT_TRUE(Has(ReadFile(Path("b/config_031620004711.xml")), "\"031620004711\""));
}

// A log or report that cannot be written (the disk is full: here the file-size limit)
// ends the command with exit 4 and says which file, never exit 0 with a file cut short.
TEST_F(Cli, ALogOrReportThatCannotBeWrittenEndsWithExit4) {
  const TSimulatedHandset& handset = StartHandset("h");
  constexpr rlim_t kLimit = 8000;
  {
    CliProcess read({"read", "--port", handset.Port(), "--out", "h.xml", "--log", "log.txt"},
                    dir_.Path(), kLimit);
    EXPECT_EQ(read.Wait(), cli::kExitFileOrUsage) << read.Err();
    EXPECT_TRUE(Has(read.Err(), "the log file log.txt cannot be written: File too large")) << read.Err();
  }
  // A report a row no longer fits into.
  std::string report =
      "port,serial_number,check_character,firmware,time,seconds,result,differences,backup_file\n";
  while (report.size() < kLimit - 20) report += "earlier,row\n";
  dir_.Write("report.csv", report);
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--backup-dir", "b", "--report",
                    "report.csv"},
                   dir_.Path(), kLimit);
  EXPECT_EQ(apply.Wait(), cli::kExitFileOrUsage) << apply.Err();
  EXPECT_TRUE(Has(apply.Err(), "the report report.csv cannot be written: File too large")) << apply.Err();
  EXPECT_TRUE(Has(apply.Out(), " OK")) << "the handset's own result is still told";
  EXPECT_EQ(ReadFile(Path("report.csv")).rfind(report, 0), 0u) << "the earlier rows stay";
}

// The control bytes of a text: every byte below 0x20 but the line end (in a log also
// a CR right before it), DEL, the C1 controls and bytes that never occur in UTF-8.
std::string ControlBytes(const std::string& text, bool crBeforeLf) {
  std::string found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool lineEnd = c == '\n' || (crBeforeLf && c == '\r' && i + 1 < text.size() &&
                                       (text[i + 1] == '\n' || text[i + 1] == '\r'));
    const bool control = (c < 0x20 && !lineEnd) || c == 0x7F ||
                         (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) < 0xA0);
    if (control || c >= 0xF8) found += std::to_string(i) + ":" + std::to_string(c) + " ";
  }
  return found;
}

// Bytes from the handset (an answer, its firmware text) reach the terminal and the log
// only escaped: no control character, no byte that is no UTF-8, and the escapes give
// back what the handset sent. The report stays a valid CSV when a field holds them
// (here the port's name, a link with control characters, a comma and a quote).
TEST_F(Cli, ControlCharactersFromTheHandsetAreShownEscaped) {
  // "V6-" BEL ESC "[31m" DEL, U+0085 (C1), a byte that is no UTF-8, the text "\x07",
  // a comma, a quote and a "ü".
  const std::string hex = "56362d071b5b33316d7fc285ff5c7830372c22c3bc";
  const std::string escaped = "V6-\\x07\\x1b[31m\\x7f\\xc2\\x85\\xff\\\\x07,\"\xC3\xBC";
  const TSimulatedHandset& handset = StartHandset("h", {"--answer-hex", "c 6d=72203020" + hex});
  const TSimulatedHandset& firmware = StartHandset("f", {"--firmware-hex", hex});
  const std::string port = Path("cradle\x07\x1b[1m,\"x");
  fs::create_symlink(handset.Port(), port);
  std::string terminal, logs;
  {
    CliProcess send({"send", "c 6d", "--port", port, "--log", "send.log"}, dir_.Path());
    EXPECT_EQ(send.Wait(), 0) << send.Err();
    EXPECT_TRUE(Has(send.Out(), "r 0 " + escaped)) << send.Out();
    terminal += send.Out() + send.Err();
  }
  {
    CliProcess apply({"apply", kTemplate, "--port", port, "--backup-dir", "b", "--report",
                      "report.csv", "--log", "apply.log"},
                     dir_.Path());
    EXPECT_EQ(apply.Wait(), 0) << apply.Err();
    EXPECT_TRUE(Has(apply.Out(), "cradle\\x07\\x1b[1m,\"x: 031620123456")) << apply.Out();
    terminal += apply.Out() + apply.Err();
  }
  {
    // A firmware text with control characters: however the run ends, it is shown
    // escaped and only so.
    CliProcess read({"read", "--port", firmware.Port(), "--out", "f.xml", "--log", "read.log"},
                    dir_.Path());
    read.Wait();
    terminal += read.Out() + read.Err();
  }
  const std::string report = ReadFile(Path("report.csv"));
  const std::vector<std::string> rows = Lines(report);
  ASSERT_EQ(rows.size(), 2u) << report;
  // The field holds a comma and a quote: quoted, the quote doubled.
  EXPECT_EQ(rows[1].rfind("\"" + dir_.Path().string() + "/cradle\\x07\\x1b[1m,\"\"x\",\"=\"\"031620123456\"\"\",", 0), 0u)
      << rows[1];
  for (const char* log : {"send.log", "apply.log", "read.log"}) logs += ReadFile(Path(log));
  EXPECT_TRUE(Has(ReadFile(Path("send.log")), "r 0 " + escaped)) << "the answer, escaped";
  EXPECT_TRUE(Has(ReadFile(Path("read.log")), escaped)) << "the firmware text, escaped";

  EXPECT_EQ(ControlBytes(terminal, false), "");
  EXPECT_EQ(ControlBytes(report, false), "");
  EXPECT_EQ(ControlBytes(logs, true), "");
}

// The commands a log shows as sent, in order, as their text between the quotes.
std::vector<std::string> SentCommands(const std::string& log) {
  std::vector<std::string> commands;
  const std::string mark = ">: {'";
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    const std::size_t from = at + mark.size();
    commands.push_back(log.substr(from, log.find('\'', from) - from));
  }
  return commands;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Ctrl-C ends a read at once and a write once the command in flight is answered, then
// says goodbye ("c 4"): on a slow handset the command ends within a second and the
// goodbye, where finishing the run would take several seconds.
struct CtrlCCase {
  const char* title;
  std::vector<std::string> words;  ///< the command and its own words; --port, --log follow
  const char* during;              ///< the command in the log that shows the run under way
  const char* stopped;             ///< what the message or the row says
  bool writing;                    ///< the run stopped is a write
};

class CliCtrlC : public Cli, public ::testing::WithParamInterface<CtrlCCase> {};

TEST_P(CliCtrlC, EndsTheRunWithinASecondAndSaysGoodbye) {
  const CtrlCCase& c = GetParam();
  // 400 ms for each answer: the read-all run takes some 8 s, the write run some 3 s.
  const TSimulatedHandset& handset = StartHandset("h", {"--answer-delay", "400"});
  std::vector<std::string> words = c.words;
  words.insert(words.end(), {"--port", handset.Port(), "--log", "log.txt"});
  CliProcess cli(words, dir_.Path());
  ASSERT_TRUE(WaitForLog(Path("log.txt"), c.during)) << cli.Err();
  const auto signalled = std::chrono::steady_clock::now();
  cli.Signal(SIGINT);
  EXPECT_EQ(cli.Wait(), cli::kExitInterrupted) << cli.Err();
  // A second for the answer in flight, the goodbye's answer, and a margin for a busy machine.
  EXPECT_LT(SecondsSince(signalled), 4.5);
  const std::string log = ReadFile(Path("log.txt"));
  EXPECT_TRUE(Has(log, "PORT closed!"));
  EXPECT_TRUE(Has(cli.Out() + cli.Err(), c.stopped)) << cli.Out() << cli.Err();
  // The goodbye came after the last command's answer: none was left in flight.
  const std::size_t goodbye = log.rfind(">: {'c 4'0dh 0ah}");
  ASSERT_NE(goodbye, std::string::npos) << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
  const std::size_t lastCommand = log.rfind(">: {'", goodbye - 1);
  ASSERT_NE(lastCommand, std::string::npos);
  EXPECT_FALSE(fs::exists(Path("h.xml"))) << "nothing saved after Ctrl-C";
  if (c.writing) {
    // The run did not go on to its end: a write of this template is 7 commands.
    const std::vector<std::string> sent = SentCommands(log);
    EXPECT_LT(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& command) { return command.rfind("c 66 ", 0) == 0; }),
              7);
    // The command in flight was answered before the goodbye; the first write (the PIN)
    // was in flight at Ctrl-C, and the handset took it.
    EXPECT_TRUE(Has(log.substr(lastCommand, goodbye - lastCommand), "<(0x0a):r 0"))
        << log.substr(lastCommand, goodbye - lastCommand);
    EXPECT_EQ(State("h").at("register_00").substr(0, 4), "4711");
  }
}

// --timeout is the limit of the whole command. On a handset that answers every command,
// slowly, each step keeps within its own limit, but the whole write does not fit in
// 12 s: it ends when they are out, says what it was doing and says goodbye.
TEST_F(Cli, TheTimeoutLimitsTheWholeCommand) {
  const TSimulatedHandset& handset = StartHandset("h", {"--answer-delay", "200"});
  const auto start = std::chrono::steady_clock::now();
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--timeout", "12", "--log",
                    "log.txt", "--report", "report.csv"},
                   dir_.Path());
  EXPECT_EQ(apply.Wait(), cli::kExitNoHandset) << apply.Out() << apply.Err();
  // The limit, the answer in flight, the goodbye, and a margin for a busy machine.
  EXPECT_LT(SecondsSince(start), 12 + 6.0);
  EXPECT_TRUE(Has(apply.Out() + apply.Err(), "the time limit of 12 s ran out while "))
      << apply.Out() << apply.Err();
  const std::string log = ReadFile(Path("log.txt"));
  EXPECT_TRUE(Has(log, ">: {'c 4'0dh 0ah}")) << log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
  const std::string report = ReadFile(Path("report.csv"));
  EXPECT_FALSE(Has(report, ",OK,")) << report;
  // Connected within the limit (some 8 s), the handset's row says why it is not done.
  if (Lines(report).size() > 1) {
    EXPECT_TRUE(Has(report, ",TIME LIMIT: the time limit of 12 s")) << report;
  }
}

// apply --repeat ended by Ctrl-C: a handset under way is not done, so the command is
// not a success; its row says so on the terminal and in the report.
struct RepeatStopCase {
  const char* title;
  const char* during;  ///< in the log, after the second handset came in
  const char* row;     ///< what its row says
};

class CliRepeatCtrlC : public Cli, public ::testing::WithParamInterface<RepeatStopCase> {};

TEST_P(CliRepeatCtrlC, StoppingAHandsetUnderWayExits130WithItsRow) {
  const RepeatStopCase& c = GetParam();
  TSimulatedHandset& handset = StartHandset("h", {"--serial-numbers", "101,102"});
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--repeat", "--report",
                    "report.csv", "--log", "log.txt"},
                   dir_.Path());
  ASSERT_TRUE(apply.WaitForLines(1, std::chrono::seconds(30))) << apply.Err();
  const std::size_t before = ReadFile(Path("log.txt")).size();
  ASSERT_EQ(::kill(handset.Pid(), SIGUSR1), 0);
  ASSERT_TRUE(WaitForLog(Path("log.txt"), c.during, before)) << apply.Err();
  apply.Signal(SIGINT);
  EXPECT_EQ(apply.Wait(), cli::kExitInterrupted) << apply.Out() << apply.Err();
  const std::vector<std::string> results = Lines(apply.Out());
  ASSERT_EQ(results.size(), 2u) << apply.Out();
  EXPECT_TRUE(Has(results[0], "031620000101")) << results[0];
  EXPECT_TRUE(Has(results[0], " OK")) << results[0];
  EXPECT_TRUE(Has(results[1], "031620000102")) << results[1];
  EXPECT_TRUE(Has(results[1], c.row)) << results[1];
  const std::vector<std::string> rows = Lines(ReadFile(Path("report.csv")));
  ASSERT_EQ(rows.size(), 3u) << ReadFile(Path("report.csv"));
  EXPECT_TRUE(Has(rows[2], "031620000102")) << rows[2];
  EXPECT_TRUE(Has(rows[2], std::string(",INTERRUPTED: ")) && Has(rows[2], c.row)) << rows[2];
  EXPECT_TRUE(Has(ReadFile(Path("log.txt")), ">: {'c 4'0dh 0ah}"));
}

const RepeatStopCase kRepeatStopCases[] = {
    {"WhileWriting", ">: {'c 66 ", "not verified"},
    {"WhileReadingTheNextHandset", ">: {'c 67 ", "stopped while reading; nothing written"},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliRepeatCtrlC, ::testing::ValuesIn(kRepeatStopCases),
                         [](const auto& info) { return std::string(info.param.title); });

// send prints the handset's answer line, never the command as sent; a command the
// handset does not understand ("= ?" after the retries) and one it does not answer
// end with their exit codes and print no answer.
struct SendCase {
  const char* title;
  std::vector<std::string> handsetOptions;
  const char* command;
  int exitCode;
  const char* answer;   ///< the start of standard output; "" = nothing
  const char* message;  ///< in standard error
};

class CliSend : public Cli, public ::testing::WithParamInterface<SendCase> {};

// The commands a connection takes before the first manual command, counted on a
// handset like the one of the test: the wake-up (typed a character at a time) and every
// command the log shows, without the manual command and the goodbye.
int CommandsOfAConnection(const std::string& port, const fs::path& folder) {
  CliProcess send({"send", "c 1b", "--port", port, "--log", "count.log"}, folder);
  EXPECT_EQ(send.Wait(), 0) << send.Err();
  const std::vector<std::string> sent = SentCommands(ReadFile(folder / "count.log"));
  const auto commands = std::count_if(sent.begin(), sent.end(), [](const std::string& command) {
    return command.rfind("c ", 0) == 0;
  });
  return 1 + static_cast<int>(commands) - 2;
}

TEST_P(CliSend, PrintsTheAnswerLineOrFails) {
  const SendCase& c = GetParam();
  std::vector<std::string> options = c.handsetOptions;
  if (!options.empty() && options.back() == "CONNECTION") {
    // Silent after the connection: counted on a handset without the fault.
    const TSimulatedHandset& counted = StartHandset("count");
    options.back() = std::to_string(CommandsOfAConnection(counted.Port(), dir_.Path()));
  }
  const TSimulatedHandset& handset = StartHandset("h", options);
  CliProcess send({"send", c.command, "--port", handset.Port(), "--quiet"}, dir_.Path());
  EXPECT_EQ(send.Wait(), c.exitCode) << send.Err();
  const std::string out = send.Out();
  if (std::string(c.answer).empty()) {
    EXPECT_EQ(out, "");
  } else {
    EXPECT_EQ(out.rfind(c.answer, 0), 0u) << out;
    EXPECT_EQ(Lines(out).size(), 1u) << out;
  }
  EXPECT_FALSE(Has(out, "{'")) << "the command as sent is no answer: " << out;
  EXPECT_TRUE(Has(send.Err(), c.message)) << send.Err();
}

const SendCase kSendCases[] = {
    {"Answered", {}, "c 67 33", cli::kExitOk, "r 0 ", ""},
    {"NotUnderstood", {}, "x 1b", cli::kExitFileOrUsage, "",
     "the handset did not understand the command (\"= ?\")"},
    {"NotAnswered", {"--silent-after", "CONNECTION"}, "c 67 33", cli::kExitNoHandset, "",
     "no answer"},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliSend, ::testing::ValuesIn(kSendCases),
                         [](const auto& info) { return std::string(info.param.title); });

const CtrlCCase kCtrlCCases[] = {
    {"Read", {"read", "--out", "h.xml"}, ">: {'c 67 ", ": stopped while reading", false},
    {"Write", {"apply", kTemplate}, ">: {'c 66 ", "INTERRUPTED: stopped while writing; not verified", true},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliCtrlC, ::testing::ValuesIn(kCtrlCCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Bad command lines and files: a message and exit code 4, no crash, no handset touched.
struct UsageCase {
  std::vector<std::string> words;
  const char* message;
};

class CliUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(CliUsage, IsRefusedWithAMessage) {
  apptest::TempWorkDir dir;
  dir.Write("broken.xml", "<wurzelKAVELIN><pin value=");
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunCli(GetParam().words, out, err, false), cli::kExitFileOrUsage);
  EXPECT_TRUE(Has(err.str(), GetParam().message)) << err.str();
}

const UsageCase kUsageCases[] = {
    {{}, "no command"},
    {{"frobnicate"}, "unknown command frobnicate"},
    {{"read", "--frobnicate"}, "unknown option --frobnicate"},
    {{"-x", "ports"}, "unknown option -x"},
    {{"send", "c 1b", "-x"}, "unknown option -x"},
    {{"read", "--out"}, "--out needs a value"},
    {{"write", "a.xml", "b.xml"}, "too many arguments: b.xml"},
    {{"send"}, "send needs a command"},
    {{"apply"}, "apply needs a file"},
    {{"read", "--mode", "fast"}, "--mode is mini or normal"},
    {{"read", "--lang", "XX"}, "--lang is one of"},
    {{"write"}, "write needs a file"},
    {{"read", "--port", "a", "--port", "b"}, "read takes one --port"},
    {{"read", "--repeat"}, "--repeat is an option of apply"},
    {{"read", "--timeout", "soon"}, "--timeout needs a number"},
    {{"restore"}, "restore needs a serial number"},
    {{"restore", "031620123456", "--at", "18.12.2026"}, "--at is a time in UTC"},
    {{"restore", "031620123456", "--operation", "-1"}, "--operation needs the number"},
    {{"restore", "031620123456", "--operation", "0"}, "--operation needs the number"},
    {{"restore", "031620123456", "--at", "2026-12-18", "--operation", "4"}, "--at or --operation, not both"},
    {{"history", "a", "b"}, "too many arguments: b"},
    {{"register"}, "register needs export or import"},
    {{"register", "erase"}, "register export or register import BACKUP_DIR"},
    {{"register", "export"}, "register export needs --csv or --json"},
    {{"register", "export", "--csv", "--since", "yesterday"}, "--since is a time in UTC"},
    {{"register", "import"}, "register import needs BACKUP_DIR"},
    {{"register", "import", "a", "b"}, "too many arguments: b"},
    {{"history", "--csv"}, "--csv is an option of register"},
    {{"read", "--register", ""}, "--register needs a file"},
    {{"apply", "missing.xml"}, "missing.xml"},
    {{"write", "broken.xml"}, "broken.xml"},
    {{"read", "--log", "/no/such/folder/log.txt"}, "cannot create the log file"},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliUsage, ::testing::ValuesIn(kUsageCases));

TEST(CliHelp, DocumentsTheExitCodes) {
  std::ostringstream out, err;
  EXPECT_EQ(cli::RunCli({"--help"}, out, err, false), 0);
  for (const char* part : {"ports", "read", "write", "apply", "send", "--simulate", "Exit codes",
                           "  1    verification", "  3    port error"}) {
    EXPECT_TRUE(Has(out.str(), part)) << part;
  }
}

// A port the user may not open: listed with the reason and the fix. Run as root (as
// in CI), the user id of "nobody" is taken for the length of the listing.
struct PermissionCase {
  const char* title;
  gid_t group;
  mode_t mode;
  const char* fix;
};

class CliPorts : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(CliPorts, ExplainAPortWithoutPermission) {
  const PermissionCase& c = GetParam();
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  std::ostringstream out, err;
  if (const std::string why = TryPortAsNobody(pty, c.group, c.mode); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const int code = cli::RunCli({"ports", "--port", pty.SlavePath()}, out, err, false);
  ASSERT_EQ(seteuid(0), 0);
  EXPECT_EQ(code, cli::kExitPortError);
  std::string line;
  for (const std::string& l : Lines(out.str())) {
    if (l.rfind(pty.SlavePath(), 0) == 0) line = l;
  }
  EXPECT_TRUE(Has(line, "cannot be opened: " + pty.SlavePath() + ": Permission denied")) << out.str();
  EXPECT_TRUE(Has(line, c.fix)) << line;
}

const PermissionCase kPermissionCases[] = {
    {"GroupMayUseIt", 20, 0660, "sudo usermod -aG"},
    {"NoGroupToJoin", 0, 0600, "udev rule"},
};
INSTANTIATE_TEST_SUITE_P(Cases, CliPorts, ::testing::ValuesIn(kPermissionCases),
                         [](const auto& info) { return std::string(info.param.title); });


// ---- Messages, progress and the report as a technician sees them. ----

// A port that is there but may not be opened: read and write give the reason and the fix
// that `ports` gives for it, word for word.
TEST_F(Cli, ReadAndWriteOnAPortThatCannotBeOpenedGiveThePortsFix) {
  const std::string port = "/sys/kernel/notes";  // there, and not to be written, by anyone
  const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
  ASSERT_LT(fd, 0) << port << " opens here: no port that cannot be opened to try";
  std::ostringstream listOut, listErr;
  EXPECT_EQ(cli::RunCli({"ports", "--port", port}, listOut, listErr, false), cli::kExitPortError);
  std::string fix;
  for (const std::string& line : Lines(listOut.str())) {
    const std::string head = port + "  cannot be opened: ";
    if (line.rfind(head, 0) == 0) fix = line.substr(head.size());
  }
  ASSERT_GT(fix.size(), 20u) << listOut.str();
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"read", "--port", port, "--quiet"},
        std::vector<std::string>{"write", kTemplate, "--port", port, "--quiet"},
        std::vector<std::string>{"diff", kTemplate, "--port", port, "--quiet"}}) {
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunCli(words, out, err, false), cli::kExitPortError) << words[0];
    EXPECT_EQ(err.str(), "kavo-cli: " + port + ": cannot be opened: " + fix + "\n") << words[0];
  }
}

// kavo-cli in a pseudo-terminal: what the technician's terminal receives until it ends.
struct TTerminalRun {
  int code = -1;
  std::string screen;  // every byte written to the terminal
};

TTerminalRun RunInTerminal(const std::vector<std::string>& arguments, std::chrono::seconds limit) {
  std::vector<std::string> words{kCli};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  TTerminalRun run;
  int master = -1;
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  if (pid < 0) return run;
  const auto end = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  for (;;) {
    pollfd poll{master, POLLIN, 0};
    if (::poll(&poll, 1, 100) > 0) {
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n <= 0) break;  // EIO: the program ended, the terminal has no writer any more
      run.screen.append(buffer, static_cast<std::size_t>(n));
    }
    if (std::chrono::steady_clock::now() >= end) {
      ::kill(pid, SIGKILL);
      break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Three cradles on a terminal: one progress line per port, each rewritten in place (the
// cursor goes back up over the three lines); the empty cradle says "waiting for a
// handset", never "identifying"; the handset that leaves during its write gets a row
// with the reason; the run ends with a summary of the handsets.
TEST_F(Cli, ApplyOnSeveralCradlesShowsALineForEachOnATerminalAndASummary) {
  const TSimulatedHandset& good = StartHandset("a");
  const TSimulatedHandset& leaves = StartHandset("b", {"--leave-after", "32"});
  const TSimulatedHandset& empty = StartHandset("c", {"--never-wake"});
  const TTerminalRun run = RunInTerminal(
      {"apply", kTemplate, "--port", good.Port(), "--port", leaves.Port(), "--port", empty.Port(),
       "--backup-dir", Path("b"), "--timeout", "15"},
      std::chrono::seconds(60));
  EXPECT_EQ(run.code, cli::kExitNoHandset) << run.screen;
  const std::string& screen = run.screen;
  EXPECT_TRUE(Has(screen, "\033[3A")) << "the three lines are rewritten in place";
  for (const TSimulatedHandset* handset : {&good, &leaves, &empty}) {
    EXPECT_TRUE(Has(screen, "\r\033[K" + handset->Port() + ": ")) << handset->Port();
  }
  EXPECT_TRUE(Has(screen, "\r\033[K" + empty.Port() + ": waiting for a handset")) << screen;
  EXPECT_FALSE(Has(screen, empty.Port() + ": identifying")) << "nothing answered there";
  EXPECT_FALSE(Has(screen, empty.Port() + ": waking"));
  EXPECT_TRUE(Has(screen, good.Port() + ": writing"));
  EXPECT_TRUE(Has(screen, good.Port() + ": 031620123456 7 ")) << "its result line";
  EXPECT_TRUE(Has(screen, " OK")) << screen;
  EXPECT_TRUE(Has(screen, leaves.Port() + ": 031620123456 7 ")) << screen;
  EXPECT_TRUE(Has(screen, "LOST: The handset has left programming mode.")) << screen;
  EXPECT_TRUE(Has(screen, "apply: 2 handset(s) done: 1 OK, 0 differing, 1 lost, 0 failed; ")) << screen;
  EXPECT_TRUE(Has(screen, " s per handset")) << screen;
}

// The report of a real apply read by a spreadsheet (gnumeric's ssconvert, as LibreOffice
// Calc reads it): the serial number stays text with its leading zero, the time is a
// date and time. The test command installs gnumeric; only KAVO_NO_SSCONVERT=1 lets a
// machine without it pass over this check.
TEST_F(Cli, TheReportOpensInASpreadsheetWithTheSerialAsTextAndTheTimeAsADate) {
  const bool haveSsconvert = std::system("command -v ssconvert >/dev/null 2>&1") == 0;
  if (!haveSsconvert) {
    const char* skip = std::getenv("KAVO_NO_SSCONVERT");
    if (skip != nullptr && std::string(skip) == "1") GTEST_SKIP() << "KAVO_NO_SSCONVERT=1";
    FAIL() << "ssconvert is missing: install gnumeric (scripts/setup-deps.sh) or set KAVO_NO_SSCONVERT=1";
  }
  const TSimulatedHandset& handset = StartHandset("h");
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--backup-dir", "b", "--report",
                    "report.csv", "--quiet"},
                   dir_.Path());
  ASSERT_EQ(apply.Wait(), 0) << apply.Err();
  // The sheet as gnumeric holds it (uncompressed XML): each cell with its value type,
  // 60 text and 40 number (a date is a number with a date format).
  const std::string command =
      "LC_ALL=C.UTF-8 ssconvert -I Gnumeric_stf:stf_csvtab report.csv sheet.gnumeric >/dev/null 2>&1 && "
      "gzip -dc < sheet.gnumeric > sheet.xml";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(Path("report.csv"));
  const std::string sheet = ReadFile(Path("sheet.xml"));
  const auto cell = [&](int row, int column) {
    const std::string head =
        "<gnm:Cell Row=\"" + std::to_string(row) + "\" Col=\"" + std::to_string(column) + "\"";
    const std::size_t at = sheet.find(head);
    return at == std::string::npos ? std::string() : sheet.substr(at, sheet.find("</gnm:Cell>", at) - at);
  };
  EXPECT_TRUE(Has(cell(0, 1), ">serial_number")) << cell(0, 1);
  // The serial number: text, or a formula giving it, shown with its leading zero.
  const std::string serial = cell(1, 1);
  EXPECT_TRUE(Has(serial, "031620123456")) << serial;
  EXPECT_FALSE(Has(serial, "ValueType=\"40\"")) << "read as a number: " << serial;
  EXPECT_TRUE(Has(cell(1, 4), "ValueType=\"40\"") && Has(cell(1, 4), "ValueFormat=\"yyyy-mm-dd"))
      << "the time is not a date: " << cell(1, 4);
  // And as the sheet shows it: the serial number with its zero, the time as a date.
  ASSERT_EQ(std::system("LC_ALL=C.UTF-8 ssconvert -I Gnumeric_stf:stf_csvtab report.csv shown.csv "
                        ">/dev/null 2>&1"),
            0);
  const std::vector<std::string> shown = Lines(ReadFile(Path("shown.csv")));
  ASSERT_EQ(shown.size(), 2u) << ReadFile(Path("shown.csv"));
  EXPECT_TRUE(Has(shown[1], ",031620123456,")) << shown[1];
}

// ---- The handset register: recorded by every command, read by history, restore, export. ----

/// kavo-cli run in this process (the commands that touch no handset take no tick).
struct TInProcess {
  int code;
  std::string out, err;
};
TInProcess RunHere(const std::vector<std::string>& words) {
  std::ostringstream out, err;
  const int code = cli::RunCli(words, out, err, false);
  return {code, out.str(), err.str()};
}

/// Whether text is one well-formed JSON value (RFC 8259), nothing after it.
class TJsonCheck {
public:
  static bool WellFormed(const std::string& text) {
    TJsonCheck check(text);
    return check.Value() && (check.Space(), check.at_ == text.size());
  }

private:
  explicit TJsonCheck(const std::string& text) : t_(text) {}
  void Space() {
    while (at_ < t_.size() && std::string(" \t\r\n").find(t_[at_]) != std::string::npos) ++at_;
  }
  bool Take(char c) {
    Space();
    if (at_ < t_.size() && t_[at_] == c) return ++at_, true;
    return false;
  }
  bool Word(const char* word) {
    const std::string w(word);
    if (t_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  bool String() {
    if (!Take('"')) return false;
    while (at_ < t_.size()) {
      const unsigned char c = static_cast<unsigned char>(t_[at_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (at_ >= t_.size()) return false;
      const char e = t_[at_++];
      if (e == 'u') {
        for (int i = 0; i < 4; ++i, ++at_) {
          if (at_ >= t_.size() || !std::isxdigit(static_cast<unsigned char>(t_[at_]))) return false;
        }
      } else if (std::string("\"\\/bfnrt").find(e) == std::string::npos) {
        return false;
      }
    }
    return false;
  }
  bool Number() {
    const std::size_t start = at_;
    if (at_ < t_.size() && t_[at_] == '-') ++at_;
    while (at_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[at_]))) ++at_;
    return at_ > start && std::isdigit(static_cast<unsigned char>(t_[at_ - 1]));
  }
  bool Value() {
    Space();
    if (at_ >= t_.size()) return false;
    const char c = t_[at_];
    if (c == '"') return String();
    if (c == '{') {
      ++at_;
      if (Take('}')) return true;
      do {
        Space();
        if (!String() || !Take(':') || !Value()) return false;
      } while (Take(','));
      return Take('}');
    }
    if (c == '[') {
      ++at_;
      if (Take(']')) return true;
      do {
        if (!Value()) return false;
      } while (Take(','));
      return Take(']');
    }
    return Word("true") || Word("false") || Word("null") || Number();
  }
  const std::string& t_;
  std::size_t at_ = 0;
};

/// The register of a test, opened as kavo-cli opens it, and its operations oldest first.
std::vector<handset_register::TOperation> Recorded(const std::string& where) {
  std::string error;
  const std::unique_ptr<handset_register::IRegister> reg = handset_register::Open(where, error);
  EXPECT_TRUE(reg) << error;
  std::vector<handset_register::TOperation> operations;
  if (reg) {
    EXPECT_TRUE(reg->Export({}, operations, error)) << error;
  }
  return operations;
}

// Four cradles at once, handset after handset: each handset's apply is one row, with
// the backup as its document before (byte for byte), the handset as read back after
// it, the template's SHA-256 and the settings it changed. history and export show them;
// the backups and the report imported into a second register give the same operations,
// and importing them again records nothing twice.
TEST_F(Cli, ApplyOnFourCradlesRecordsEachHandsetOnceAndTheRegisterShowsAndImportsThem) {
  const char* const kSerials[4][2] = {{"201", "205"}, {"202", "206"}, {"203", "207"}, {"204", "208"}};
  std::vector<const TSimulatedHandset*> handsets;
  std::vector<std::string> words{"apply", kTemplate, "--repeat", "--backup-dir", "backups", "--report",
                                 "backups/report.csv"};
  for (int i = 0; i < 4; ++i) {
    handsets.push_back(&StartHandset("h" + std::to_string(i),
                                     {"--serial-numbers", std::string(kSerials[i][0]) + "," + kSerials[i][1]}));
    words.push_back("--port");
    words.push_back(handsets.back()->Port());
  }
  fs::create_directories(Path("backups"));  // the report goes beside the backups
  CliProcess apply(words, dir_.Path());
  ASSERT_TRUE(apply.WaitForLines(4, std::chrono::seconds(60))) << apply.Out() << apply.Err();
  for (const TSimulatedHandset* handset : handsets) ASSERT_EQ(::kill(handset->Pid(), SIGUSR1), 0);
  ASSERT_TRUE(apply.WaitForLines(8, std::chrono::seconds(60))) << apply.Out() << apply.Err();
  apply.Signal(SIGINT);
  ASSERT_EQ(apply.Wait(), 0) << apply.Err();
  EXPECT_FALSE(Has(apply.Err(), "register")) << "the register took every record: " << apply.Err();

  const std::vector<handset_register::TOperation> recorded = Recorded(Path("register.sqlite3"));
  ASSERT_EQ(recorded.size(), 8u);
  std::set<std::string> serials, uids;
  const std::string templateHash = handset_register::Sha256Hex(ReadFile(kTemplate));
  for (const handset_register::TOperation& o : recorded) {
    serials.insert(o.serial);
    uids.insert(o.uid);
    EXPECT_EQ(o.kind, handset_register::TOperationKind::Apply);
    EXPECT_EQ(o.result, "ok");
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.templateName, kTemplate);
    EXPECT_EQ(o.templateHash, templateHash);
    EXPECT_FALSE(o.workstation.empty());
    EXPECT_FALSE(o.user.empty());
    EXPECT_GT(o.durationMs, 0);
    const std::string digits = o.serial.substr(0, 12);
    EXPECT_EQ(o.beforeDocument, ReadFile(Path("backups/config_" + digits + ".xml"))) << o.serial;
    EXPECT_TRUE(Has(o.afterDocument, "<rangeal value=\" 77\"/>")) << o.serial;
    bool rangeal = false;
    for (const handset_register::TDifference& d : o.differences) {
      rangeal = rangeal || (d.setting == "rangeal" && d.before == "0" && d.after == "77");
    }
    EXPECT_TRUE(rangeal) << o.serial;
  }
  EXPECT_EQ(serials.size(), 8u) << "one row per handset";
  EXPECT_EQ(uids.size(), 8u);

  // history: newest first, with what changed; the check character may be left out.
  const std::string serial = recorded.front().serial;
  const TInProcess history = RunHere({"history", serial.substr(0, 12)});
  EXPECT_EQ(history.code, 0) << history.err;
  EXPECT_TRUE(Has(history.out, serial + ": 1 operation(s), newest first\n  #")) << history.out;
  EXPECT_TRUE(Has(history.out, " apply ok " + kTemplate + " (")) << history.out;
  EXPECT_TRUE(Has(history.out, "rangeal: '0' -> '77'")) << history.out;
  // The PIN the template wrote (4711) shows masked, never in the clear.
  EXPECT_TRUE(Has(history.out, "pin: '****' -> '****'")) << history.out;
  EXPECT_FALSE(Has(history.out, "4711")) << history.out;
  const TInProcess handsetsSeen = RunHere({"history", "--json"});
  EXPECT_TRUE(TJsonCheck::WellFormed(handsetsSeen.out)) << handsetsSeen.out;
  for (const std::string& s : serials) EXPECT_TRUE(Has(handsetsSeen.out, "\"serial\":\"" + s + "\"")) << s;

  const TInProcess json = RunHere({"register", "export", "--json"});
  EXPECT_EQ(json.code, 0) << json.err;
  EXPECT_TRUE(TJsonCheck::WellFormed(json.out)) << json.out;
  EXPECT_FALSE(Has(json.out, "wurzelKAVELIN")) << "no document leaves the register";
  const TInProcess csv = RunHere({"register", "export", "--csv", "--since", recorded.front().timeUtc.substr(0, 10)});
  EXPECT_EQ(Lines(csv.out).size(), 9u) << csv.out;
  EXPECT_EQ(Lines(RunHere({"register", "export", "--csv", "--since", "2999-01-01"}).out).size(), 1u);

  // Into a second register: the report's rows with their backups.
  for (int round = 0; round < 2; ++round) {
    const TInProcess imported = RunHere({"register", "import", Path("backups"), "--register", Path("second.sqlite3")});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_TRUE(Has(imported.out, "register import: 8 operation(s) recorded from 1 report(s) and 8 backup(s)"))
        << imported.out;
  }
  const std::vector<handset_register::TOperation> second = Recorded(Path("second.sqlite3"));
  ASSERT_EQ(second.size(), 8u) << "imported twice, recorded once";
  for (const handset_register::TOperation& o : second) {
    const auto same = std::find_if(recorded.begin(), recorded.end(),
                                   [&](const auto& r) { return r.serial == o.serial; });
    ASSERT_NE(same, recorded.end()) << o.serial;
    EXPECT_EQ(o.kind, handset_register::TOperationKind::Apply);
    EXPECT_EQ(o.result, "ok");
    EXPECT_EQ(o.beforeDocument, same->beforeDocument) << o.serial;
    EXPECT_EQ(o.port, same->port) << o.serial;
  }
}

// A factory-reset handset written back from the register: the simulator's state file
// is again what it was before the reset. Another handset in the cradle is refused.
TEST_F(Cli, RestoreBringsAFactoryResetHandsetBackToItsRecordedState) {
  const TSimulatedHandset& handset = StartHandset("h");
  const TSimulatedHandset& other = StartHandset("o", {"--serial-numbers", "999"});
  CliProcess apply({"apply", kTemplate, "--port", handset.Port()}, dir_.Path());
  ASSERT_EQ(apply.Wait(), 0) << apply.Err();
  const std::string programmed = ReadFile(Path("h.state"));
  CliProcess reset({"send", "c 126 d 2 0", "--port", handset.Port()}, dir_.Path());
  ASSERT_EQ(reset.Wait(), 0) << reset.Err();
  ASSERT_NE(ReadFile(Path("h.state")), programmed) << "the factory reset changed nothing";

  const handset_register::TOperation applied = Recorded(Path("register.sqlite3")).front();
  const std::string& serial = applied.serial;
  const std::string otherBefore = ReadFile(Path("o.state"));
  CliProcess refused({"restore", serial, "--port", other.Port()}, dir_.Path());
  EXPECT_EQ(refused.Wait(), cli::kExitFileOrUsage);
  EXPECT_TRUE(Has(refused.Err(), ", not " + serial + "; nothing written")) << refused.Err();
  EXPECT_EQ(ReadFile(Path("o.state")), otherBefore);

  CliProcess restore({"restore", serial, "--port", handset.Port()}, dir_.Path());
  EXPECT_EQ(restore.Wait(), 0) << restore.Err();
  EXPECT_TRUE(Has(restore.Out(), ": written and verified")) << restore.Out();
  EXPECT_EQ(ReadFile(Path("h.state")), programmed);

  // The register: the restore, the manual command, the apply, newest first; the refusal
  // is the other handset's.
  std::vector<std::string> operations;
  for (const std::string& line : Lines(RunHere({"history", serial}).out)) {
    if (line.rfind("  #", 0) == 0) operations.push_back(line);
  }
  ASSERT_EQ(operations.size(), 3u);
  EXPECT_TRUE(Has(operations[0], " restore ok operation #" + std::to_string(applied.id) + " (")) << operations[0];
  EXPECT_TRUE(Has(operations[1], " manual ok ")) << operations[1];
  EXPECT_TRUE(Has(operations[2], " apply ok ")) << operations[2];
  EXPECT_TRUE(Has(RunHere({"history", "031620000999"}).out, " restore refused operation #")) << "the other handset";
}

// A register that cannot be opened: the handset is programmed all the same and stderr
// says which register and why; with --require-register nothing is touched (the port
// named does not exist: had it been tried, the exit would be 3).
TEST_F(Cli, ARegisterThatCannotBeOpenedIsToldAndStopsOnlyWhenRequired) {
  const TSimulatedHandset& handset = StartHandset("h");
  std::ofstream(Path("plain-file")) << "x";
  const std::string unusable = Path("plain-file/register.sqlite3");
  CliProcess read({"read", "--out", "h.xml", "--port", handset.Port(), "--register", unusable}, dir_.Path());
  EXPECT_EQ(read.Wait(), 0) << read.Err();
  EXPECT_TRUE(fs::is_regular_file(Path("h.xml")));
  const std::vector<std::string> told = Lines(read.Err());
  ASSERT_EQ(std::count_if(told.begin(), told.end(), [&](const std::string& l) { return Has(l, unusable); }), 1)
      << read.Err();
  EXPECT_TRUE(Has(read.Err(), "the register " + unusable + " cannot be opened: ")) << read.Err();
  EXPECT_TRUE(Has(read.Err(), "; programming goes on, nothing is recorded")) << read.Err();

  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"write", Path("h.xml")}, {"apply", kTemplate}, {"read"}, {"send", "c 1b"}}) {
    std::vector<std::string> all = words;
    for (const char* w : {"--port", "/dev/kavo-no-such-port", "--require-register", "--register"}) all.push_back(w);
    all.push_back(unusable);
    const TInProcess run = RunHere(all);
    EXPECT_EQ(run.code, cli::kExitRegister) << words[0] << ": " << run.err;
    EXPECT_TRUE(Has(run.err, "cannot be opened: ")) << run.err;
    EXPECT_TRUE(Has(run.err, "nothing done (--require-register)")) << run.err;
  }
  // The commands that read it end with 5 too.
  for (const std::vector<std::string>& words : {std::vector<std::string>{"history"},
                                                {"restore", "031620123456"},
                                                {"register", "export", "--csv"}}) {
    std::vector<std::string> all = words;
    all.push_back("--register");
    all.push_back(unusable);
    EXPECT_EQ(RunHere(all).code, cli::kExitRegister) << words[0];
  }
}

// A team's PostgreSQL register (a server of the test's own, started by the register
// tests' pg-server.sh), which goes away while apply --repeat runs: the handsets are
// programmed all the same, stderr tells, and once the server is back every handset's
// apply is recorded, once.
TEST_F(Cli, APostgresRegisterThatGoesAwayMidRunLosesNoRecordAndDoublesNone) {
  const char* off = std::getenv("KAVO_NO_POSTGRES");
  if (off != nullptr && std::string(off) == "1") GTEST_SKIP() << "KAVO_NO_POSTGRES=1";
  const std::string script = std::string(KAVO_SOURCE_DIR) + "/tests/register/pg-server.sh";
  const auto server = [&](const std::string& command) {
    return std::system(("bash '" + script + "' " + command + " '" + Path("pg") + "' >/dev/null").c_str()) == 0;
  };
  ASSERT_TRUE(server("start")) << "pg-server.sh start";
  struct TStop {
    std::function<bool(const std::string&)> run;
    ~TStop() { run("stop"); }
  } stop{server};
  std::string connection;
  std::getline(std::ifstream(Path("pg/connection")), connection);
  ASSERT_FALSE(connection.empty());
  ::setenv("KAVO_REGISTER", connection.c_str(), 1);

  TSimulatedHandset& handset = StartHandset("h", {"--serial-numbers", "301,302,303"});
  CliProcess apply({"apply", kTemplate, "--port", handset.Port(), "--repeat"}, dir_.Path());
  ASSERT_TRUE(apply.WaitForLines(1, std::chrono::seconds(30))) << apply.Err();
  ASSERT_TRUE(server("halt"));
  ASSERT_EQ(::kill(handset.Pid(), SIGUSR1), 0);
  ASSERT_TRUE(apply.WaitForLines(2, std::chrono::seconds(30))) << apply.Err();
  EXPECT_TRUE(Has(Lines(apply.Out())[1], "031620000302")) << apply.Out();
  EXPECT_TRUE(Has(Lines(apply.Out())[1], " OK")) << "programmed without the register: " << apply.Out();
  EXPECT_TRUE(Has(apply.Err(), "1 operation(s) not recorded yet: ")) << apply.Err();
  EXPECT_FALSE(Has(apply.Err(), "kavo@/postgres?host=") && Has(apply.Err(), "password")) << apply.Err();
  ASSERT_TRUE(server("resume"));
  ASSERT_EQ(::kill(handset.Pid(), SIGUSR1), 0);
  ASSERT_TRUE(apply.WaitForLines(3, std::chrono::seconds(30))) << apply.Err();
  apply.Signal(SIGINT);
  EXPECT_EQ(apply.Wait(), 0) << apply.Err();
  EXPECT_FALSE(Has(apply.Err(), "NOT recorded")) << apply.Err();

  std::map<std::string, int> rows;
  for (const handset_register::TOperation& o : Recorded(connection)) ++rows[o.serial.substr(0, 12)];
  EXPECT_EQ(rows, (std::map<std::string, int>{{"031620000301", 1}, {"031620000302", 1}, {"031620000303", 1}}));
  const TInProcess history = RunHere({"history", "031620000302"});
  EXPECT_EQ(history.code, 0) << history.err;
  EXPECT_TRUE(Has(history.out, " apply ok ")) << history.out;
}

}  // namespace
