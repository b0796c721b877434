// The handset served on a pseudo-terminal: a client on the slave side, in raw
// mode like the programmer's port, talks to it byte by byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sim/handset_server.h"
#include "answer_decoding.h"
#include "sim_test_util.h"

namespace kavo::sim::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Generous: the machine may be busy; nothing here asserts on speed.
constexpr auto kTimeout = 10s;

// The client end of the terminal used by the tests below. Write, ReadLine and Drain all work on
// one non-blocking descriptor and wait with poll, so a silent or stalled server ends in a failed
// check and not in a hung test. Bytes read past the end of a line stay in buffer_ for the next
// ReadLine.
class PortClient {
 public:
  explicit PortClient(const std::string& path) {
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    // O_NONBLOCK lets write return EAGAIN when the terminal is full, which Write needs to enforce
    // its deadline.
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // An EXPECT because a constructor cannot use the ASSERT macros, which return from the
    // function. After a failed open the descriptor is negative, and both the set-up below and the
    // destructor skip it.
    EXPECT_GE(fd_, 0) << path;
    termios tio{};
    if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
      ::cfmakeraw(&tio);
      ::cfsetispeed(&tio, B19200);
      ::cfsetospeed(&tio, B19200);
      ::tcsetattr(fd_, TCSANOW, &tio);
    }
  }
  ~PortClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  // The destructor closes the descriptor, so a copy would close it twice.
  PortClient(const PortClient&) = delete;
  PortClient& operator=(const PortClient&) = delete;

  /// Writes everything; false when the far side stopped taking bytes.
  bool Write(const std::string& bytes) {
    std::size_t done = 0;
    // One deadline for the whole call, however many partial writes it takes.
    const auto deadline = Clock::now() + kTimeout;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      // EAGAIN means the terminal's buffer is full and EINTR that a signal came in between; both
      // are retried after the poll until the deadline. Other errors end the write at once.
      if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (Clock::now() > deadline) return false;
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    }
    return true;
  }

  /// The next line without its CR LF; nullopt-like "<timeout>" when none came.
  std::string ReadLine(std::chrono::milliseconds timeout = std::chrono::duration_cast<std::chrono::milliseconds>(kTimeout)) {
    // Fixed once before the loop, because Fill returns after 200 ms at most and may bring only
    // part of a line; its repeated waits must not extend the timeout.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
      // The buffer is searched before anything is read, so when one read brought two answers, the
      // second is returned without waiting.
      const std::size_t end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        // With "r 0\r\nr6\r\n" buffered, end is 3 and five characters go, which leaves "r6\r\n"
        // for the next call.
        buffer_.erase(0, end + 2);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      // The remaining time is rounded down, so less than a millisecond counts as timed out. An
      // incomplete line stays in buffer_ and is continued by the next call.
      if (left.count() <= 0) return "<timeout>";
      Fill(left);
    }
  }

  /// Reads whatever arrives within `quiet` of silence; returns the count.
  std::size_t Drain(std::chrono::milliseconds quiet) {
    // Bytes that an earlier ReadLine left in the buffer are counted and thrown away too, so that
    // no old line shows up later.
    std::size_t total = buffer_.size();
    buffer_.clear();
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      // The silence is measured afresh after each read. There is no overall deadline, so this
      // returns only once the sender pauses for the whole of `quiet`.
      if (::poll(&p, 1, static_cast<int>(quiet.count())) <= 0) return total;
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return total;
      total += static_cast<std::size_t>(n);
    }
  }

  /// The wake-up typed one character at a time, like the programmer's ticks.
  void Wake() {
    // Joined, the pieces are "  C 3\r\n", 7 bytes, a number that the byte counts in the tests
    // below rely on. The answer is not read here: the caller has to take the "r 0", or the next
    // Command returns it as its own answer.
    for (const char* piece : {" ", " C", " ", "3", "\r", "\n"}) {
      // A failure here leaves only Wake, not the test that called it; the test then stops at its
      // own check of the answer.
      ASSERT_TRUE(Write(piece));
      std::this_thread::sleep_for(20ms);
    }
  }

  // Returns the next unread line, whichever command caused it. Lines still outstanding must be
  // read first, or commands and answers get out of step.
  std::string Command(const std::string& command) {
    EXPECT_TRUE(Write(command + "\r\n"));
    return ReadLine();
  }

 private:
  void Fill(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    // Waits 200 ms at most, even when the caller has more time left. Returning without data is
    // normal, as ReadLine loops and checks its deadline again.
    if (::poll(&p, 1, static_cast<int>(std::min<long long>(timeout.count(), 200))) <= 0) return;
    char buf[512];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) buffer_.append(buf, static_cast<std::size_t>(n));
  }

  int fd_ = -1;
  // Bytes received but not yet handed out: Fill appends, ReadLine takes lines from the front,
  // Drain empties it. Reading through fd() directly bypasses it.
  std::string buffer_;
};

