// The handset model: every command's answer, the answer positions as the
// programmer decodes them, the programming mode, resets and profiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "sim/handset_model.h"
#include "answer_decoding.h"
#include "sim_test_util.h"

namespace kavo::sim::test {
namespace {

// One row of the answer table. The handset's whole list of answer lines must equal `expected`, so
// an extra line fails as well as a wrong one, and an empty list means it must stay silent.
struct AnswerCase {
  const char* profile;
  std::vector<std::string> setup;  // commands sent first, answers ignored
  std::string command;
  std::vector<std::string> expected;
};

// A number register without digits: eight groups of four F. The row for busy number 3 replaces the
// first F by the index through "3" + substr(1), which gives "3FFF FFFF ...".
const std::string kEmptyNumber = "FFFF FFFF FFFF FFFF FFFF FFFF FFFF FFFF";

// Register answers come in one form however the write was typed: upper case, each word filled up
// to four digits, so " 53c 8" is answered "053C 0008". The fixed positions tested further down
// depend on this. The SARI answer is different: it drops leading zeros, so "0012 3456" gives
// "123456;" and a value of zero leaves only ";".
const AnswerCase kAnswerCases[] = {
    // Wake-up level commands while in the programming mode.
    {"vyx", {}, "C 4", {"r 0"}},
    {"vyx", {}, "c 3", {"r 0"}},
    {"vyx", {}, "c 4", {"r 0"}},
    {"vyx", {}, "c 9", {std::string(kStartupReport)}},
    // Identity, firmware, feature pack.
    {"vyx", {}, "c 34", {"r 0 00C5A1E240"}},
    {"foreign", {}, "c 34", {"r 0 004D21E24A"}},
    {"vyx", {}, "c 1b", {"r 0 V6 04.21 KAVELIN VYX"}},
    {"lowvolt", {}, "c 1b", {"r 0 K4 02.07 KAVELIN LV"}},
    {"virma", {}, "c 1b", {"r 0 M6 02.11 VIRMA DECT"}},
    {"vyx", {}, "c 254", {"r 0 7FFF"}},
    {"basic", {}, "c 254", {"r 0 F0FF"}},
    {"gap", {}, "c 254", {"r 0 72FF"}},
    {"tramveko", {}, "c 254", {"r 0 7FDF"}},
    {"brelquin", {}, "c 254", {"r 0 7F7F"}},
    {"oskur", {}, "c 254", {"r 0 7EFF"}},
    {"virma", {}, "c 254", {"r 0 7FFD"}},
    {"gap", {}, "c 253 7FDF", {"r 0 7FDF"}},
    {"gap", {"c 253 7F7F"}, "c 254", {"r 0 7F7F"}},
    // Measurements: battery always, the temperature form of the firmware.
    {"vyx", {}, "c 123 1", {"r 0 0001 ADC=0CA3 U_BAT= 3950 mV"}},
    {"vyx", {}, "c 6c 8", {"r 0 08:04"}},
    {"vyx", {}, "c 123 17", {"r 1"}},
    {"lowvolt", {}, "c 123 17", {"r 0 240"}},
    {"lowvolt", {}, "c 6c 8", {"r 1"}},
    // Subscription.
    {"vyx", {}, "c 32", {"r 0 1A2B3C4D5E"}},
    {"unsubscribed", {}, "c 32", {"r 0 NONE"}},
    {"vyx", {}, "c 128", {"r 0 123ABC;"}},
    {"unsubscribed", {}, "c 128", {"r 0 ;"}},
    {"vyx", {}, "c 127 0 0012 3456", {"r 0 123456;"}},
    {"vyx", {}, "c 127 1 0000 0000", {"r 0 ;"}},
    {"unsubscribed", {"c 127 0 7fff ffff"}, "c 128", {"r 0 7FFFFFFF;"}},
    // Numbers.
    {"vyx", {}, "c 6a", {"r 0 C471 1FFF FFFF FFFF FFFF FFFF FFFF FFFF"}},
    {"vyx", {}, "c 69 d0c1 2dff ffff ffff ffff ffff ffff ffff", {"r 0 D0C1 2DFF FFFF FFFF FFFF FFFF FFFF FFFF"}},
    {"vyx", {}, "c 6f", {"r 0 0301 FFFF FFFF FFFF FFFF FFFF FFFF FFFF"}},
    {"vyx", {}, "c 6e 0c12 dfff ffff ffff ffff ffff ffff ffff", {"r 0 0C12 DFFF FFFF FFFF FFFF FFFF FFFF FFFF"}},
    {"vyx", {}, "c 7a 0", {"r 0 0200 FFFF FFFF FFFF FFFF FFFF FFFF FFFF"}},
    {"vyx", {}, "c 7a 3", {"r 0 3" + kEmptyNumber.substr(1)}},
    {"vyx", {}, "c 7a 4", {"r 1"}},
    {"vyx", {"c 79 2555 12ff ffff ffff ffff ffff ffff ffff"}, "c 7a 2", {"r 0 2555 12FF FFFF FFFF FFFF FFFF FFFF FFFF"}},
    {"vyx", {}, "c 79 5123 ffff ffff ffff ffff ffff ffff ffff", {"r 1"}},
    // Registers: reads, writes in the programmer's own forms, unsupported ones.
    {"vyx", {}, "c 67 0", {"r 0 0000 FFFF"}},
    {"vyx", {}, "c 66 0 1234 ffff", {"r 0 1234 FFFF"}},
    {"vyx", {}, "c 66 27 1 3c", {"r 0 0001 003C"}},
    {"vyx", {}, "c 66 28 0001 0002", {"r 0 0001 0002"}},
    {"vyx", {}, "c 66 29  53c 8", {"r 0 053C 0008"}},
    {"vyx", {}, "c 66 2a 1 35", {"r 0 0001 0035"}},
    {"vyx", {}, "c 66 2b 0032 0014", {"r 0 0032 0014"}},
    {"vyx", {}, "c 66 2c 0c0c 5", {"r 0 0C0C 0005"}},
    {"vyx", {}, "c 66 33 1a07 0231", {"r 0 1A07 0231"}},
    {"vyx", {}, "c 66 34 ffff 1234", {"r 0 FFFF 1234"}},
    {"vyx", {}, "c 66 35 0003 0010", {"r 0 0003 0010"}},
    {"vyx", {}, "c 66 38 0001 07", {"r 0 0001 0007"}},
    {"vyx", {}, "c 66 39 0001 0003", {"r 0 0001 0003"}},
    {"vyx", {}, "c 66 3a 0496 0", {"r 0 0496 0000"}},
    {"vyx", {}, "c 66 43 00ff 0000", {"r 0 00FF 0000"}},
    {"vyx", {"c 66 2b 0032 0014"}, "c 67 2b", {"r 0 0032 0014"}},
    {"tramveko", {}, "c 67 2a", {"r 0 0001 0035"}},
    {"limited", {}, "c 67 27", {"r 1"}},
    {"limited", {}, "c 67 43", {"r 1"}},
    {"limited", {}, "c 67 39", {"r 1"}},
    {"limited", {}, "c 66 39 0001 0003", {"r 1"}},
    {"limited", {}, "c 67 33", {"r 0 1504 0231"}},
    {"vyx", {}, "c 67 99", {"r 1"}},
    {"vyx", {}, "c 67 1234", {"r 1"}},
    // Factory access code, kept apart from the access-code register.
    {"vyx", {}, "c 102 34", {"r 0 FFFF 0000"}},
    {"vyx", {}, "c 101 34 fff1 2345", {"r 0 FFF1 2345"}},
    {"vyx", {"c 101 34 fff1 2345"}, "c 67 34", {"r 0 FFFF 0000"}},
    {"vyx", {}, "c 102 33", {"r 1"}},
    // Resets and the test loop.
    {"vyx", {}, "c 126 1 0 0", {"r 0"}},
    {"vyx", {}, "c 126 d 0 0", {"r 0"}},
    {"vyx", {}, "c 126 d 1 0", {"r 0"}},
    {"vyx", {}, "c 126 d 2 0", {"r 0"}},
    {"vyx", {}, "c 126 2 1 1", {"r 0"}},
    {"vyx", {"c 126 2 1 1"}, "c 126 2 0 0", {"r 0"}},
    {"vyx", {"c 126 2 1 1", "c 126 2 0 0"}, "c 126 4 1 0", {"r 0"}},
    {"vyx", {}, "c 126 7 0 0", {"= ?"}},
    // Not understood: unknown commands and malformed arguments.
    {"vyx", {}, "c 99", {"= ?"}},
    {"vyx", {}, "x 34", {"= ?"}},
    {"vyx", {}, "c", {"= ?"}},
    {"vyx", {}, "c 34 1", {"= ?"}},
    {"vyx", {}, "c 67", {"= ?"}},
    {"vyx", {}, "c 66 33 1a07", {"= ?"}},
    {"vyx", {}, "c 66 33 1a07 02g1", {"= ?"}},
    {"vyx", {}, "c 66 33 12345 0231", {"= ?"}},
    {"vyx", {}, "c 69 12", {"= ?"}},
    {"vyx", {}, "c 69 ffff ffff ffff ffff ffff ffff ffff ffff ffff", {"= ?"}},
    {"vyx", {}, "c 127 2 0000 0001", {"= ?"}},
    {"vyx", {}, "c 253", {"= ?"}},
    // Empty and blank lines are no commands.
    {"vyx", {}, "", {}},
    {"vyx", {}, "   ", {}},
};

TEST(HandsetModel, AnswersEveryCommandAsTabled) {
  for (const AnswerCase& c : kAnswerCases) {
    SCOPED_TRACE(std::string(c.profile) + ": \"" + c.command + "\"");
    // Each row gets its own handset, so a register or number written by one row cannot change the
    // answer of a later one.
    WokenHandset h(Profile(c.profile));
    // The setup answers are dropped; a setup command that was refused shows up only through the
    // final answer.
    for (const std::string& s : c.setup) h.Send(s);
    EXPECT_EQ(h.Send(c.command), c.expected);
  }
}

// Uses a bare model, as the way into the programming mode is itself under test.
TEST(HandsetModel, WakeUpTypedCharacterByCharacterEntersProgrammingMode) {
  HandsetModel m(DefaultProfile());
  EXPECT_FALSE(m.InProgrammingMode());
  // Outside the programming mode, commands are not heard.
  EXPECT_TRUE(m.ReceiveBytes("c 34\r\n").empty());
  // "C 4" is answered inside the programming mode, but it must not open it from outside.
  EXPECT_TRUE(m.ReceiveBytes("C 4\r\n").empty());
  std::string out;
  // The pieces join to "  C 3" and a CR, so the model has to keep an unfinished line between
  // calls. The check at the top of the loop runs before each piece is sent; the last one therefore
  // proves that nothing came before the CR.
  for (const char* piece : {" ", " C", " ", "3", "\r"}) {
    EXPECT_TRUE(out.empty()) << "answered before the line end";
    out += Concat(m.ReceiveBytes(piece));
  }
  EXPECT_EQ(out, "r 0\r\n");
  EXPECT_TRUE(Concat(m.ReceiveBytes("\n")).empty()) << "LF after CR is no second line";
  EXPECT_TRUE(m.InProgrammingMode());
  EXPECT_EQ(Concat(m.ReceiveBytes("c 34\r\n")), "r 0 00C5A1E240\r\n");
}

// Follows the mode through leaving, cradle reset and return. The case of the first letter matters:
// "c 4" is still answered and then ends the mode, while "C 4" is answered and keeps it.
TEST(HandsetModel, EndOfProgrammingAndCradleReset) {
  WokenHandset h(DefaultProfile());
  EXPECT_EQ(h.Send("c 4"), std::vector<std::string>{"r 0"});
  EXPECT_FALSE(h.model.InProgrammingMode());
  EXPECT_TRUE(h.Send("c 34").empty());
  // The cradle reset is heard outside the programming mode; the handset
  // restarts and reports, and "c 3" brings it into the programming mode.
  EXPECT_EQ(h.Send("c 9"), std::vector<std::string>{std::string(kStartupReport)});
  // The reset alone does not open the mode; the report only shows that the handset has restarted,
  // and "c 3" must follow.
  EXPECT_FALSE(h.model.InProgrammingMode());
  EXPECT_EQ(h.Send("c 3"), std::vector<std::string>{"r 0"});
  EXPECT_EQ(h.One("c 34").substr(0, 4), "r 0 ");
  // "C 4" is the identification retry and keeps the programming mode.
  h.Send("C 4");
  EXPECT_TRUE(h.model.InProgrammingMode());
}

TEST(HandsetModel, StartupReportIsRecognisedByTheProgrammer) {
  const std::string report(kStartupReport);
  EXPECT_NE(report.find("2013-"), std::string::npos);
  EXPECT_NE(report.find("r8"), std::string::npos);
  // It must not look like an answer to a command.
  EXPECT_EQ(report.find("r 0"), std::string::npos);
  // An answer with data, such as "r 0 7FFF", also contains " 0 ", so this pattern has to be absent
  // as well.
  EXPECT_EQ(report.find(" 0 "), std::string::npos);
  EXPECT_EQ(report.find("= ?; "), std::string::npos);
}

TEST(HandsetModel, LineEndsAcceptedInEveryForm) {
  for (const char* ending : {"\r\n", "\r", "\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(ending)));
    // PrintToString writes the control characters as escapes, so a failure shows which ending was
    // in use.
    WokenHandset h(DefaultProfile());
    // Two commands arrive in one call and both must be answered, in order. The answers end in CR
    // LF whichever ending the commands had.
    const std::string out = Concat(h.model.ReceiveBytes(std::string("c 254") + ending + "c 254" + ending));
    EXPECT_EQ(out, "r 0 7FFF\r\nr 0 7FFF\r\n");
  }
}

// ---- Answer positions, decoded with the programmer's rules ----

TEST(HandsetModel, IdentityDecodesToManufacturerAndSerial) {
  struct Case {
    const char* profile;
    std::int32_t manufacturer;
  } cases[] = {{"vyx", static_cast<std::int32_t>(kOwnManufacturerCode)}, {"foreign", 0x4D2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.profile);
    WokenHandset h(Profile(c.profile));
    const std::string line = h.One("c 34");
    ASSERT_TRUE(IsOk(line));
    // "r 0 00C5A1E240" holds two fields of five hex digits without a gap: 00C5A at 4 to 8 is the
    // manufacturer, 1E240 from 9 on is the serial number, 123456. The first read needs its end
    // position, or it would run on into the serial number.
    EXPECT_EQ(HexField(line, 4, 8), c.manufacturer);
    EXPECT_EQ(HexField(line, 9), static_cast<std::int32_t>(Profile(c.profile).serial_number));
    // Shown as 12 decimal digits: the serial must fit seven of them.
    EXPECT_LT(HexField(line, 9), 10000000);
  }
  // The answer has five hex digits for the code, so a code above FFFF would still fit the line and
  // has to be ruled out here.
  EXPECT_LE(kOwnManufacturerCode, 0xFFFFu) << "the programmer compares 16 bits";
}

TEST(HandsetModel, BatteryMillivoltsAtPositions25To28) {
  // In "r 0 0001 ADC=0CA3 U_BAT= 3950 mV" the digits stand at 25 to 28. The decoder returns -1 for
  // anything but digits there, so 0 has to be sent as 0000; 9999 is the largest value the four
  // places hold.
  for (int mv : {0, 2400, 2401, 2800, 3600, 3850, 3851, 4200, 9999}) {
    SCOPED_TRACE(mv);
    WokenHandset h(DefaultProfile());
    h.model.SetBatteryMillivolts(mv);
    const std::string line = h.One("c 123 1");
    ASSERT_TRUE(IsOk(line));
    EXPECT_EQ(BatteryMillivolts(line), mv);
    // Position 31 is the V of "mV", so the line needs at least 32 characters. The assertion also
    // protects the index below.
    ASSERT_GE(line.size(), 32u) << "the programmer copies positions 25 to 31";
    EXPECT_EQ(line[29], ' ') << "unit after a space";
  }
}

TEST(HandsetModel, TemperatureDecodesInBothFirmwareForms) {
  for (int t : {-40, -1, 0, 5, 25, 55, 85}) {
    SCOPED_TRACE(t);
    WokenHandset other(Profile("vyx"));
    other.model.SetTemperature(t);
    // This form sends a signed byte of 2 x t - 46. For 25 that is 4, the line "r 0 08:04"; for -40
    // it is -126, sent as 82, which decodes rightly only when the byte is taken as signed.
    EXPECT_EQ(OffsetTemperature(other.One("c 6c 8")), t);

    WokenHandset sensor(Profile("lowvolt"));
    sensor.model.SetTemperature(t);
    // The decoder accepts raw readings from 336 to 736 and computes (2960 - raw) / 8 - 273. 736
    // gives 5 degrees and 336 gives 55; beyond these ends it reports INT32_MIN. The table's hex
    // 240 is 576, which gives 25.
    const int expected = (t >= 5 && t <= 55) ? t : INT32_MIN;  // the sensor reading range
    EXPECT_EQ(SensorTemperature(sensor.One("c 123 17")), expected);
  }
}

TEST(HandsetModel, FirmwareIsAcceptedAndLowVoltageRecognised) {
  for (const HandsetProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    WokenHandset h(p);
    const std::string line = h.One("c 1b");
    ASSERT_TRUE(IsOk(line));
    ASSERT_GT(line.size(), 9u);
    const std::string fw = line.substr(4);
    EXPECT_TRUE(fw[1] == '4' || fw[1] == '6') << fw;
    // The second character selects the firmware family and the first one the voltage type: "K4
    // 02.07" matches through 4 and K, while "V6 04.21" already fails at the digit.
    const bool low_voltage = fw[1] == '4' && std::string("FJKL").find(fw[0]) != std::string::npos;
    // Checked in both directions for every profile, so a new profile whose firmware matches this
    // pattern needs the comparison extended.
    EXPECT_EQ(low_voltage, p.name == "lowvolt");
    // The temperature command the programmer picks from the firmware works.
    const std::string temp = h.One(fw[1] == '4' ? "c 123 17" : "c 6c 8");
    EXPECT_TRUE(IsOk(temp)) << temp;
  }
}

TEST(HandsetModel, FeaturePackDecodesForEveryProfile) {
  const std::pair<const char*, std::int32_t> cases[] = {
      {"vyx", 0x7FFF},      {"basic", 0xF0FF}, {"gap", 0x72FF},   {"tramveko", 0x7FDF},
      {"brelquin", 0x7F7F}, {"oskur", 0x7EFF}, {"virma", 0x7FFD}, {"lowvolt", 0x7FFF}};
  for (const auto& [profile, pack] : cases) {
    SCOPED_TRACE(profile);
    WokenHandset h(Profile(profile));
    const std::string line = h.One("c 254");
    // substr returns fewer characters when the line ends early. This catches a short answer that
    // HexField would still turn into a number.
    EXPECT_EQ(line.substr(4, 4).size(), 4u);
    // No end position is given, so a further hex digit after the pack would change the value and
    // fail the test.
    EXPECT_EQ(HexField(line, 4), pack);
  }
}

TEST(HandsetModel, SubscriptionDecodes) {
  WokenHandset sub(Profile("vyx"));
  // N is no hex digit, so it never cuts a real identity short, but it stops at once on "NONE".
  // That is how the unsubscribed handset below decodes to an empty string.
  EXPECT_EQ(FieldUntil(sub.One("c 32"), 4, "N"), "1A2B3C4D5E");
  const std::string sari = sub.One("c 128");
  EXPECT_EQ(HexField(sari, 4), 0x123ABC);
  EXPECT_EQ(FieldUntil(sari, 4, ";N"), "123ABC");

  WokenHandset none(Profile("unsubscribed"));
  EXPECT_EQ(FieldUntil(none.One("c 32"), 4, "N"), "");
  EXPECT_EQ(FieldUntil(none.One("c 128"), 4, ";N"), "");

  // The SARI write as the programmer forms it from the octal display value
  // v = value x 4: v >> 18 and (v / 4) & FFFF give the value back.
  const std::uint32_t value = 0x2A5B3C1;
  const std::uint32_t v = value * 4;
  char cmd[64];
  // The factor 4 cancels out: v >> 18 is value >> 16 and v / 4 is value again. For 2A5B3C1 the
  // command becomes "c 127 0 02a5 b3c1", and the answer must join both words to 2A5B3C1. This
  // holds for values below 2^30, since the product has to fit 32 bits.
  std::snprintf(cmd, sizeof cmd, "c 127 0 %04x %04x", v >> 18, (v / 4) & 0xFFFF);
  EXPECT_EQ(HexField(none.One(cmd), 4), static_cast<std::int32_t>(value));
}

// In the alarm number position 4 is a flag, with C for checked, and the digits start at 5. The PC
// number has no flag and starts at 4. A busy number has its index at 4.
TEST(HandsetModel, NumbersDecodeWithTheDigitStringRule) {
  WokenHandset h(DefaultProfile());
  // The programmer's own examples: alarm number 0*12# unchecked, PC number 0*12#.
  std::string alarm = h.One("c 69 d0c1 2dff ffff ffff ffff ffff ffff ffff");
  EXPECT_NE(alarm[4], 'C');
  // "D0C1 2DFF" read from position 5 gives 0, C as *, 1, a skipped space, 2, D as #, and the first
  // F ends the number.
  EXPECT_EQ(DigitString(alarm, 5), "0*12#");
  alarm = h.One("c 6a");
  EXPECT_EQ(DigitString(alarm, 5), "0*12#");

  h.One("c 69 c112 ffff ffff ffff ffff ffff ffff ffff");
  alarm = h.One("c 6a");
  EXPECT_EQ(alarm[4], 'C');
  EXPECT_EQ(DigitString(alarm, 5), "112");

  h.One("c 6e 0c12 dfff ffff ffff ffff ffff ffff ffff");
  EXPECT_EQ(DigitString(h.One("c 6f"), 4), "0*12#");

  // A busy number of 30 digits fills every place after the index.
  h.One("c 79 1123 4567 8901 2345 6789 0123 4567 8901");
  const std::string busy = h.One("c 7a 1");
  EXPECT_EQ(busy[4], '1');
  // The rule stops after 30 characters, not counting spaces, so the digit in the very last place
  // is not part of the result.
  EXPECT_EQ(DigitString(busy, 5), "123456789012345678901234567890");

  // Access codes: 1234 and eight digits.
  EXPECT_EQ(AccessCode(h.One("c 66 34 ffff 1234")), "1234");
  EXPECT_EQ(AccessCode(h.One("c 66 34 1234 5678")), "12345678");
  EXPECT_EQ(AccessCode(h.One("c 67 34")), "12345678");
  EXPECT_EQ(AccessCode(h.One("c 101 34 fff1 2345")), "12345");
}

TEST(HandsetModel, RegisterWordsDecodeAsTheEditorsRead) {
  WokenHandset h(DefaultProfile());
  // Audio: mic flag, gain 10 (x2 = 20), speaker step 7, beep 2, level 3, signal 1.
  std::string a = h.One("c 66 33 1a07 0231");
  // The answer is "r 0 1A07 0231": the first word takes positions 4 to 7, the space is at 8 and
  // the second word takes 9 to 12. Both are split by bits below: the A in 1A07 is gain 10, the 7
  // is the speaker step, and 0231 gives 2, 3 and 1 digit by digit.
  const int w1 = HexField(a, 4, 7), w2 = HexField(a, 9, 12);
  EXPECT_TRUE(w1 & 0x1000);
  EXPECT_EQ(((w1 >> 8) & 0xF) * 2, 20);
  EXPECT_EQ((w1 & 7) + 1, 8);
  EXPECT_EQ((w2 >> 8) & 3, 2);
  EXPECT_EQ((w2 >> 4) & 7, 3);
  EXPECT_EQ(w2 & 1, 1);

  // Sensor write with pre-alarm 5, horizontal 20 (x3 = 3c), shock sensor 1.
  const std::string s = h.One("c 66 29  53c 8");
  EXPECT_EQ((HexField(s, 4, 7) >> 8) & 0xFE, 4) << "bit 0 of the pre-alarm is dropped on read";
  EXPECT_EQ((HexField(s, 4, 7) & 0xFF) / 3, 20);
  EXPECT_EQ(HexField(s, 9), 8);

  // Busy handling: confirmation at position 7, timer index from 11.
  const std::string b = h.One("c 66 38 0001 fc");
  // The confirmation is the last digit of "0001" at position 7. In "00FC" the timer index takes
  // the last two digits, 11 and 12.
  EXPECT_EQ(b[7], '1');
  EXPECT_EQ(HexField(b, 11), 0xFC);

  // Ring: group ring at 7, ring type at 12.
  const std::string r = h.One("c 66 39 0001 0003");
  EXPECT_EQ(r[7], '1');
  // Subtracting '0' works for the digits 0 to 9 only, which is enough for the 3 in the last place
  // of "0003".
  EXPECT_EQ(r[12] - '0', 3);

  // Tramveko: protocol at 7, base stations at 11, PARK length at 12.
  const std::string t = h.One("c 66 2a 1 46");
  // "1 46" is answered as "0001 0046", so single characters can be picked: 1 at 7, 4 at 11 and 6
  // at 12.
  EXPECT_EQ(t[7], '1');
  EXPECT_EQ(t[11], '4');
  EXPECT_EQ(t[12], '6');

  // DTMF: pulse and pause at 4..5 and 6..7, volume at 12.
  const std::string d = h.One("c 66 2c 1e0f 6");
  // Two times share the first word in steps of ten: 1E is 30, giving 300, and 0F is 15, giving
  // 150.
  EXPECT_EQ(HexField(d, 4, 5) * 10, 300);
  EXPECT_EQ(HexField(d, 6, 7) * 10, 150);
  EXPECT_EQ(d[12], '6');

  // Off-hook mode at 7, on-hook time at 11..12.
  const std::string o = h.One("c 66 35 0002 00ff");
  EXPECT_EQ(HexField(o, 7, 7) & 3, 2);
  EXPECT_EQ(HexField(o, 11, 12), 255);

  // Phrase: FF means none; 00 is phrase 1.
  EXPECT_EQ(HexField(h.One("c 66 43 00ff 0000"), 6, 7), 0xFF);
  // The stored number counts from 0 and the phrases from 1, so 4 is phrase 5.
  EXPECT_EQ(HexField(h.One("c 66 43 0004 0000"), 6, 7) + 1, 5);

  // Shock time: word 2 is the shock time / 2.
  EXPECT_EQ(HexField(h.One("c 66 27 1 7f"), 9) * 2, 254);
  EXPECT_EQ(h.One("c 67 27")[7], '1');
}

// ---- State: persistence within a model, resets ----

TEST(HandsetModel, EveryRegisterWriteIsReadBack) {
  for (const HandsetProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    WokenHandset h(p);
    std::map<std::uint8_t, std::string> expected;
    unsigned n = 1;
    for (const auto& entry : p.registers) {
      const std::uint8_t reg = entry.first;
      char write[48], read[16], answer[32];
      std::snprintf(write, sizeof write, "c 66 %x %04x %04x", reg, 0x0100 + n, 0x0200 + n);
      std::snprintf(read, sizeof read, "c 67 %x", reg);
      // The command is sent in lower case, but the answer is expected in upper case.
      std::snprintf(answer, sizeof answer, "r 0 %04X %04X", 0x0100 + n, 0x0200 + n);
      EXPECT_EQ(h.One(write), answer);
      EXPECT_EQ(h.One(read), answer);
      expected[reg] = answer;
      ++n;
    }
    // The changes survive leaving and re-entering the programming mode.
    h.Send("c 4");
    h.Wake();
    // The second pass runs after all the writes, so it also finds a register that a later write to
    // another one has overwritten. The immediate read above could not see that.
    for (const auto& [reg, answer] : expected) {
      char read[16];
      std::snprintf(read, sizeof read, "c 67 %x", reg);
      EXPECT_EQ(h.One(read), answer) << read;
    }
  }
}

TEST(HandsetModel, StateVersionGrowsOnlyWithChanges) {
  WokenHandset h(DefaultProfile());
  // Only compared with later values; the number itself has no meaning here.
  const auto v0 = h.model.StateVersion();
  h.One("c 67 33");
  h.One("c 34");
  EXPECT_EQ(h.model.StateVersion(), v0) << "reads change nothing";
  h.One("c 66 33 1a07 0231");
  EXPECT_GT(h.model.StateVersion(), v0);
  const auto v1 = h.model.StateVersion();
  h.One("c 66 33 1a07 0231");
  EXPECT_EQ(h.model.StateVersion(), v1) << "writing the same content changes nothing";
}

// The parts of the state a reset command puts back. False is a demand too: the changed value must
// survive the command.
struct ResetCase {
  const char* command;
  bool registers_restored;
  bool access_code_restored;
  bool numbers_restored;
  bool pack_and_subscription_restored;
};

TEST(HandsetModel, FactoryResetsRestoreTheirPartOfTheDefaults) {
  const ResetCase cases[] = {
      {"c 126 d 1 0", true, false, false, false},
      {"c 126 d 0 0", true, true, true, false},
      {"c 126 d 2 0", true, true, true, true},
      {"c 126 1 0 0", false, false, false, false},  // a restart keeps everything
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.command);
    WokenHandset h(Profile("gap"));
    // A copy made before any write, because the model goes on changing and the checks need the
    // state as it was.
    const HandsetState defaults = h.model.State();
    const std::vector<std::string> changes = {
        "c 66 33 1a07 0231", "c 66 0 4321 ffff", "c 66 34 ffff 9876", "c 101 34 ffff 5555",
        "c 69 c999 ffff ffff ffff ffff ffff ffff ffff", "c 6e 1234 ffff ffff ffff ffff ffff ffff ffff",
        "c 79 2777 ffff ffff ffff ffff ffff ffff ffff", "c 253 7FDF", "c 127 1 0000 0000"};
    // A refused write would leave the default in place, and the comparison with the defaults would
    // then prove nothing. The pack written is 7FDF because this profile starts with 72FF.
    for (const std::string& cmd : changes) ASSERT_TRUE(IsOk(h.One(cmd))) << cmd;
    h.model.SetBatteryMillivolts(3700);
    const HandsetState changed = h.model.State();

    EXPECT_EQ(h.One(c.command), "r 0");
    const HandsetState& s = h.model.State();
    // Selects the expected value for one part: the default when the command restores it, otherwise
    // the changed one.
    const auto pick = [](bool restored, const auto& def, const auto& chg) { return restored ? def : chg; };
    EXPECT_EQ(s.registers.at(0x33), pick(c.registers_restored, defaults.registers.at(0x33), changed.registers.at(0x33)));
    EXPECT_EQ(s.registers.at(0x00), pick(c.registers_restored, defaults.registers.at(0x00), changed.registers.at(0x00)));
    // Register 34 holds the access code and follows its own column: "c 126 d 1 0" restores
    // registers 33 and 0 but leaves this one alone.
    EXPECT_EQ(s.registers.at(0x34), pick(c.access_code_restored, defaults.registers.at(0x34), changed.registers.at(0x34)));
    EXPECT_EQ(s.factory_access_code, pick(c.access_code_restored, defaults.factory_access_code, changed.factory_access_code));
    EXPECT_EQ(s.alarm_number, pick(c.numbers_restored, defaults.alarm_number, changed.alarm_number));
    EXPECT_EQ(s.pc_number, pick(c.numbers_restored, defaults.pc_number, changed.pc_number));
    EXPECT_EQ(s.busy_numbers, pick(c.numbers_restored, defaults.busy_numbers, changed.busy_numbers));
    EXPECT_EQ(s.feature_pack, pick(c.pack_and_subscription_restored, defaults.feature_pack, changed.feature_pack));
    EXPECT_EQ(s.has_sari, pick(c.pack_and_subscription_restored, defaults.has_sari, changed.has_sari));
    EXPECT_EQ(s.battery_mv, 3700) << "a measurement, not a setting";
    // Unlike the cradle reset "c 9", none of these commands ends the programming mode, not even
    // the restart "c 126 1 0 0".
    EXPECT_TRUE(h.model.InProgrammingMode());
  }
}

TEST(HandsetModel, TestLoopStepsReachActive) {
  WokenHandset h(DefaultProfile());
  EXPECT_FALSE(h.model.TestLoopActive());
  // The steps are sent in this order and the loop is checked after the third. Leaving the
  // programming mode with "c 4" ends it again.
  for (const char* step : {"c 126 2 1 1", "c 126 2 0 0", "c 126 4 1 0"}) EXPECT_EQ(h.One(step), "r 0");
  EXPECT_TRUE(h.model.TestLoopActive());
  h.Send("c 4");
  EXPECT_FALSE(h.model.TestLoopActive());
}

TEST(HandsetModel, ProfilesAreWellFormedData) {
  std::vector<std::string> names;
  for (const HandsetProfile& p : Profiles()) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(std::count(names.begin(), names.end(), p.name), 0) << "duplicate name";
    names.push_back(p.name);
    // The identity answer has five hex digits for each of the two fields; a larger code would move
    // the serial number away from position 9.
    EXPECT_LE(p.manufacturer_code, 0xFFFFFu);
    EXPECT_LE(p.serial_number, 0xFFFFFu);
    // The 32 digits are stored without spaces and go out as eight groups of four.
    EXPECT_EQ(p.alarm_number.size(), 32u);
    EXPECT_EQ(p.pc_number.size(), 32u);
    // An assertion, because the loop below indexes four entries. Each entry starts with its own
    // index as a digit, so entry 2 begins with '2'.
    ASSERT_EQ(p.busy_numbers.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(p.busy_numbers[i][0], char('0' + i));
    EXPECT_TRUE(p.registers.count(0x34)) << "every handset has an access code";
  }
  // What the programmer distinguishes is all there.
  for (const char* name : {"vyx", "basic", "gap", "tramveko", "brelquin", "oskur", "virma", "lowvolt",
                           "unsubscribed", "limited", "foreign"}) {
    EXPECT_NE(FindProfile(name), nullptr) << name;
  }
  EXPECT_EQ(FindProfile("nonsense"), nullptr);
}

// ---- Faults ----

TEST(HandsetModelFaults, UnknownAnswersForTheNextCommandsOnly) {
  WokenHandset h(DefaultProfile());
  // The count of 2 covers the write and the first read. The second read is answered again and
  // shows the old content.
  h.model.Faults().unknown_answers = 2;
  EXPECT_EQ(h.One("c 66 33 1a07 0231"), "= ?");
  EXPECT_EQ(h.One("c 67 33"), "= ?");
  EXPECT_EQ(h.One("c 67 33"), "r 0 1504 0231") << "the write was not carried out";
}

TEST(HandsetModelFaults, NeverWakes) {
  HandsetModel m(DefaultProfile());
  // Set on a bare model, so that the fault is in force before the first wake-up line.
  m.Faults().never_wake = true;
  EXPECT_TRUE(m.ReceiveBytes("  C 3\r\n").empty());
  // "c 9" is otherwise heard outside the programming mode; with this fault it brings no start-up
  // report either.
  EXPECT_TRUE(m.ReceiveBytes("c 9\r\nc 3\r\nC 4\r\n").empty());
  EXPECT_FALSE(m.InProgrammingMode());
}

TEST(HandsetModelFaults, SilentAfterNCommands) {
  WokenHandset h(DefaultProfile());
  // Two further commands are answered and the third is not. The wake-up that came before does not
  // count.
  h.model.Faults().silent_after = 2;
  EXPECT_EQ(h.Send("c 34").size(), 1u);
  EXPECT_EQ(h.Send("c 1b").size(), 1u);
  EXPECT_TRUE(h.Send("c 254").empty());
  EXPECT_TRUE(h.Send("c 34").empty());
  // A negative value switches the fault off, and the same handset answers at once.
  h.model.Faults().silent_after = -1;
  EXPECT_EQ(h.Send("c 34").size(), 1u);
}

TEST(HandsetModelFaults, StartupReportBeforeTheFirstAnswer) {
  HandsetModel m(DefaultProfile());
  m.Faults().startup_report = true;
  // The report comes instead of "r 0", not in addition to it: the list holds exactly one line.
  EXPECT_EQ(Lines(Concat(m.ReceiveBytes("  C 3\r\n"))), std::vector<std::string>{std::string(kStartupReport)});
  // The programmer answers a start-up report with "c 3".
  EXPECT_EQ(Concat(m.ReceiveBytes("c 3\r\n")), "r 0\r\n");
  EXPECT_EQ(Concat(m.ReceiveBytes("c 34\r\n")).substr(0, 4), "r 0 ");
}

TEST(HandsetModelFaults, LeavesProgrammingModeAfterNCommandsOrWhenTakenOut) {
  WokenHandset h(DefaultProfile());
  h.model.Faults().leave_after = 2;
  EXPECT_EQ(h.Send("c 34").size(), 1u);
  // The second command still gets its answer; the "r6" that marks the end of the mode follows as a
  // line of its own in the same reply.
  EXPECT_EQ(h.Send("c 1b"), (std::vector<std::string>{"r 0 V6 04.21 KAVELIN VYX", "r6"}));
  EXPECT_FALSE(h.model.InProgrammingMode());
  EXPECT_TRUE(h.Send("c 34").empty());

  h.Wake();
  EXPECT_EQ(Concat(h.model.TakeOutOfCradle()), "r6\r\n");
  EXPECT_TRUE(h.model.TakeOutOfCradle().empty()) << "already out";
}

TEST(HandsetModelFaults, FragmentsAndDelays) {
  WokenHandset h(DefaultProfile());
  h.model.Faults().fragment_size = 4;
  h.model.Faults().fragment_pause = std::chrono::milliseconds(30);
  h.model.Faults().answer_delay = std::chrono::milliseconds(200);
  const std::vector<Emission> out = h.model.ReceiveBytes("c 34\r\n");
  ASSERT_EQ(out.size(), 4u);  // "r 0 00C5A1E240\r\n" is 16 bytes
  EXPECT_EQ(Concat(out), "r 0 00C5A1E240\r\n");
  // The first piece has the answer delay alone and each later one the fragment pause, so the four
  // pieces add up to 200 + 3 x 30 = 290 ms.
  EXPECT_EQ(out[0].pause_before, std::chrono::milliseconds(200));
  for (std::size_t i = 1; i < out.size(); ++i) {
    EXPECT_EQ(out[i].bytes.size(), 4u);
    EXPECT_EQ(out[i].pause_before, std::chrono::milliseconds(30));
  }
}

TEST(HandsetModelFaults, GarbageAndOverlongLinesPrecedeTheAnswer) {
  struct Case {
    bool overlong;
    std::size_t length;
  } cases[] = {{false, 16}, {false, 1}, {true, 300}, {true, 5000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.overlong ? "overlong " : "garbage ") << c.length);
    WokenHandset h(DefaultProfile());
    HandsetFaults& f = h.model.Faults();
    (c.overlong ? f.overlong_answers : f.garbage_answers) = 1;
    (c.overlong ? f.overlong_length : f.garbage_length) = c.length;
    const std::string out = Concat(h.model.ReceiveBytes("c 254\r\n"));
    // "r 0 7FFF" and its line end are 10 bytes. With a shorter output the subtraction below would
    // wrap around, as sizes are unsigned.
    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out.substr(out.size() - 10), "r 0 7FFF\r\n");
    const std::string junk = out.substr(0, out.size() - 10);
    // The model limits the junk to 4096 bytes, so the case of 5000 is expected to give 4096.
    EXPECT_EQ(junk.size(), std::min<std::size_t>(c.length, 4096));
    // A CR or LF within the junk would split it off as a line; without one it runs straight into
    // the answer.
    EXPECT_EQ(junk.find_first_of("\r\n"), std::string::npos) << "no line end inside";
    // Only the overlong text is promised to be printable; garbage may hold other byte values.
    if (c.overlong) {
      for (char ch : junk) EXPECT_TRUE(ch >= 0x20 && ch < 0x7F);
    }
    // Only the next answer is affected.
    EXPECT_EQ(Concat(h.model.ReceiveBytes("c 254\r\n")), "r 0 7FFF\r\n");
  }
}

