// The main-program interface and the command mailbox, and the terminal loader that
// drives it from the worker side.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "xml/xml_access.h"
#include "serial/my_api.h"
#include "serial/my_loader.h"
#include "serial/platform/wake_event.h"
#include "values/vartype.h"

namespace {

// A vector value made from brace notation.
void MakeCommand(CVartype& command, const char* text) {
  command.EnsureType(typeIdVector);
  // The text has to parse to at least one byte. A fatal assertion returns from this helper only,
  // so the calling test runs on after a failed parse.
  ASSERT_GT(command.Value()->FromText(text), 0) << text;
}

std::string Bytes(const CVartype& value) {
  // The buffer is larger than the commands compared through this helper, the longest being the
  // nine bytes of "c 67 33\r\n". The string is built from pointer and length, so a zero byte would
  // not end it early.
  std::uint8_t buffer[2048];
  const std::size_t n = value.Value()->ToBytes(buffer, sizeof buffer);
  return std::string(reinterpret_cast<const char*>(buffer), n);
}

TEST(DefaultApi, NewInterfaceHasParameter10000AndNoPair) {
  CMyApi api;
  EXPECT_EQ(api.GetParameter(), 10000);
  // Both start at -1 so that the zeros below prove that a refused take still writes the stored
  // pair.
  std::int32_t a = -1;
  std::int32_t b = -1;
  EXPECT_FALSE(api.TakeValuePair(a, b));
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);
  EXPECT_TRUE(api.IsReady());
}

TEST(DefaultApi, ValuePairIsTakenOnceAndStaysReadable) {
  CMyApi api;
  api.SetValuePair(3, 7);
  std::int32_t a = 0;
  std::int32_t b = 0;
  EXPECT_TRUE(api.TakeValuePair(a, b));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 7);
  // Cleared so that the 3 and 7 below must come from the second call. Taking the pair drops only
  // its "new" state, not the numbers.
  a = b = 0;
  EXPECT_FALSE(api.TakeValuePair(a, b));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 7);
  api.SetParameter(-5);
  EXPECT_EQ(api.GetParameter(), -5);
}

// A missing format text is part of the contract; the format check cannot know that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
TEST(DefaultApi, MessagesAndTheirFlags) {
  CMyApi api;
  const char* noFormat = nullptr;
  // A null format stores no text but still raises the signal, so a reader must ask MessageHasText
  // before it expects a new entry.
  api.AddMessage(noFormat);
  EXPECT_TRUE(api.Messages().empty());
  EXPECT_TRUE(api.MessageSignal());
  EXPECT_FALSE(api.MessageHasText());

  api.AddMessage("port %s at %d", "ttyUSB0", 19200);
  ASSERT_EQ(api.Messages().size(), 1u);
  EXPECT_EQ(api.Messages()[0], "port ttyUSB0 at 19200");
  EXPECT_TRUE(api.MessageHasText());
  EXPECT_FALSE(api.Message2Signal());  // the second list is separate

  api.AddMessage2("%s", "two");
  EXPECT_EQ(api.Messages2(), std::vector<std::string>{"two"});
  EXPECT_TRUE(api.Message2Signal());
  EXPECT_TRUE(api.Message2HasText());
  // The has-text flag describes the latest call, not the list: it falls back to false while the
  // earlier "two" stays stored.
  api.AddMessage2(noFormat);
  EXPECT_FALSE(api.Message2HasText());
  EXPECT_EQ(api.Messages2().size(), 1u);
}

#pragma GCC diagnostic pop

TEST(DefaultApi, OverlongMessageIsCutToTheBuffer) {
  CMyApi api;
  const std::string longText(1000, 'x');
  api.AddMessage("%s", longText.c_str());
  ASSERT_EQ(api.Messages().size(), 1u);
  // One place of the buffer goes to the terminating zero, hence kMessageSize - 1 characters out of
  // the 1000 offered.
  EXPECT_EQ(api.Messages()[0], std::string(CDefaultApi::kMessageSize - 1, 'x'));
}