// Starts a server and hands over its ownership. The check is an EXPECT because ASSERT cannot be
// used in a function that returns a value, so a server that failed to start is returned as well,
// with the failure recorded.
std::unique_ptr<HandsetServer> StartServer(HandsetModel model, HandsetServer::Options options = {}) {
  auto server = std::make_unique<HandsetServer>(std::move(model), std::move(options));
  std::string error;
  EXPECT_TRUE(server->Start(error)) << error;
  return server;
}

// No time is spent per byte, for tests that do not depend on the pace of the line.
HandsetServer::Options Unpaced() {
  HandsetServer::Options options;
  options.byte_time = std::chrono::nanoseconds(0);
  return options;
}

// The server's trace lines, recorded from its thread.
class TraceRecord {
public:
  /// Unpaced options that record every trace line here.
  HandsetServer::Options Options() {
    HandsetServer::Options options = Unpaced();
    // The callback keeps a pointer to this object, so the TraceRecord has to outlive the server.
    // The tests declare it first, which destroys it last.
    options.on_trace = [this](const std::string& line) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(line);
    };
    return options;
  }
  // Returns a copy taken under the lock, so the caller can compare it without holding up the
  // server's thread.
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

std::string TempPath(const char* name) {
  return MakeTempDir("kavo-sim-server") + "/" + name;
}

TEST(HandsetServer, WakesIdentifiesWritesAndReadsBackAtLinePace) {
  // The real pace of 19200 baud.
  auto server = StartServer(HandsetModel(DefaultProfile()));
  // rfind with position 0 matches only at the very start, so this checks the prefix.
  EXPECT_EQ(server->PortPath().rfind("/dev/pts/", 0), 0u) << server->PortPath();
  PortClient port(server->PortPath());

  port.Wake();
  EXPECT_EQ(port.ReadLine(), "r 0");

  const std::string id = port.Command("c 34");
  ASSERT_TRUE(IsOk(id)) << id;
  EXPECT_EQ(HexField(id, 4, 8), static_cast<std::int32_t>(kOwnManufacturerCode));
  EXPECT_EQ(HexField(id, 9), static_cast<std::int32_t>(DefaultProfile().serial_number));
  EXPECT_EQ(BatteryMillivolts(port.Command("c 123 1")), DefaultProfile().battery_mv);

  // The values go out in lower case and come back in upper case. The read that follows shows that
  // they were stored and not merely echoed.
  EXPECT_EQ(port.Command("c 66 33 1a07 0231"), "r 0 1A07 0231");
  EXPECT_EQ(port.Command("c 67 33"), "r 0 1A07 0231");

  // The record holds exactly what the client sent, in order, with times.
  ASSERT_TRUE(server->WaitForReceived(1, kTimeout));
  // The text Wake sent, followed by the four commands exactly as typed: the register values are
  // still in lower case, unlike in the answers.
  EXPECT_EQ(server->ReceivedText(), "  C 3\r\nc 34\r\nc 123 1\r\nc 66 33 1a07 0231\r\nc 67 33\r\n");
  const std::vector<ReceivedByte> record = server->Received();
  // An ASSERT, because record[5] is accessed below.
  ASSERT_GE(record.size(), 6u);
  for (std::size_t i = 1; i < record.size(); ++i) EXPECT_LE(record[i - 1].time, record[i].time);
  // Byte 5 is the "\r", sent four pauses of 20 ms after the first space. Neighbouring bytes may
  // share a time, since " C" is written in one piece, hence the weaker comparison in the loop
  // above.
  EXPECT_LT(record.front().time, record[5].time) << "wake-up characters were typed apart";
  server->ClearReceived();
  EXPECT_TRUE(server->ReceivedText().empty());
}