// ---- Bad input ----

TEST(HandsetModel, OverlongCommandLineIsAnsweredNotUnderstood) {
  WokenHandset h(DefaultProfile());
  std::string out = Concat(h.model.ReceiveBytes(std::string(100000, 'A')));
  EXPECT_TRUE(out.empty()) << "nothing before the line end";
  // The line end closes the long line, which gets a single "= ?" however many bytes it had, and
  // the command after it is read normally.
  out = Concat(h.model.ReceiveBytes("\r\nc 254\r\n"));
  EXPECT_EQ(out, "= ?\r\nr 0 7FFF\r\n");
}

TEST(HandsetModel, BinaryGarbageNeverCrashesAndTheHandsetRecovers) {
  WokenHandset h(DefaultProfile());
  std::string junk;
  std::uint32_t x = 12345;
  for (int i = 0; i < 20000; ++i) {
    // A fixed start value makes the bytes the same on every run, so a failure can be repeated.
    // Unsigned arithmetic wraps by definition, and the top byte is used because the low bits of
    // such a generator repeat after short periods.
    x = x * 1664525u + 1013904223u;
    junk.push_back(static_cast<char>(x >> 24));
  }
  const std::string out = Concat(h.model.ReceiveBytes(junk));
  for (const std::string& line : Lines(out)) {
    if (line.rfind("<partial>", 0) == 0) continue;
    // The junk may happen to form valid commands, so every known kind of answer is allowed and not
    // just "= ?".
    EXPECT_TRUE(line == "= ?" || line.rfind("r ", 0) == 0 || line == "r6" || line.rfind("r8", 0) == 0) << line;
  }
  // Whatever the garbage did, a wake-up and a command work afterwards.
  h.model.ReceiveBytes("\r\n");
  // The line end sent just before closes any half line the junk has left; otherwise the wake-up
  // could be joined to it.
  h.Wake();
  EXPECT_EQ(h.One("c 254"), "r 0 7FFF");
}

}  // namespace
}  // namespace kavo::sim::test

