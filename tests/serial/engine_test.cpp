// The download engine and its worker thread on a real tty: the worker serves the
// slave side of a pseudo-terminal, the test plays the handset on the master side.

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "xml/xml_access.h"
#include "pty_pair.h"
#include "script_loader.h"
#include "serial/dect_download.h"
#include "serial/my_api.h"
#include "serial/my_loader.h"
#include "values/vartype.h"

namespace {

using TSend = CScriptLoader::TSend;

// Starts `engine` on the pty with `loader` and waits until the port is set up.
::testing::AssertionResult StartOn(CDectDownload& engine, CScriptLoader& loader, const std::string& port) {
  const std::int32_t r = engine.Start(&loader, port.c_str());
  if (r != 0) {
    return ::testing::AssertionFailure() << "Start returned " << r;
  }
  if (!WaitFor([&] { return loader.initDone.load() || engine.HasEnded(); })) {
    return ::testing::AssertionFailure() << "port not set up in time";
  }
  if (!loader.initDone.load()) {
    return ::testing::AssertionFailure() << "worker ended with status " << engine.Status()
                                         << " (" << engine.LastOsErrorText() << ")";
  }
  return ::testing::AssertionSuccess();
}

TEST(Engine, StartWithoutLoaderOrPortIsAParameterError) {
  CDectDownload engine;
  CScriptLoader loader;
  EXPECT_EQ(engine.Status(), DL_STOPPED);
  EXPECT_EQ(engine.Start(nullptr, "ttyUSB0"), DL_PARAMETER_ERROR);
  EXPECT_EQ(engine.Start(&loader, nullptr), DL_PARAMETER_ERROR);
  EXPECT_EQ(engine.Status(), DL_STOPPED);
  EXPECT_TRUE(engine.Stop(true));  // nothing to wait for
}

TEST(Engine, MissingPortStartsThenEndsWithComOpenError) {
  CDectDownload engine;
  CScriptLoader loader;
  ASSERT_EQ(engine.Start(&loader, "kavo-no-such-port(Silabser9)"), 0);
  EXPECT_EQ(engine.PortPath(), "/dev/kavo-no-such-port");
  ASSERT_TRUE(WaitFor([&] { return engine.HasEnded(); }));
  EXPECT_EQ(engine.Status(), DL_COM_OPEN_ERROR);
  EXPECT_EQ(engine.LastOsError(), ENOENT);
  EXPECT_FALSE(engine.LastOsErrorText().empty());
  EXPECT_NE(engine.LastOsErrorAdvice().find("not plugged in"), std::string::npos);
  EXPECT_FALSE(loader.initDone.load());
  EXPECT_TRUE(engine.Stop(true));
}

TEST(Engine, AFileIsNotAPort) {
  const std::string path = std::string(KAVO_BINARY_DIR) + "/serial-not-a-port.txt";
  std::ofstream(path) << "text";
  CDectDownload engine;
  CScriptLoader loader;
  ASSERT_EQ(engine.Start(&loader, path.c_str()), 0);
  ASSERT_TRUE(WaitFor([&] { return engine.HasEnded(); }));
  EXPECT_EQ(engine.Status(), DL_COM_OPEN_ERROR);
  EXPECT_EQ(engine.LastOsError(), ENOTTY);
  std::remove(path.c_str());
}

// The three spellings of a port that all lead to the same device.
TEST(Engine, PortTextsLeadToTheDevicePath) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  const std::string bare = pty.SlavePath().substr(5);  // "pts/N" below /dev/
  ASSERT_EQ(pty.SlavePath().substr(0, 5), "/dev/");
  const std::string texts[] = {pty.SlavePath(), pty.SlavePath() + "(Silabser0)", bare, bare + "(USBSER000)"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    CDectDownload engine;
    CScriptLoader loader;
    ASSERT_TRUE(StartOn(engine, loader, text));
    EXPECT_EQ(engine.PortPath(), pty.SlavePath());
    EXPECT_EQ(engine.Status(), DL_IN_PROGRESS);
    EXPECT_NE(loader.StartTick() + 1, 0u);
    EXPECT_TRUE(engine.Stop(true));
    EXPECT_EQ(engine.Status(), DL_TERMINATED);
  }
}

struct TFrameCase {
  const char* frame;
  std::uint32_t baud;
  std::int32_t statusWhileRunning;
  tcflag_t size;
  bool parity;
  bool odd;
  bool stick;
  bool twoStop;
  bool inpck;
  speed_t speed;
};