// The programmer's read-all run, command by command, on every profile: each
// read is answered OK, or "r 1" exactly where the profile lacks the register.
TEST(HandsetServer, ReadAllRunOnEveryProfile) {
  const char* const kRun[] = {"c 34",    "c 1b",    "c 254",   "c 67 34", "c 32",    "c 128",   "c 6a",
                              "c 67 0",  "c 67 33", "c 67 2b", "c 67 3a", "c 67 35", "c 67 27", "c 67 29",
                              "c 7a 0",  "c 7a 1",  "c 7a 2",  "c 7a 3",  "c 67 38", "c 67 2a", "c 67 2c",
                              "c 67 43", "c 67 28", "c 67 39", "c 123 1", "c 6f",    "c 102 34"};
  for (const HandsetProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    // A fresh server for each profile, so no state carries over from the one before.
    auto server = StartServer(HandsetModel(p));
    PortClient port(server->PortPath());
    port.Wake();
    ASSERT_EQ(port.ReadLine(), "r 0");
    for (const char* command : kRun) {
      const std::string answer = port.Command(command);
      const std::string c(command);
      const bool is_register_read = c.rfind("c 67 ", 0) == 0;
      // The text after "c 67 " is the register number in hex: "c 67 2b" gives 0x2B, which is
      // looked up in the profile's registers.
      const bool lacking = is_register_read && !p.registers.count(static_cast<std::uint8_t>(
                                                   std::stoul(c.substr(5), nullptr, 16)));
      if (lacking) {
        EXPECT_EQ(answer, "r 1") << command;
      } else {
        EXPECT_TRUE(IsOk(answer)) << command << " -> " << answer;
        // A register answer such as "r 0 1A07 0231" has 13 characters. For other reads, 4 asks for
        // more than the bare "r 0".
        EXPECT_GE(answer.size(), is_register_read ? 13u : 4u) << command << " -> " << answer;
      }
    }
    // The temperature read the programmer picks from the firmware.
    const std::string temp = port.Command(p.firmware[1] == '4' ? "c 123 17" : "c 6c 8");
    EXPECT_TRUE(IsOk(temp)) << temp;
    EXPECT_EQ(port.Command("c 4"), "r 0");
  }
}

TEST(HandsetServer, SettingsPersistAcrossConnections) {
  auto server = StartServer(HandsetModel(DefaultProfile()), Unpaced());
  {
    PortClient first(server->PortPath());
    first.Wake();
    ASSERT_EQ(first.ReadLine(), "r 0");
    EXPECT_EQ(first.Command("c 66 0 4321 ffff"), "r 0 4321 FFFF");
    // Ends the session, so the handset needs a new wake-up before it listens again; the second
    // client checks this.
    EXPECT_EQ(first.Command("c 4"), "r 0");
  }
  PortClient second(server->PortPath());
  ASSERT_TRUE(second.Write("c 67 0\r\n"));
  // A short wait, as silence is the expected result and the default would cost ten seconds. Had
  // the command been answered late, the ReadLine after Wake would get that answer instead of "r
  // 0".
  EXPECT_EQ(second.ReadLine(500ms), "<timeout>") << "not heard before the wake-up";
  second.Wake();
  ASSERT_EQ(second.ReadLine(), "r 0");
  EXPECT_EQ(second.Command("c 67 0"), "r 0 4321 FFFF");
}