TEST(DefaultApi, VariableSlotsReachTheProcessor) {
  CMyApi api;
  IMainPrgApi& slots = api;  // through the interface, as a loader calls them
  // The value has six bytes with a zero in the middle. The result is true because x did not exist
  // before.
  EXPECT_TRUE(slots.SetVariable("x", std::string("Hel\0lo", 6)));
  EXPECT_FALSE(slots.SetVariable("x", "Hello"));  // existed: replaced, result false
  std::string out = "unchanged";
  EXPECT_FALSE(slots.GetVariable(out, "nosuch"));
  EXPECT_EQ(out, "unchanged");
  EXPECT_TRUE(slots.GetVariable(out, "x"));
  EXPECT_EQ(out, "Hello");
  // The slice counts from zero: start 1, length 3 of "Hello" gives "ell". The result 2 is the
  // number of references replaced.
  std::string text = "${x:1:3} and $x";
  EXPECT_EQ(slots.ExpandAll(text), 2);
  EXPECT_EQ(text, "ell and Hello");
  std::string at = "a$x!";
  // Index 1 is the dollar sign. The result 5 matches the length of the inserted "Hello", not the
  // index behind it, which would be 6.
  EXPECT_EQ(slots.ExpandAt(at, 1), 5);
  EXPECT_EQ(at, "aHello!");
  // Index 0 holds the letter a, so there is no reference to expand and the result is -1.
  EXPECT_EQ(slots.ExpandAt(at, 0), -1);
}

TEST(Mailbox, OneCommandAtATime) {
  CMyApi api;
  CVartype first;
  MakeCommand(first, "{'c 4'0dh 0ah}");
  CVartype second;
  MakeCommand(second, "{'c 9'0dh 0ah}");
  EXPECT_TRUE(api.PostCommand(first));
  EXPECT_FALSE(api.PostCommand(second));  // refused while the first is pending

  CVartype taken;
  // 77 is a value the mailbox was not given, which makes a write to pacing visible: 0 after a
  // successful take, still 77 after a failed one.
  std::uint32_t pacing = 77;
  ASSERT_TRUE(api.TakeCommand(taken, pacing));
  EXPECT_EQ(Bytes(taken), std::string("c 4\r\n"));
  EXPECT_EQ(pacing, 0u);
  pacing = 77;
  EXPECT_FALSE(api.TakeCommand(taken, pacing));
  EXPECT_EQ(pacing, 77u);  // untouched without a command

  EXPECT_TRUE(api.PostCommand(second));  // idle again
  // Set after the post and still reported by the take below, so the pacing is the one in force
  // when the command is taken.
  api.SetSendPacingMs(5);
  ASSERT_TRUE(api.TakeCommand(taken, pacing));
  EXPECT_EQ(Bytes(taken), std::string("c 9\r\n"));
  EXPECT_EQ(pacing, 5u);
}

TEST(Mailbox, OnlyVectorsArePosted) {
  RegisterValueTypes();
  CMyApi api;
  CVartype empty;  // reads as "undef"
  EXPECT_FALSE(api.PostCommand(empty));
  CVartype text;
  text.EnsureType(typeIdString);
  EXPECT_FALSE(api.PostCommand(text));
  CVartype taken;
  std::uint32_t pacing = 0;
  // The refused posts left the slot empty; a half-accepted command would turn up here.
  EXPECT_FALSE(api.TakeCommand(taken, pacing));
}

TEST(Mailbox, PostedCommandIsACopy) {
  CMyApi api;
  CVartype command;
  MakeCommand(command, "{'c 67 33'0dh 0ah}");
  ASSERT_TRUE(api.PostCommand(command));
  // Overwrites the same object while its command is still pending. If the mailbox only referred to
  // it, the take below would return "changed".
  MakeCommand(command, "{'changed'}");
  CVartype taken;
  std::uint32_t pacing = 0;
  ASSERT_TRUE(api.TakeCommand(taken, pacing));
  EXPECT_EQ(Bytes(taken), std::string("c 67 33\r\n"));
}

TEST(Mailbox, ReceivedBytesComeOutInOrder) {
  CMyApi api;
  std::uint8_t byte = 0xEE;
  EXPECT_FALSE(api.PopReceivedByte(byte));
  EXPECT_EQ(byte, 0xEE);
  api.PushReceivedByte(0x72);
  api.PushReceivedByte(0x33);
  // Zero is ordinary data, so only the return value tells an empty queue from a received 0x00.
  api.PushReceivedByte(0x00);
  ASSERT_TRUE(api.PopReceivedByte(byte));
  EXPECT_EQ(byte, 0x72);
  ASSERT_TRUE(api.PopReceivedByte(byte));
  EXPECT_EQ(byte, 0x33);
  ASSERT_TRUE(api.PopReceivedByte(byte));
  EXPECT_EQ(byte, 0x00);
  EXPECT_FALSE(api.PopReceivedByte(byte));
}