// The frame reaches the tty; raw, without flow control. A pseudo-terminal keeps
// everything but the data bits and the parity enable (it always reports CS8
// without PARENB), so those two are checked only as far as it keeps them.
TEST(Engine, FrameFormatsReachTheTty) {
  const TFrameCase cases[] = {
      {"8N1", 19200, DL_IN_PROGRESS, CS8, false, false, false, false, false, B19200},
      {"7E2", 9600, DL_IN_PROGRESS, CS7, true, false, false, true, true, B9600},
      {"8O1", 115200, DL_IN_PROGRESS, CS8, true, true, false, false, true, B115200},
      {"8M1", 19200, DL_IN_PROGRESS, CS8, true, true, true, false, true, B19200},
      {"6S1", 4800, DL_IN_PROGRESS, CS6, true, false, true, false, true, B4800},
      {"5N5", 1200, DL_IN_PROGRESS, CS5, false, false, false, true, false, B1200},
      // An unknown parity letter: status 4, parity none with checking on, port served.
      {"8X1", 19200, DL_PARAMETER_ERROR, CS8, false, false, false, false, true, B19200},
      // An unknown stop-bits character: one stop bit.
      {"8N?", 19200, DL_PARAMETER_ERROR, CS8, false, false, false, false, false, B19200},
      // A short frame text: the missing characters count as unknown.
      {"8", 19200, DL_PARAMETER_ERROR, CS8, false, false, false, false, true, B19200},
  };
  for (const TFrameCase& c : cases) {
    SCOPED_TRACE(c.frame);
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CDectDownload engine;
    CScriptLoader loader;
    loader.frame = c.frame;
    loader.baud = c.baud;
    ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
    EXPECT_EQ(engine.Status(), c.statusWhileRunning);
    termios t{};
    ASSERT_TRUE(pty.SlaveTermios(t));
    if (c.size == CS8 && !c.parity) {
      EXPECT_EQ(t.c_cflag & CSIZE, c.size);
      EXPECT_EQ(t.c_cflag & PARENB, 0u);
    }
    EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
    EXPECT_EQ((t.c_cflag & CMSPAR) != 0, c.stick);
    EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
    EXPECT_EQ((t.c_iflag & INPCK) != 0, c.inpck);
    EXPECT_EQ(cfgetospeed(&t), c.speed);
    EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_NE(t.c_cflag & CLOCAL, 0u);

    // Served either way: a line goes out and a line comes in.
    loader.QueueSend({"c 4\r\n", 0, 0, false});
    EXPECT_EQ(pty.Read(5), "c 4\r\n");
    ASSERT_TRUE(pty.WriteAll("r 0\r\n"));
    EXPECT_TRUE(WaitFor([&] { return loader.Lines() == std::vector<std::string>{"r 0"}; }));
    EXPECT_TRUE(engine.Stop(true));
    EXPECT_EQ(engine.Status(), DL_TERMINATED);
  }
}

// Settings the tty cannot take end the set-up with status 8.
TEST(Engine, RejectedSettingsAreComOpenErrors) {
  struct TCase {
    const char* frame;
    std::uint32_t baud;
  } cases[] = {{"9N1", 19200}, {"ZN1", 19200}, {"8N1", 12345}, {"", 19200}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.frame) + " at " + std::to_string(c.baud));
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CDectDownload engine;
    CScriptLoader loader;
    loader.frame = c.frame;
    loader.baud = c.baud;
    ASSERT_EQ(engine.Start(&loader, pty.SlavePath().c_str()), 0);
    ASSERT_TRUE(WaitFor([&] { return engine.HasEnded(); }));
    EXPECT_EQ(engine.Status(), DL_COM_OPEN_ERROR);
    EXPECT_EQ(engine.LastOsError(), EINVAL);
    EXPECT_FALSE(loader.initDone.load());
  }
}

struct TLineCase {
  const char* name;
  std::vector<std::string> reads;  // each one arrives in a read of its own
  std::vector<std::string> lines;
};