// A client that opens the port exclusively, as the programmer does, must be
// able to open it again after closing it, also when it is not root.
TEST(HandsetServer, ExclusiveOpenEndsWhenTheClientCloses) {
  auto server = StartServer(HandsetModel(DefaultProfile()), Unpaced());
  {
    PortClient first(server->PortPath());
    // TIOCEXCL makes further opens of the terminal fail with EBUSY for ordinary users, so a flag
    // left behind would lock out the next client.
    ASSERT_EQ(::ioctl(first.fd(), TIOCEXCL), 0);
    first.Wake();
    ASSERT_EQ(first.ReadLine(), "r 0");
  }
  // (Root may open an exclusive terminal anyway; the flag itself tells.)
  PortClient second(server->PortPath());
  // Starts as set, so the final check passes only if the ioctl really reported the flag as
  // cleared.
  int exclusive = 1;
  const auto deadline = Clock::now() + kTimeout;
  // The flag may be cleared a little after the close, so it is polled until the deadline instead
  // of being checked once.
  while (Clock::now() < deadline) {
    ASSERT_EQ(::ioctl(second.fd(), TIOCGEXCL, &exclusive), 0);
    if (exclusive == 0) break;
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(exclusive, 0);
  // Answered without another wake-up, because the first client closed without sending "c 4" and
  // the handset is still in programming mode.
  EXPECT_EQ(second.Command("c 254"), "r 0 7FFF");
}

TEST(HandsetServer, StateFileCarriesSettingsToTheNextRun) {
  const std::string path = TempPath("handset.state");
  HandsetServer::Options options;
  options.byte_time = 0ns;
  options.state_file = path;
  {
    // The inner block destroys the first server before the file is read for the second run.
    auto server = StartServer(HandsetModel(Profile("gap")), options);
    PortClient port(server->PortPath());
    port.Wake();
    ASSERT_EQ(port.ReadLine(), "r 0");
    EXPECT_EQ(port.Command("c 66 39 0001 0002"), "r 0 0001 0002");
    EXPECT_EQ(port.Command("c 253 7FDF"), "r 0 7FDF");
    // Saved after the write, before the simulator stops.
    const auto deadline = Clock::now() + kTimeout;
    while (server->StateSaves() < 2 && Clock::now() < deadline) std::this_thread::sleep_for(10ms);
    EXPECT_GE(server->StateSaves(), 2u);
    std::string text;
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_NE(text.find("register_39 = 0001 0002"), std::string::npos) << text;
    EXPECT_NE(text.find("feature_pack = 7FDF"), std::string::npos) << text;

    // A change made from the test is saved as well, without any command.
    server->WithModel([](HandsetModel& m) { m.SetBatteryMillivolts(3333); });
    while (server->StateSaves() < 3 && Clock::now() < deadline + kTimeout) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(ReadTextFile(path, text));
    EXPECT_NE(text.find("battery_mv = 3333"), std::string::npos) << text;
  }
  std::string text;
  ASSERT_TRUE(ReadTextFile(path, text));
  // Parsing starts from the profile's defaults. The test itself then passes the resulting state to
  // the new model.
  HandsetState state = DefaultState(Profile("gap"));
  std::string error;
  ASSERT_TRUE(ParseStateFile(text, Profile("gap"), state, error)) << error;
  auto server = StartServer(HandsetModel(Profile("gap"), state), options);
  PortClient port(server->PortPath());
  port.Wake();
  ASSERT_EQ(port.ReadLine(), "r 0");
  EXPECT_EQ(port.Command("c 67 39"), "r 0 0001 0002");
  EXPECT_EQ(port.Command("c 254"), "r 0 7FDF");
  // The complete factory reset brings the profile's defaults back, in the file too.
  EXPECT_EQ(port.Command("c 126 d 2 0"), "r 0");
  EXPECT_EQ(port.Command("c 67 39"), "r 0 0000 0001");
  // Stopped before the file is read, so that it is checked after the server has finished with it.
  server->Stop();
  ASSERT_TRUE(ReadTextFile(path, text));
  EXPECT_NE(text.find("feature_pack = 72FF"), std::string::npos) << text;
  std::remove(path.c_str());
}

TEST(HandsetServer, FaultsSwitchedFromTheTestAndUnsolicitedLines) {
  auto server = StartServer(HandsetModel(DefaultProfile()), Unpaced());
  PortClient port(server->PortPath());
  port.Wake();
  ASSERT_EQ(port.ReadLine(), "r 0");

  // The fault is used up by one command: the first "c 34" gets "= ?", the same command after it is
  // answered normally.
  server->WithModel([](HandsetModel& m) { m.Faults().unknown_answers = 1; });
  EXPECT_EQ(port.Command("c 34"), "= ?");
  EXPECT_TRUE(IsOk(port.Command("c 34")));

  // Answers split into pieces with pauses still arrive whole.
  server->WithModel([](HandsetModel& m) {
    // "r 0 7FFF\r\n" is 10 bytes, so it comes as pieces of 3, 3, 3 and 1, which ReadLine joins in
    // its buffer.
    m.Faults().fragment_size = 3;
    m.Faults().fragment_pause = 15ms;
    m.Faults().answer_delay = 30ms;
  });
  EXPECT_EQ(port.Command("c 254"), "r 0 7FFF");
  server->WithModel([](HandsetModel& m) { m.Faults() = HandsetFaults{}; });

  // The pace can change while the handset talks.
  ASSERT_TRUE(port.Write("c 6a\r\n"));
  // The command is already on its way, so the change may fall before, during or after the answer.
  // The answer has to arrive whole in each case.
  server->SetByteTime(HandsetServer::kByteTime19200);
  EXPECT_EQ(port.ReadLine(), "r 0 C471 1FFF FFFF FFFF FFFF FFFF FFFF FFFF");
  server->SetByteTime(std::chrono::nanoseconds(0));

  // Zero silences the handset from the next command on; -1 below switches the fault off again.
  server->WithModel([](HandsetModel& m) { m.Faults().silent_after = 0; });
  ASSERT_TRUE(port.Write("c 254\r\n"));
  EXPECT_EQ(port.ReadLine(500ms), "<timeout>");
  server->WithModel([](HandsetModel& m) { m.Faults().silent_after = -1; });

  server->TakeOutOfCradle();
  EXPECT_EQ(port.ReadLine(), "r6");
  server->SendStartupReport();
  EXPECT_EQ(port.ReadLine(), std::string(kStartupReport));
  EXPECT_EQ(port.Command("c 3"), "r 0");
}

TEST(HandsetServer, TraceShowsEachCommandThenItsAnswer) {
  TraceRecord trace;
  auto server = StartServer(HandsetModel(DefaultProfile()), trace.Options());
  PortClient port(server->PortPath());
  // All three lines go out in one write, so the server has to split them itself. The last one
  // holds an unprintable byte to show how the trace escapes it.
  ASSERT_TRUE(port.Write(std::string("  C 3\r\nc 34\r\nc 9\x01\r\n")));
  EXPECT_EQ(port.ReadLine(), "r 0");
  EXPECT_EQ(port.ReadLine(), "r 0 00C5A1E240");
  EXPECT_EQ(port.ReadLine(), "= ?");
  server->Stop();
  // Received lines are traced without their line end, whereas answers show it as the visible text
  // \r\n. Each command's answer comes before the next command, although all three arrived
  // together.
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"<-   C 3", "-> r 0\\r\\n", "<- c 34", "-> r 0 00C5A1E240\\r\\n",
                                             "<- c 9\\x01", "-> = ?\\r\\n"}));
}