namespace kavo::sim::test {
namespace {

// Handsets in turn: each one taken out puts the next in, with its own serial number
// and the factory state; after the last the cradle is empty and nothing answers.
TEST(HandsetSequence, EachHandsetTakenOutPutsTheNextInUntilTheCradleIsEmpty) {
  WokenHandset h(DefaultProfile());
  // The first number applies at once, without taking a handset out: the first pass of the loop
  // already expects serial number 12.
  h.model.SetHandsetSequence({12, 1048575, 4711});
  const std::string factoryRange = h.One("c 67 2B");
  ASSERT_EQ(h.One("c 66 2B 004D 0000"), "r 0 004D 0000");
  // The serial number fills five hex digits after 00C5A: 12 is 0000C, 1048575 is FFFFF, the
  // largest that fits, and 4711 is 01267.
  const struct {
    const char* identity;
  } cases[] = {{"r 0 00C5A0000C"}, {"r 0 00C5AFFFFF"}, {"r 0 00C5A01267"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    if (i > 0) {
      EXPECT_EQ(Concat(h.model.TakeOutOfCradle()), "r6\r\n");
      EXPECT_TRUE(h.Send("c 34").empty()) << "out of the programming mode until woken";
      h.Wake();
      // Register 2B was changed on the first handset only; the value read before that write must
      // be back on each later one.
      EXPECT_EQ(h.One("c 67 2B"), factoryRange) << "the next handset comes from the factory";
    }
    EXPECT_EQ(h.One("c 34"), cases[i].identity);
    EXPECT_FALSE(h.model.CradleEmpty());
  }
  EXPECT_EQ(Concat(h.model.TakeOutOfCradle()), "r6\r\n");
  EXPECT_TRUE(h.model.CradleEmpty());
  EXPECT_TRUE(h.Wake().empty()) << "nobody in the cradle";
  EXPECT_TRUE(h.Send("c 34").empty());
}

TEST(HandsetSequence, WithoutASequenceTheSameHandsetComesBack) {
  WokenHandset h(DefaultProfile());
  ASSERT_EQ(h.One("c 66 2B 004D 0000"), "r 0 004D 0000");
  h.model.TakeOutOfCradle();
  h.Wake();
  // 1E240 is 123456, the profile's own serial number.
  EXPECT_EQ(h.One("c 34"), "r 0 00C5A1E240");
  EXPECT_EQ(h.One("c 67 2B"), "r 0 004D 0000") << "its settings stay";
}

TEST(HandsetModelFaults, AnIgnoredRegisterWriteIsAnsweredAsDoneButNotKept) {
  WokenHandset h(DefaultProfile());
  h.model.Faults().ignored_register = 0x2B;
  const std::string before = h.One("c 67 2B");
  // The answer repeats the words sent, so it looks like success; only reading the register back
  // reveals that nothing was stored.
  EXPECT_EQ(h.One("c 66 2B 004D 0000"), "r 0 004D 0000");
  EXPECT_EQ(h.One("c 67 2B"), before);
  // Another register is written as usual.
  const std::string pin = h.One("c 66 0 4711 0000");
  EXPECT_EQ(pin, "r 0 4711 0000");
  EXPECT_EQ(h.One("c 67 0"), pin);
}

}  // namespace
}  // namespace kavo::sim::test