TEST(Engine, LineRule) {
  const std::string longLine(1030, 'a');
  const TLineCase cases[] = {
      {"CR LF ends one line", {"OK\r\n"}, {"OK"}},
      {"LF CR pair and doubled CR", {"\n\rA\r\r"}, {"", "A", ""}},
      {"doubled LF", {"A\n\nB\n"}, {"A", "", "B"}},
      {"line split over two reads", {"AB", "C\r"}, {"ABC"}},
      {"pair split over two reads", {"X\r", "\nY\n"}, {"X", "Y"}},
      {"CR then two LFs gives one line", {"\r\n\nZ\r"}, {"", "Z"}},
      {"two lines in one read", {"L1\r\nL2\n\r"}, {"L1", "L2"}},
      {"long line cut to 1023", {longLine + "\r"}, {std::string(1023, 'a')}},
      {"long line over several reads", {longLine.substr(0, 600), longLine.substr(600) + "\rB\r"},
       {std::string(1023, 'a'), "B"}},
      {"zero byte inside a line", {std::string("a\0b\r", 4)}, {"a"}},
  };
  for (const TLineCase& c : cases) {
    SCOPED_TRACE(c.name);
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CDectDownload engine;
    CScriptLoader loader;
    ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
    std::string all;
    for (const std::string& chunk : c.reads) {
      ASSERT_TRUE(pty.WriteAll(chunk));
      all += chunk;
      // The worker has taken this chunk before the next is written.
      ASSERT_TRUE(WaitFor([&] { return loader.Bytes().size() == all.size(); }));
    }
    EXPECT_EQ(loader.Bytes(), all);  // every byte, line ends included
    EXPECT_EQ(loader.Lines(), c.lines);
    EXPECT_TRUE(engine.Stop(true));
  }
}

TEST(Engine, LastSendIsWrittenAndTheEngineEndsOkWhenReceivingStops) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CDectDownload engine;
  CScriptLoader loader;
  loader.stopLine = "END";
  loader.QueueSend({"hello", kSendLast | kLoaderAbortWrites, 0, false});
  ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
  EXPECT_EQ(pty.Read(5), "hello");
  const int idleBefore = loader.idleCalls.load();
  ASSERT_TRUE(WaitFor([&] { return loader.idleCalls.load() > idleBefore + 5; }));
  EXPECT_EQ(loader.SendCalls(), 1);  // sending stopped after the last send
  EXPECT_FALSE(engine.HasEnded());   // receiving goes on
  ASSERT_TRUE(pty.WriteAll("x\rEND\r"));
  ASSERT_TRUE(WaitFor([&] { return engine.HasEnded(); }));
  EXPECT_EQ(engine.Status(), DL_OK);
  EXPECT_EQ(loader.Lines(), (std::vector<std::string>{"x", "END"}));
  EXPECT_TRUE(engine.Stop(true));
}

TEST(Engine, ProtocolErrorFromGetSendDataWritesNothingAndKeepsReading) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CDectDownload engine;
  CScriptLoader loader;
  loader.QueueSend({"XYZ", 4, 0, false});
  ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
  ASSERT_TRUE(WaitFor([&] { return engine.Status() == DL_PROTOCOL_ERROR; }));
  EXPECT_EQ(pty.ReadFor(200), "");
  ASSERT_TRUE(pty.WriteAll("hi\r"));
  EXPECT_TRUE(WaitFor([&] { return loader.Lines() == std::vector<std::string>{"hi"}; }));
  EXPECT_EQ(loader.SendCalls(), 1);
  EXPECT_FALSE(engine.HasEnded());
  EXPECT_TRUE(engine.Stop(true));
  EXPECT_EQ(engine.Status(), DL_TERMINATED);
}

TEST(Engine, ReceiveResultsStopReceiving) {
  const struct {
    std::uint32_t result;
    std::int32_t status;
  } cases[] = {{kReceiveStop, DL_OK}, {kReceiveError, DL_PROTOCOL_ERROR}, {0x103, DL_PROTOCOL_ERROR}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CDectDownload engine;
    CScriptLoader loader;
    loader.stopLine = "bye";
    loader.stopLineResult = c.result;
    loader.QueueSend({"", kSendLast, 0, false});  // sending ends at once
    ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
    // The bytes after the stopping line in the same read are dropped.
    ASSERT_TRUE(pty.WriteAll("bye\rlost\r"));
    ASSERT_TRUE(WaitFor([&] { return engine.HasEnded(); }));
    EXPECT_EQ(engine.Status(), c.status);
    EXPECT_EQ(loader.Lines(), std::vector<std::string>{"bye"});
  }
}

TEST(Engine, PacingWritesByteByByteWithPauses) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CDectDownload engine;
  CScriptLoader loader;
  constexpr int kPause = 30;
  loader.QueueSend({"ABCDE", 0, kPause, true});
  loader.QueueSend({"FG", 0, 0, false});  // the pacing set before still applies
  ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
  std::string got = pty.Read(1);
  const auto first = std::chrono::steady_clock::now();
  got += pty.Read(6);
  const auto last = std::chrono::steady_clock::now();
  EXPECT_EQ(got, "ABCDEFG");
  // A lower bound only: a busy machine makes it longer, never shorter. Six pauses
  // lie between the first and the last byte.
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(last - first).count(), 6 * kPause - 5);
  EXPECT_TRUE(engine.Stop(true));
}