TEST(HandsetServer, EndlessLineNeitherBlocksNorGrowsTheRecord) {
  HandsetServer::Options options;
  options.byte_time = 0ns;
  options.max_record = 4096;
  auto server = StartServer(HandsetModel(DefaultProfile()), options);
  PortClient port(server->PortPath());
  port.Wake();
  ASSERT_EQ(port.ReadLine(), "r 0");

  // Two megabytes without a line end: the handset keeps reading throughout.
  const std::string chunk(64 * 1024, 'A');
  // 32 chunks of 64 KiB make 2,097,152 bytes. If the server stopped reading, the terminal would
  // fill up and Write would fail at its deadline.
  for (int i = 0; i < 32; ++i) ASSERT_TRUE(port.Write(chunk)) << "the simulator stopped reading";
  ASSERT_TRUE(port.Write("\r\nc 254\r\n"));
  // The whole endless line counts as one command and gets a single "= ?".
  EXPECT_EQ(port.ReadLine(), "= ?");
  EXPECT_EQ(port.ReadLine(), "r 0 7FFF");
  EXPECT_EQ(server->Received().size(), 4096u);
  // Received are 7 bytes of wake-up, the chunks, and the 9 bytes of "\r\nc 254\r\n"; what exceeds
  // the 4096 kept is dropped: 2,097,168 - 4096 = 2,093,072. The count is final, as the answer to
  // the last command has been read.
  EXPECT_EQ(server->DroppedRecordBytes(), 7u + 32u * chunk.size() + 9u - 4096u);
}

