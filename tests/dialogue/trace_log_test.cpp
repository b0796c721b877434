// The trace window and the window's log file against what a handset may send: its
// control characters and bytes that are no UTF-8 are shown escaped, and a log file
// that cannot be written (a full disk) is said so in the trace instead of losing the
// conversation silently.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

#include "dialogue_test_support.h"

namespace {

using dialoguetest::DialogueTest;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The control bytes of a text, but the line ends (LF, and CR directly before one).
std::string Controls(const std::string& text) {
  std::string found;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool lineEnd =
        c == '\n' || (c == '\r' && i + 1 < text.size() && (text[i + 1] == '\n' || text[i + 1] == '\r'));
    if ((c < 0x20 && !lineEnd) || c == 0x7F || c == 0xFF) found += std::to_string(c) + " ";
  }
  return found;
}

TEST_F(DialogueTest, TheHandsetsControlCharactersReachTraceAndLogEscaped) {
  Build({"ADVANCED", "LOGFILE"});
  Connect();
  const std::string logName = form_->Trace().LogFileName();
  ASSERT_FALSE(logName.empty());
  // A line with a bell, a screen-clearing escape sequence, a line feed inside it, a byte
  // that is no UTF-8 and the text "\x07" of its own.
  Answer(std::string("r 0 V6\x07\x1b[2J\nX\xff\\x07") + "\r\n");
  Tick();
  form_->Trace().CloseLogFile();
  const std::string log = ReadAll(logName);
  for (const std::string& text : {TraceText(), log}) {
    EXPECT_TRUE(Has(text, "r 0 V6\\x07\\x1b[2J\\x0aX\\xff\\\\x07\r\n")) << text.substr(text.size() - 300);
    EXPECT_EQ(Controls(text), "");
  }
}

TEST_F(DialogueTest, ALogFileThatCannotBeWrittenIsSaidSoInTheTraceOnce) {
  Build({"ADVANCED", "LOGFILE"});
  const std::string logName = form_->Trace().LogFileName();
  ASSERT_FALSE(logName.empty());
  const std::string header = ReadAll(logName);
  ASSERT_FALSE(header.empty()) << "the header is written through at once";
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = header.size() + 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  Connect();
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, oldHandler);

  const std::string note = "NOTE: log file " + logName + " cannot be written (File too large)";
  const std::string trace = TraceText();
  EXPECT_TRUE(Has(trace, note)) << trace.substr(0, 2000);
  EXPECT_EQ(trace.find(note), trace.rfind(note)) << "told once";
  EXPECT_FALSE(form_->Trace().LogFileOpen());
  EXPECT_EQ(form_->State().LinkState, TLinkState::Ready) << "the dialogue goes on";
  EXPECT_EQ(ReadAll(logName).rfind(header, 0), 0u);
}

// Logging switched on where no file can be made (here: the current folder was
// removed): the trace says so instead of passing for a log that is being kept.
TEST_F(DialogueTest, ALogFileThatCannotBeCreatedIsSaidSoInTheTrace) {
  const std::filesystem::path gone = dir_.Path() / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  Build({"ADVANCED", "LOGFILE"});
  std::filesystem::current_path(dir_.Path());
  EXPECT_FALSE(form_->Trace().LogFileOpen());
  EXPECT_TRUE(Has(TraceText(), ".txt cannot be created (No such file or directory); the trace goes on"))
      << TraceText();
}

}  // namespace