TEST(Engine, StopWithoutWaitEndsAtTheNextPass) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CDectDownload engine;
  CScriptLoader loader;
  loader.mode = 1;  // waits for a first byte without limit: only the stop ends the wait
  loader.value = 5;
  ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
  EXPECT_TRUE(engine.Stop(false));
  ASSERT_TRUE(WaitFor([&] { return engine.HasEnded(); }));
  EXPECT_EQ(engine.Status(), DL_TERMINATED);
  EXPECT_TRUE(engine.Stop(true));  // already ended: true at once
}

TEST(Engine, StopWithWaitInEveryTimeoutMode) {
  for (std::int32_t mode : {0, 1, 2, 3, 7}) {
    SCOPED_TRACE(mode);
    CPtyPair pty;
    ASSERT_TRUE(pty.Ok());
    CDectDownload engine;
    CScriptLoader loader;
    loader.mode = mode;
    loader.value = 50;
    ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
    ASSERT_TRUE(pty.WriteAll("a\r"));
    ASSERT_TRUE(WaitFor([&] { return loader.Lines() == std::vector<std::string>{"a"}; }));
    EXPECT_EQ(engine.TimeoutMode(), mode);
    EXPECT_TRUE(engine.Stop(true));
    EXPECT_EQ(engine.Status(), DL_TERMINATED);
  }
}

TEST(Engine, SecondOpenerIsRefused) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CDectDownload first;
  CScriptLoader firstLoader;
  ASSERT_TRUE(StartOn(first, firstLoader, pty.SlavePath()));
  CDectDownload second;
  CScriptLoader secondLoader;
  ASSERT_EQ(second.Start(&secondLoader, pty.SlavePath().c_str()), 0);
  ASSERT_TRUE(WaitFor([&] { return second.HasEnded(); }));
  EXPECT_EQ(second.Status(), DL_COM_OPEN_ERROR);
  EXPECT_EQ(second.LastOsError(), EBUSY);
  EXPECT_NE(second.LastOsErrorAdvice().find("Another program"), std::string::npos);
  // The first connection is untouched.
  firstLoader.QueueSend({"still\r", 0, 0, false});
  EXPECT_EQ(pty.Read(6), "still\r");
  EXPECT_TRUE(first.Stop(true));
}

// The whole connection as the window builds it: mailbox, terminal loader, engine.
class CConnection {
public:
  explicit CConnection(const std::string& port) {
    api = std::make_unique<CMyApi>();
    loader = std::make_unique<CMyLoader>();
    engine = std::make_unique<CDectDownload>();
    loader->Setup(CXmlNode(), api.get());
    started = engine->Start(loader.get(), port.c_str()) == 0;
  }
  ~CConnection() { Close(); }
  void Close() {
    if (engine) {
      while (!engine->Stop(true)) {
      }
    }
    engine.reset();
    loader.reset();
    api.reset();
  }
  bool Post(const char* brace) {
    CVartype command;
    command.EnsureType(typeIdVector);
    command.Value()->FromText(brace);
    return api->PostCommand(command);
  }
  std::string Pop() {
    std::string out;
    std::uint8_t b = 0;
    while (api->PopReceivedByte(b)) {
      out += static_cast<char>(b);
    }
    return out;
  }
  // Waits until the terminal loader has set up the port (its first idle pass).
  bool Ready(CPtyPair& pty) {
    termios t{};
    return WaitFor([&] { return pty.SlaveTermios(t) && (t.c_lflag & ICANON) == 0; }) &&
           engine->Status() == DL_IN_PROGRESS;
  }

  std::unique_ptr<CMyApi> api;
  std::unique_ptr<CMyLoader> loader;
  std::unique_ptr<CDectDownload> engine;
  bool started = false;
};