TEST(HandsetServer, GarbageAndAFarSideThatStopsReading) {
  HandsetServer::Options options;
  options.byte_time = 0ns;
  options.max_pending_output = 2048;
  auto server = StartServer(HandsetModel(DefaultProfile()), options);
  PortClient port(server->PortPath());
  port.Wake();
  ASSERT_EQ(port.ReadLine(), "r 0");

  // Binary garbage with line ends in it, then thousands of commands, all
  // without reading a single answer.
  std::string junk;
  // A fixed seed gives the same garbage on each run, so a failure can be repeated. The arithmetic
  // wraps at 32 bits, and the top byte is used because the low bits of such a generator repeat
  // after short periods.
  std::uint32_t x = 99;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1664525u + 1013904223u;
    junk.push_back(static_cast<char>(x >> 24));
  }
  ASSERT_TRUE(port.Write(junk)) << "the simulator stopped reading";
  std::string commands;
  for (int i = 0; i < 5000; ++i) commands += "c 1b\r\n";
  // The leading "\r\n" ends whatever unfinished line the garbage left; otherwise the wake-up would
  // be taken as part of it.
  ASSERT_TRUE(port.Write("\r\n  C 3\r\n" + commands)) << "the simulator stopped reading";
  // 7 + 200,000 + 9 + 30,000 = 230,016 bytes. Waiting for all of them makes sure the server has
  // taken in the whole flood before its output counters are checked.
  ASSERT_TRUE(server->WaitForReceived(7 + junk.size() + 9 + commands.size(), kTimeout));
  EXPECT_LE(server->PendingOutputBytes(), options.max_pending_output);
  EXPECT_GT(server->DroppedOutputBytes(), 0u);

  // Once the client reads again, the handset still answers.
  port.Drain(300ms);
  server->WithModel([](HandsetModel& m) { m.Faults() = HandsetFaults{}; });
  port.Wake();
  std::string line;
  // Answers left from the flood may still come first, so lines are skipped until the wake-up's "r
  // 0". A timeout also ends the loop and then fails the check below.
  do {
    line = port.ReadLine();
  } while (line != "r 0" && line != "<timeout>");
  EXPECT_EQ(line, "r 0");
  EXPECT_EQ(port.Command("c 254"), "r 0 7FFF");
}

// ---- Line settings ----

// Sets the client's end as a port set-up does: raw, the speed, the frame.
void SetClientLine(int fd, speed_t speed, tcflag_t frame) {
  termios tio{};
  ASSERT_EQ(::tcgetattr(fd, &tio), 0);
  ::cfmakeraw(&tio);
  // The size bits form one field and must be cleared before `frame` is merged in, or an old size
  // would mix with the new one. Parity and stop bits are cleared so that only what `frame` asks
  // for is set.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
  tio.c_cflag |= CREAD | CLOCAL | frame;
  ASSERT_EQ(::cfsetospeed(&tio, speed), 0);
  ASSERT_EQ(::cfsetispeed(&tio, speed), 0);
  ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
}

