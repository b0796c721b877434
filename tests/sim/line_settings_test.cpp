// Line settings: what a client's termios says, and what the handset makes of
// bytes from a client whose line is set otherwise than its own.

#include <gtest/gtest.h>
#include <termios.h>

#include <set>
#include <string>
#include <vector>

#include "sim/handset_model.h"
#include "sim/handset_server.h"
#include "sim/line_settings.h"
#include "sim_test_util.h"

namespace kavo::sim::test {
namespace {

using namespace std::chrono_literals;

// Checks the simulated handset's idea of a serial line, from reading settings out of a termios to
// what passes when client and handset differ. The first two tests cover the conversions: termios
// to settings to text, baud to speed code, and settings to byte time. The rest feed a model bytes
// tagged with the client's settings, or pass the model's emissions through OverLine, and compare
// what the client hears with the state the model ends in. On a mismatch the client hears nothing,
// or one garbage byte per byte when mismatch_garbage is set.
const LineSettings k19200{19200, 8, 'N', 1};
const LineSettings k9600{9600, 8, 'N', 1};

// A client's termios as a port set-up builds it: raw, then speeds and frame.
termios ClientTermios(speed_t in, speed_t out, tcflag_t size, tcflag_t parity, bool two_stop_bits) {
  termios tio{};
  ::cfmakeraw(&tio);
  // The size bits are a field, not separate flags, and cfmakeraw has already put CS8 there. On
  // Linux, CS7 ORed onto CS8 still reads as CS8, so the field must be cleared first.
  tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CSTOPB);
#ifdef CMSPAR
  tio.c_cflag &= ~CMSPAR;
#endif
  tio.c_cflag |= CREAD | CLOCAL | size | parity | (two_stop_bits ? CSTOPB : 0);
  ::cfsetospeed(&tio, out);
  ::cfsetispeed(&tio, in);
  return tio;
}

// Each row is checked twice, as the parsed struct and as its text. PARENB alone is even parity and
// PARODD makes it odd; with CMSPAR added the same two become space and mark. A speed the reader
// does not list, such as B50, becomes baud 0 and prints as "?", while the frame is still read.
TEST(LineSettings, ReadFromTheClientsTermios) {
  struct Case {
    const char* name;
    termios tio;
    LineSettings expected;
    const char* described;
  };
  const Case cases[] = {
      {"19200 8N1", ClientTermios(B19200, B19200, CS8, 0, false), {19200, 8, 'N', 1}, "19200 8N1"},
      {"9600 8N1", ClientTermios(B9600, B9600, CS8, 0, false), {9600, 8, 'N', 1}, "9600 8N1"},
      {"input speed 0 is the output's", ClientTermios(B0, B9600, CS8, 0, false), {9600, 8, 'N', 1}, "9600 8N1"},
      {"38400 7E1", ClientTermios(B38400, B38400, CS7, PARENB, false), {38400, 7, 'E', 1}, "38400 7E1"},
      {"odd parity", ClientTermios(B19200, B19200, CS8, PARENB | PARODD, false), {19200, 8, 'O', 1}, "19200 8O1"},
      {"two stop bits", ClientTermios(B19200, B19200, CS8, 0, true), {19200, 8, 'N', 2}, "19200 8N2"},
      {"5 bits", ClientTermios(B1200, B1200, CS5, 0, true), {1200, 5, 'N', 2}, "1200 5N2"},
      {"6 bits", ClientTermios(B115200, B115200, CS6, 0, false), {115200, 6, 'N', 1}, "115200 6N1"},
#ifdef CMSPAR
      {"mark parity", ClientTermios(B19200, B19200, CS8, PARENB | PARODD | CMSPAR, false), {19200, 8, 'M', 1},
       "19200 8M1"},
      {"space parity", ClientTermios(B19200, B19200, CS8, PARENB | CMSPAR, false), {19200, 8, 'S', 1},
       "19200 8S1"},
#endif
      {"unlisted speed", ClientTermios(B50, B50, CS8, 0, false), {0, 8, 'N', 1}, "? 8N1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LineSettings line = LineSettingsOf(c.tio);
    EXPECT_EQ(line, c.expected) << DescribeLine(line);
    EXPECT_EQ(DescribeLine(line), c.described);
  }
}

TEST(LineSettings, SpeedCodesAndByteTimes) {
  speed_t code = 0;
  ASSERT_TRUE(SpeedCode(19200, code));
  EXPECT_EQ(code, static_cast<speed_t>(B19200));
  ASSERT_TRUE(SpeedCode(9600, code));
  EXPECT_EQ(code, static_cast<speed_t>(B9600));
  EXPECT_FALSE(SpeedCode(12345, code));
  // Baud 0 marks an unknown speed in LineSettings, so it has to be refused here and not turned
  // into termios's B0, which means hang up.
  EXPECT_FALSE(SpeedCode(0, code));

  // The server's default pace is one byte time of the handsets' line.
  EXPECT_EQ(ByteTimeNanoseconds(k19200), HandsetServer::kByteTime19200.count());
  // Ten bits with start and stop: 10 / 9600 s is 1041666.67 ns, so the result is rounded, not cut
  // off.
  EXPECT_EQ(ByteTimeNanoseconds(k9600), 1041667);
  // One start, eight data, one parity and two stop bits: 12 / 9600 s is exactly 1250000 ns.
  EXPECT_EQ(ByteTimeNanoseconds({9600, 8, 'E', 2}), 1250000) << "12 bits a byte";
  // An unknown speed gives no byte time at all instead of a division by zero.
  EXPECT_EQ(ByteTimeNanoseconds({0, 8, 'N', 1}), 0);
  EXPECT_EQ(DefaultProfile().line, k19200);
  for (const HandsetProfile& p : Profiles()) EXPECT_EQ(p.line, k19200) << p.name;
}

// The handset at 19200 8N1 (or 9600 8N1), the client set to `client`.
struct MismatchCase {
  const char* name;
  unsigned handset_baud;
  LineSettings client;
  // Expected both from LineMatches and from the model's reaction to the bytes. One differing field
  // is enough for false: the "two stop bits" row differs in nothing else.
  bool understood;
};

const MismatchCase kMismatchCases[] = {
    {"same settings", 19200, {19200, 8, 'N', 1}, true},
    {"NORMAL mode speed", 19200, {9600, 8, 'N', 1}, false},
    {"faster", 19200, {38400, 8, 'N', 1}, false},
    {"two stop bits", 19200, {19200, 8, 'N', 2}, false},
    {"seven bits even", 19200, {19200, 7, 'E', 1}, false},
    {"parity", 19200, {19200, 8, 'E', 1}, false},
    {"unknown speed", 19200, {0, 8, 'N', 1}, false},
    {"9600 handset, 9600 client", 9600, {9600, 8, 'N', 1}, true},
    {"9600 handset, 19200 client", 9600, {19200, 8, 'N', 1}, false},
};

TEST(HandsetModelLine, WakeUpIsHeardOnlyOnTheHandsetsSettings) {
  for (const MismatchCase& c : kMismatchCases) {
    for (const bool garbage : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (garbage ? ", garbage" : ", silent"));
      HandsetProfile profile = DefaultProfile();
      // Only the speed is replaced; the frame stays the profile's 8N1.
      profile.line.baud = c.handset_baud;
      HandsetModel m(profile);
      m.Faults().mismatch_garbage = garbage;
      EXPECT_EQ(m.LineMatches(c.client), c.understood);

      std::string heard;
      std::size_t sent = 0;
      // Seven bytes in six pieces, so the model has to join a line across calls; a garbage reply
      // must therefore be seven bytes long.
      for (const char* piece : {" ", " C", " ", "3", "\r", "\n"}) {
        heard += Concat(m.ReceiveBytes(piece, c.client));
        sent += std::string(piece).size();
      }
      if (c.understood) {
        EXPECT_EQ(heard, "r 0\r\n");
        EXPECT_TRUE(m.InProgrammingMode());
        continue;
      }
      EXPECT_FALSE(m.InProgrammingMode());
      EXPECT_EQ(m.CommandsReceived(), 0u) << "not a single line was made out";
      if (!garbage) {
        EXPECT_EQ(heard, "");
      } else {
        EXPECT_EQ(heard.size(), sent) << "as many bytes back as went out";
        // With the top bit set, no garbage byte can pass for ASCII, so a client cannot find a line
        // end or a digit in it.
        for (char ch : heard) EXPECT_GE(static_cast<unsigned char>(ch), 0x80u);
      }
      // The client sets its port right: the next wake-up is answered.
      EXPECT_EQ(Concat(m.ReceiveBytes("  C 3\r\n", profile.line)), "r 0\r\n");
      EXPECT_TRUE(m.InProgrammingMode());
    }
  }
}

TEST(HandsetModelLine, NoiseSpoilsTheLineItBreaksInto) {
  WokenHandset h(DefaultProfile());
  // A register write broken by bytes at another speed is not carried out; what
  // follows the noise is a line of its own and not understood.
  EXPECT_TRUE(h.model.ReceiveBytes("c 66 33 1a07", k19200).empty());
  EXPECT_TRUE(h.model.ReceiveBytes("\r\n", k9600).empty()) << "a line end at other settings is no line end";
  EXPECT_EQ(Concat(h.model.ReceiveBytes(" 0231\r\n", k19200)), "= ?\r\n");
  // The first word is the proof: it is still 1504, not the 1a07 of the broken write. The second
  // word equals the 0231 sent after the noise, so it would look the same either way.
  EXPECT_EQ(h.One("c 67 33"), "r 0 1504 0231");
  // Noise alone, then a whole command: answered as usual.
  h.model.ReceiveBytes("c 6", k9600);
  // Had the noise been kept as text, the model would have seen "c 6c 254".
  EXPECT_EQ(h.One("c 254"), "r 0 7FFF");
}

TEST(HandsetModelLine, UnsolicitedLinesOverAMismatchedLine) {
  struct Case {
    LineSettings client;
    bool garbage;
    bool whole;
  } cases[] = {{k19200, false, true}, {k19200, true, true}, {k9600, false, false}, {k9600, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << DescribeLine(c.client) << (c.garbage ? " garbage" : " silent"));
    WokenHandset h(DefaultProfile());
    h.model.Faults().mismatch_garbage = c.garbage;
    // The faults are set after WokenHandset has done its wake-up, so they shape only the answers
    // below. Pieces of five bytes with a delay give OverLine several emissions and pauses to
    // preserve.
    h.model.Faults().fragment_size = 5;
    h.model.Faults().answer_delay = 40ms;
    // An answer in pieces with pauses: the pieces and their times stay.
    const std::vector<Emission> answer = h.model.HandleLine("c 34");
    const std::vector<Emission> heard = h.model.OverLine(c.client, answer);
    if (c.whole) {
      // This must be an ASSERT, since the loop indexes both vectors by the size of one.
      ASSERT_EQ(heard.size(), answer.size());
      for (std::size_t i = 0; i < heard.size(); ++i) EXPECT_EQ(heard[i].bytes, answer[i].bytes);
      EXPECT_EQ(Concat(h.model.OverLine(c.client, h.model.TakeOutOfCradle())), "r6\r\n");
    } else if (!c.garbage) {
      EXPECT_TRUE(heard.empty());
      EXPECT_TRUE(h.model.OverLine(c.client, h.model.TakeOutOfCradle()).empty());
    } else {
      ASSERT_EQ(heard.size(), answer.size());
      for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].bytes.size(), answer[i].bytes.size());
        EXPECT_EQ(heard[i].pause_before, answer[i].pause_before);
        for (char ch : heard[i].bytes) EXPECT_GE(static_cast<unsigned char>(ch), 0x80u);
      }
      // "r6\r\n" is four bytes, each replaced by one garbage byte.
      EXPECT_EQ(Concat(h.model.OverLine(c.client, h.model.TakeOutOfCradle())).size(), 4u);
    }
    // Each branch calls TakeOutOfCradle exactly once. The model changes state in that call,
    // whatever OverLine then lets through.
    EXPECT_FALSE(h.model.InProgrammingMode()) << "taken out all the same";
  }
}

TEST(HandsetModelLine, LineGarbageRepeatsWithItsSeed) {
  std::string first, second;
  for (std::string* out : {&first, &second}) {
    // Each run gets a new model, seeded before its first byte, so both start from the same state.
    HandsetModel m(DefaultProfile());
    m.Faults().mismatch_garbage = true;
    m.Faults().seed = 77;
    *out = Concat(m.ReceiveBytes(std::string(64, 'x'), k9600));
  }
  EXPECT_EQ(first.size(), 64u);
  EXPECT_EQ(first, second);
  // Equal runs alone would also pass with a constant byte. The input is 64 times 'x', so the
  // variety cannot come from there.
  EXPECT_GT(std::set<char>(first.begin(), first.end()).size(), 8u) << "not one byte over and over";
}

}  // namespace
}  // namespace kavo::sim::test