TEST(Engine, PostedCommandComesOutByteForByte) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CConnection link(pty.SlavePath());
  ASSERT_TRUE(link.started);
  ASSERT_TRUE(link.Ready(pty));

  ASSERT_TRUE(link.Post("{'c 67 33'0dh 0ah}"));
  EXPECT_EQ(pty.Read(9), "c 67 33\r\n");

  // Every byte value, NUL and line ends included, passes unchanged.
  std::string brace = "{";
  std::string expected;
  for (int b = 0; b < 256; ++b) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0%02xh ", b);
    brace += hex;
    expected += static_cast<char>(b);
  }
  brace += "}";
  ASSERT_TRUE(link.Post(brace.c_str()));
  EXPECT_EQ(pty.Read(256), expected);

  ASSERT_TRUE(pty.WriteAll("r 0 0A05 0111\r\n"));
  std::string got;
  EXPECT_TRUE(WaitFor([&] {
    got += link.Pop();
    return got.size() >= 15;
  }));
  EXPECT_EQ(got, "r 0 0A05 0111\r\n");
  EXPECT_EQ(link.engine->Status(), DL_IN_PROGRESS);
}

TEST(Engine, ReceivedBytesAreNeverLostWhateverTheSplit) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CConnection link(pty.SlavePath());
  ASSERT_TRUE(link.started);
  ASSERT_TRUE(link.Ready(pty));

  std::mt19937 random(12345);
  std::string data(100000, '\0');
  for (char& c : data) {
    c = static_cast<char>(random() & 0xFF);
  }
  std::thread handset([&] {
    std::mt19937 r(777);
    std::size_t pos = 0;
    while (pos < data.size()) {
      const std::size_t n = std::min<std::size_t>(1 + r() % 3000, data.size() - pos);
      if (!pty.WriteAll(data.data() + pos, n)) {
        return;
      }
      pos += n;
      if (r() % 4 == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(r() % 3000));
      }
    }
  });
  std::string got;
  WaitFor([&] {
    got += link.Pop();
    return got.size() >= data.size();
  }, 60000);
  handset.join();
  ASSERT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
}

// Two ways a port goes away under the worker: the far side closes (a pseudo-terminal
// then reads EIO), or the tty is hung up as the kernel does when a USB adapter is
// unplugged (reads return nothing while poll() reports a hang-up).
TEST(Engine, UnpluggedPortEndsTheWorkerAndTheOwnerCanReconnect) {
  enum class TLoss { FarSideClosed, HungUp };
  for (TLoss loss : {TLoss::FarSideClosed, TLoss::HungUp}) {
    SCOPED_TRACE(loss == TLoss::HungUp ? "hung up" : "far side closed");
    auto pty = std::make_unique<CPtyPair>();
    ASSERT_TRUE(pty->Ok());
    CConnection link(pty->SlavePath());
    ASSERT_TRUE(link.started);
    ASSERT_TRUE(link.Ready(*pty));
    ASSERT_TRUE(link.Post("{'c 4'0dh 0ah}"));
    EXPECT_EQ(pty->Read(5), "c 4\r\n");

    if (loss == TLoss::FarSideClosed) {
      pty->CloseMaster();
    } else if (ioctl(pty->Slave(), TIOCVHANGUP) != 0) {
      // Hanging up a tty needs CAP_SYS_ADMIN (CI runs as root); the other case
      // still covers the loss of the port.
      link.Close();
      std::printf("hang-up case skipped: %s\n", std::strerror(errno));
      continue;
    }
    ASSERT_TRUE(WaitFor([&] { return link.engine->HasEnded(); }));
    EXPECT_EQ(link.engine->Status(), DL_COM_SEND_ERROR);
    const int reason = link.engine->LastOsError();
    EXPECT_TRUE(reason == EIO || reason == ENODEV) << reason;
    EXPECT_NE(link.engine->LastOsErrorAdvice().find("unplugged"), std::string::npos);
    EXPECT_TRUE(link.engine->Stop(true));
    link.Close();  // engine, loader, interface: nothing hangs

    // A new connection on a new port works as before.
    pty = std::make_unique<CPtyPair>();
    ASSERT_TRUE(pty->Ok());
    CConnection again(pty->SlavePath());
    ASSERT_TRUE(again.started);
    ASSERT_TRUE(again.Ready(*pty));
    ASSERT_TRUE(again.Post("{'c 9'0dh 0ah}"));
    EXPECT_EQ(pty->Read(5), "c 9\r\n");
  }
}

TEST(Engine, DeletingARunningEngineStopsItsWorker) {
  CPtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CScriptLoader loader;
  {
    CDectDownload engine;
    ASSERT_TRUE(StartOn(engine, loader, pty.SlavePath()));
  }  // no Stop: the destructor ends the worker before the engine goes
  loader.QueueSend({"late", 0, 0, false});
  EXPECT_EQ(pty.ReadFor(100), "");
}

}  // namespace