TEST(HandsetServerLine, AnswersOnlyAClientOnTheHandsetsSettings) {
  struct Case {
    const char* name;
    unsigned handset_baud;
    speed_t speed;
    tcflag_t frame;
    bool understood;
    // What the server should report for the client's end, which can differ from what the client
    // asked for.
    LineSettings seen;
  };
  const Case cases[] = {
      {"19200 8N1", 19200, B19200, CS8, true, {19200, 8, 'N', 1}},
      {"9600 8N1 (NORMAL mode)", 19200, B9600, CS8, false, {9600, 8, 'N', 1}},
      {"38400 8N1", 19200, B38400, CS8, false, {38400, 8, 'N', 1}},
      {"19200 8N2", 19200, B19200, CS8 | CSTOPB, false, {19200, 8, 'N', 2}},
      // A pseudo-terminal keeps no frame but 8 bits without parity, so a client
      // asking for 7E1 is seen, and answered, as 8N1.
      {"19200 7E1", 19200, B19200, CS7 | PARENB, true, {19200, 8, 'N', 1}},
      {"9600 handset, 9600 client", 9600, B9600, CS8, true, {9600, 8, 'N', 1}},
      {"9600 handset, 19200 client", 9600, B19200, CS8, false, {19200, 8, 'N', 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HandsetProfile profile = DefaultProfile();
    profile.line.baud = c.handset_baud;
    auto server = StartServer(HandsetModel(profile), Unpaced());
    // Until the first bytes arrive, the last client line equals the handset's own settings.
    EXPECT_EQ(server->LastClientLine(), profile.line) << "nothing arrived yet";
    PortClient port(server->PortPath());
    // Set after opening: what counts is the setting when the bytes come.
    SetClientLine(port.fd(), c.speed, c.frame);
    // ClientLine follows the terminal's present settings without any traffic, whereas
    // LastClientLine changes only when bytes arrive.
    EXPECT_EQ(server->ClientLine(), c.seen);
    port.Wake();
    // Bytes sent on the wrong settings are still received and recorded, so all 7 of the wake-up
    // can be waited for even when no answer will come.
    ASSERT_TRUE(server->WaitForReceived(7, kTimeout));
    EXPECT_EQ(server->LastClientLine(), c.seen) << DescribeLine(server->LastClientLine());
    if (c.understood) {
      EXPECT_EQ(port.ReadLine(), "r 0");
      EXPECT_EQ(port.Command("c 34"), "r 0 00C5A1E240");
      continue;
    }
    EXPECT_EQ(port.ReadLine(400ms), "<timeout>");
    // Silence alone could be a lost answer; this shows that the wake-up had no effect on the model
    // either.
    EXPECT_FALSE(server->WithModel([](HandsetModel& m) { return m.InProgrammingMode(); }));
    // The same connection set right is answered.
    speed_t own = 0;
    ASSERT_TRUE(SpeedCode(c.handset_baud, own));
    SetClientLine(port.fd(), own, CS8);
    port.Wake();
    EXPECT_EQ(port.ReadLine(), "r 0");
    EXPECT_EQ(server->LastClientLine(), profile.line);
  }
}

TEST(HandsetServerLine, GarbageAndUnsolicitedLinesOnOtherSettings) {
  HandsetModel model(DefaultProfile());
  model.Faults().mismatch_garbage = true;
  auto server = StartServer(std::move(model), Unpaced());
  PortClient port(server->PortPath());

  SetClientLine(port.fd(), B9600, CS8);
  ASSERT_TRUE(port.Write("  C 3\r\n"));
  // Read until silence and not by line, as the garbage has no line end. This goes past the
  // client's own buffer, which is empty at this point.
  const std::string garbage = ReadQuiet(port.fd(), 400ms);
  EXPECT_EQ(garbage.size(), 7u);
  // The cast matters where char is signed: 0x80 and above would otherwise be negative. Bytes in
  // this range also cannot be CR or LF.
  for (char ch : garbage) EXPECT_GE(static_cast<unsigned char>(ch), 0x80u);

  SetClientLine(port.fd(), B19200, CS8);
  port.Wake();
  ASSERT_EQ(port.ReadLine(), "r 0");

  // Unsolicited lines follow the settings of the moment they are sent.
  SetClientLine(port.fd(), B9600, CS8);
  server->SendR3();
  const std::string r3 = ReadQuiet(port.fd(), 400ms);
  // As long as "r3\r\n", but garbled, line end included.
  EXPECT_EQ(r3.size(), 4u);
  EXPECT_EQ(r3.find_first_of("\r\n"), std::string::npos);
  server->WithModel([](HandsetModel& m) { m.Faults().mismatch_garbage = false; });
  server->SendStartupReport();
  // With the garbage fault off, a line sent on differing settings does not reach the client at
  // all.
  EXPECT_EQ(ReadQuiet(port.fd(), 400ms), "");

  SetClientLine(port.fd(), B19200, CS8);
  server->SendR3();
  EXPECT_EQ(port.ReadLine(), "r3");
  port.Wake();
  EXPECT_EQ(port.ReadLine(), "r 0");
  server->TakeOutOfCradle();
  EXPECT_EQ(port.ReadLine(), "r6");
}

TEST(HandsetServerLine, TraceTellsWhenTheClientsSettingsDiffer) {
  TraceRecord trace;
  auto server = StartServer(HandsetModel(DefaultProfile()), trace.Options());
  PortClient port(server->PortPath());
  SetClientLine(port.fd(), B9600, CS8);
  ASSERT_TRUE(port.Write("  C 3\r\n"));
  // The server has to take in the first wake-up before the speed changes, because bytes are judged
  // by the settings in force when they arrive.
  ASSERT_TRUE(server->WaitForReceived(7, kTimeout));
  SetClientLine(port.fd(), B19200, CS8);
  ASSERT_TRUE(port.Write("  C 3\r\n"));
  EXPECT_EQ(port.ReadLine(), "r 0");
  server->Stop();
  // The note on settings appears when they change, ahead of the line it applies to. Both wake-ups
  // are traced, but only the second has an answer.
  EXPECT_EQ(trace.Lines(), (std::vector<std::string>{"-- client line 9600 8N1, handset 19200 8N1: not understood",
                                             "<-   C 3", "-- client line 19200 8N1, as the handset's",
                                             "<-   C 3", "-> r 0\\r\\n"}));
}

TEST(HandsetServerLine, UnansweredResetAndUnknownAfterWakeOnThePort) {
  HandsetModel model(DefaultProfile());
  model.Faults().unanswered_resets = 1;
  auto server = StartServer(std::move(model));  // at the pace of the line
  PortClient port(server->PortPath());
  port.Wake();
  ASSERT_EQ(port.ReadLine(), "r 0");
  // Written without Command, which would wait the full ten seconds for an answer that is not
  // expected.
  ASSERT_TRUE(port.Write("c 126 1 0 0\r\n"));
  EXPECT_EQ(port.ReadLine(500ms), "<timeout>");
  EXPECT_EQ(port.Command("c 34"), "r 0 00C5A1E240") << "the identity is read again after the reset";

  server->WithModel([](HandsetModel& m) { m.Faults().unknown_after_wake = -1; });
  for (int attempt = 0; attempt < 4; ++attempt) EXPECT_EQ(port.Command("c 1b"), "= ?") << attempt;
  // Even "c 4" is refused and not carried out, so the handset is still in programming mode
  // afterwards.
  EXPECT_EQ(port.Command("c 4"), "= ?");
  EXPECT_TRUE(server->WithModel([](HandsetModel& m) { return m.InProgrammingMode(); }));
}

}  // namespace
}  // namespace kavo::sim::test