// Both threads at full speed: nothing lost, nothing doubled, order kept, and every
// posted command taken exactly once.
TEST(Mailbox, TwoThreadsShareItWithoutLoss) {
  CMyApi api;
  constexpr int kBytes = 200000;
  constexpr int kCommands = 2000;
  std::atomic<int> taken{0};
  std::atomic<bool> wrong{false};
  std::thread worker([&] {
    CVartype command;
    std::uint32_t pacing = 0;
    int pushed = 0;
    // The worker produces bytes and consumes commands, the main thread does the reverse. Each loop
    // runs until both of its counts are reached, so neither side stops while the other still needs
    // it.
    while (pushed < kBytes || taken.load() < kCommands) {
      if (pushed < kBytes) {
        // The low eight bits of a multiple of 7 run through all 256 values before repeating, so a
        // lost or doubled byte shifts the pattern. Byte 37, for example, is 259 - 256 = 3.
        api.PushReceivedByte(static_cast<std::uint8_t>(pushed * 7));
        ++pushed;
      }
      if (api.TakeCommand(command, pacing)) {
        if (Bytes(command) != "c 4\r\n") {
          // The worker only records a mismatch; the main thread checks it after the join.
          wrong.store(true);
        }
        taken.fetch_add(1);
      }
    }
  });
  CVartype command;
  MakeCommand(command, "{'c 4'0dh 0ah}");
  int posted = 0;
  int popped = 0;
  bool order = true;
  while (popped < kBytes || posted < kCommands) {
    std::uint8_t byte = 0;
    if (api.PopReceivedByte(byte)) {
      order = order && byte == static_cast<std::uint8_t>(popped * 7);
      ++popped;
    }
    // A refused post means the previous command is still pending. It is not counted and is tried
    // again on the next round, after another byte has been popped if there is one.
    if (posted < kCommands && api.PostCommand(command)) {
      ++posted;
    }
  }
  // The final counts are read only after the join, when the worker can no longer change them.
  worker.join();
  EXPECT_TRUE(order);
  EXPECT_FALSE(wrong.load());
  EXPECT_EQ(taken.load(), kCommands);
  std::uint8_t extra = 0;
  EXPECT_FALSE(api.PopReceivedByte(extra));
}

TEST(TerminalLoader, GetSendDataPassesTheMailboxThrough) {
  CMyApi api;
  CMyLoader loader;
  EXPECT_EQ(loader.Setup(CXmlNode(), &api), 0);
  EXPECT_EQ(loader.Api(), &api);

  std::uint8_t buffer[1024];
  // The length works both ways: it carries the capacity in and the number of bytes out.
  std::uint32_t length = sizeof buffer;
  std::uint32_t pacing = 9;
  EXPECT_EQ(loader.GetSendData(buffer, length, pacing), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(pacing, 9u);

  CVartype command;
  MakeCommand(command, "{'c 4'0dh 0ah}");
  ASSERT_TRUE(api.PostCommand(command));
  // The previous call left 0 in length, so the capacity has to be restored before the next one.
  length = sizeof buffer;
  EXPECT_EQ(loader.GetSendData(buffer, length, pacing), 0u);
  ASSERT_EQ(length, 5u);
  EXPECT_EQ(std::memcmp(buffer, "c 4\r\n", 5), 0);
  EXPECT_EQ(pacing, 0u);
  length = sizeof buffer;
  EXPECT_EQ(loader.GetSendData(buffer, length, pacing), 0u);
  EXPECT_EQ(length, 0u);
}

TEST(TerminalLoader, LongCommandIsCutToTheBuffer) {
  CMyApi api;
  CMyLoader loader;
  loader.Setup(CXmlNode(), &api);
  CVartype command;
  MakeCommand(command, ("{'" + std::string(1500, 'a') + "'}").c_str());
  ASSERT_TRUE(api.PostCommand(command));
  // The 16 extra bytes lie behind the capacity of 1024 given to the loader. Filled with 0x55, they
  // show any write beyond it, since the command consists of the letter a (0x61).
  std::uint8_t buffer[1024 + 16];
  std::memset(buffer, 0x55, sizeof buffer);
  std::uint32_t length = 1024;
  std::uint32_t pacing = 0;
  loader.GetSendData(buffer, length, pacing);
  EXPECT_EQ(length, 1024u);
  EXPECT_EQ(buffer[1023], 'a');
  EXPECT_EQ(buffer[1024], 0x55);  // nothing past the capacity
}

TEST(TerminalLoader, EveryReceivedByteIsQueued) {
  CMyApi api;
  CMyLoader loader;
  loader.Setup(CXmlNode(), &api);
  const std::string answer = "r 0 0A05\r\n";
  std::uint32_t pacing = 0;
  for (char c : answer) {
    EXPECT_EQ(loader.OnByteReceived(static_cast<std::uint8_t>(c), pacing), 0u);
  }
  // The line and idle callbacks must not queue anything themselves. Otherwise the line would
  // appear twice in the ten bytes read back.
  EXPECT_EQ(loader.OnLineReceived("r 0 0A05", pacing), 0u);
  EXPECT_EQ(loader.OnIdle(pacing), 0u);
  std::string got;
  std::uint8_t byte = 0;
  while (api.PopReceivedByte(byte)) {
    got += static_cast<char>(byte);
  }
  EXPECT_EQ(got, answer);
}

// The line-end handle is raised once a line feed is queued, not before: the window
// thread that wakes on it finds the whole line in the mailbox.
TEST(TerminalLoader, ALineFeedRaisesTheLineEndHandleAfterItIsQueued) {
  CMyApi api;
  CMyLoader loader;
  loader.Setup(CXmlNode(), &api);
  std::uint32_t pacing = 0;
  for (char c : std::string("r 0 0A05\r\n")) loader.OnByteReceived(static_cast<std::uint8_t>(c), pacing);
  EXPECT_FALSE(WaitUntilRaised(-1, 0)) << "no handle set: nothing to raise";
  CWakeEvent lineEnd;
  ASSERT_GE(lineEnd.Handle(), 0);
  api.SetLineEndHandle(lineEnd.Handle());
  // Empties the mailbox of the first line, so that the later comparison sees only the bytes sent
  // after the handle was set.
  std::string got;
  std::uint8_t byte = 0;
  while (api.PopReceivedByte(byte)) got += static_cast<char>(byte);
  ASSERT_EQ(got, "r 0 0A05\r\n");
  // A timeout of 0 only looks at the present state, so each check shows whether this very byte
  // raised the handle.
  for (char c : std::string("r 0 00")) {
    loader.OnByteReceived(static_cast<std::uint8_t>(c), pacing);
    EXPECT_FALSE(WaitUntilRaised(lineEnd.Handle(), 0)) << "no line end yet";
  }
  loader.OnByteReceived('\r', pacing);
  EXPECT_FALSE(WaitUntilRaised(lineEnd.Handle(), 0)) << "the line feed is still to come";
  loader.OnByteReceived('\n', pacing);
  ASSERT_TRUE(WaitUntilRaised(lineEnd.Handle(), 0));
  EXPECT_TRUE(WaitUntilRaised(lineEnd.Handle(), 0)) << "raised until its owner lowers it";
  got.clear();
  while (api.PopReceivedByte(byte)) got += static_cast<char>(byte);
  EXPECT_EQ(got, "r 0 00\r\n");
  // Lowering it is the owner's task; without this the wait on the other thread below would succeed
  // at once on the old signal.
  lineEnd.Clear();
  EXPECT_FALSE(WaitUntilRaised(lineEnd.Handle(), 0));
  // Raised by another thread, seen by a waiter.
  std::thread worker([&] { loader.OnByteReceived('\n', pacing); });
  EXPECT_TRUE(WaitUntilRaised(lineEnd.Handle(), 5000));
  worker.join();
}

TEST(TerminalLoader, FixedAnswersAndTheConnectionMode) {
  CMyLoader loader;
  EXPECT_STREQ(loader.GetName(), "Simple Terminal");
  EXPECT_STREQ(loader.GetFrameFormat(), "8N1");
  std::int32_t mode = 0;
  std::int32_t value = 0;
  loader.GetTimeoutMode(mode, value);
  // Mode 3 with value 12 is the pair that BuildPortSettings turns into a short read interval and a
  // read constant of 12.
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(loader.StartTick(), 0u);
  EXPECT_EQ(loader.Api(), nullptr);

  ASSERT_EQ(loader.Mode(), TConnectionMode::Mini);
  EXPECT_EQ(loader.GetBaudRate(), 19200u);
  loader.SetMode(TConnectionMode::Normal);
  EXPECT_EQ(loader.GetBaudRate(), 9600u);
  // Made while the first loader is in Normal mode, so a mode shared between loaders would show up
  // as 9600 here.
  CMyLoader other;  // each connection has its own mode
  EXPECT_EQ(other.GetBaudRate(), 19200u);
  loader.SetMode(TConnectionMode::Mini);
  EXPECT_EQ(loader.GetBaudRate(), 19200u);
}

TEST(TerminalLoader, WithoutAMailboxItSendsNothing) {
  CMyLoader loader;
  std::uint8_t buffer[16];
  std::uint32_t length = sizeof buffer;
  std::uint32_t pacing = 0;
  // No Setup call was made, so there is no mailbox. The loader must still set length to 0, or the
  // caller would take the capacity of 16 for data.
  EXPECT_EQ(loader.GetSendData(buffer, length, pacing), 0u);
  EXPECT_EQ(length, 0u);
  EXPECT_EQ(loader.OnByteReceived(0x41, pacing), 0u);
  EXPECT_EQ(loader.GetWakeHandle(), -1);
}

}  // namespace
