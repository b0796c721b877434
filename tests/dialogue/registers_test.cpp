// Each register's encoder against its decoder: the write of a value, answered by the
// handset as it answers a write (the register's content in the answer's form), decodes
// to the same value, for every value the editors can hold; and the exact bytes of the
// documented examples.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "dialogue/command_set.h"
#include "dialogue/registers.h"

namespace {

using namespace command_set;

// The text between the quotes of a command in brace notation.
std::string Quoted(const std::string& braceText) {
  const std::size_t open = braceText.find('\'');
  const std::size_t close = braceText.rfind('\'');
  // A single quote makes open and close the same position, so it yields an empty string just as a
  // text without quotes does.
  if (open == std::string::npos || close <= open) return {};
  return braceText.substr(open + 1, close - open - 1);
}

std::string Upper(std::string text) {
  // std::toupper is defined only for EOF and values an unsigned char can hold, hence the cast
  // before the call.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The handset's answer to a register write "c 66 <reg> <word 1> <word 2>": "r 0" and
// the two words as four upper-case hex digits each. Word 2 is what follows the last
// space; word 1 may hold the space padding of a two-place field (" 53c").
std::string RegisterAnswer(const std::string& braceText) {
  const std::string command = Quoted(braceText);
  // The search from position 2 finds the blank after "66", the next one the blank after the
  // register. "c 66 29  53c 8" leaves " 53c 8", which splits at its last blank into " 53c" and "8"
  // and is answered as "r 0 053C 0008".
  const std::size_t afterRegister = command.find(' ', command.find(' ', 2) + 1);
  const std::string words = command.substr(afterRegister + 1);
  const std::size_t split = words.rfind(' ');
  std::string word1 = words.substr(0, split);
  // std::stoul stops at a blank inside a number, so padding blanks become zeros before the word is
  // parsed.
  for (char& c : word1) c = c == ' ' ? '0' : c;
  const unsigned long w1 = std::stoul(word1, nullptr, 16);
  const unsigned long w2 = std::stoul(words.substr(split + 1), nullptr, 16);
  char answer[32];
  std::snprintf(answer, sizeof answer, "r 0 %04lX %04lX", w1, w2);
  return answer;
}

// The answer to a digit-string write ("c 69 ...", "c 79 ...", "c 6e ...", "c 66 34"):
// the same string in upper case, ending in ";".
std::string DigitStringAnswer(const std::string& braceText, std::size_t wordsBefore) {
  std::string command = Quoted(braceText);
  std::size_t at = 0;
  // Each pass moves to the character after the next blank, so the command needs at least
  // wordsBefore blanks. With 2, "c 69 d0c1 2dff ..." is cut down to start at "d0c1".
  for (std::size_t i = 0; i < wordsBefore; ++i) at = command.find(' ', at) + 1;
  return "r 0 " + Upper(command.substr(at)) + ";";
}

// The argument's type picks the Encode overload, and the same type is named to Decode. A refused
// write and an unreadable answer both give an empty optional, which never equals a value, so
// comparing the result with the original catches either.
template <class TRegister>
std::optional<TRegister> RoundTrip(const TRegister& value) {
  const std::optional<std::string> command = Encode(value);
  if (!command) return std::nullopt;
  return Decode<TRegister>(TAnswerLine(RegisterAnswer(*command)));
}

TEST(Registers, RegisterWordsComeBackAsWritten) {
  // The fixed seed makes a failing round repeat on the next run with the same standard library.
  std::mt19937 random(20261217);
  const auto any = [&](int max) { return std::uniform_int_distribution<int>(0, max)(random); };
  for (int round = 0; round < 300; ++round) {
    // Edge values first, then random ones over each field's whole range.
    const auto pick = [&](int max) {
      // Round 0 sets the fields drawn with pick to 0 and round 1 to their maximum, so pick(1) == 1
      // gives false and then true.
      return round == 0 ? 0 : round == 1 ? max : any(max);
    };
    SCOPED_TRACE(round);
    const TShockRegister shock{pick(1) == 1, pick(0xFFFF)};
    EXPECT_EQ(RoundTrip(shock), shock);
    const TDialPauseRegister dialPause{pick(1) == 1, pick(0xFFFF)};
    EXPECT_EQ(RoundTrip(dialPause), dialPause);
    const TSensorRegister sensors{pick(0xFF), pick(0xFF), pick(0xFFFF)};
    EXPECT_EQ(RoundTrip(sensors), sensors);
    const TRangeRegister range{pick(0xFFFF), pick(0xFFFF)};
    EXPECT_EQ(RoundTrip(range), range);
    const TTramvekoDtmfRegister dtmf{pick(0xFF), pick(0xFF), pick(0xF)};
    EXPECT_EQ(RoundTrip(dtmf), dtmf);
    const TOffHookRegister offHook{pick(3), pick(0xFF)};
    EXPECT_EQ(RoundTrip(offHook), offHook);
    const TBusyHandlingRegister busy{pick(1) == 1, pick(0xFF)};
    EXPECT_EQ(RoundTrip(busy), busy);
    const TRingRegister ring{pick(1) == 1, pick(9)};
    EXPECT_EQ(RoundTrip(ring), ring);
    const TOptionsRegister options{pick(0xFFFF)};
    EXPECT_EQ(RoundTrip(options), options);
    const TPhraseRegister phrase{pick(0xFF)};
    EXPECT_EQ(RoundTrip(phrase), phrase);

    // The text goes in empty and comes back filled from the answer, so comparing whole structs
    // would fail; number and text are checked apart. A PIN of 0 must come back as "0000".
    const TPinRegister pin{pick(0xFFFF), ""};
    const auto pinBack = RoundTrip(pin);
    ASSERT_TRUE(pinBack);
    EXPECT_EQ(pinBack->pin, pin.pin);
    char pinText[8];
    std::snprintf(pinText, sizeof pinText, "%04X", pin.pin);
    EXPECT_EQ(pinBack->text, pinText) << "the editor shows word 1 as answered";

    // The two strings are left out of the comparison; only the switch and the two four-bit numbers
    // have to survive.
    const TTramvekoProtocolRegister protocol{pick(1) == 1, pick(0xF), pick(0xF), "", ""};
    const auto protocolBack = RoundTrip(protocol);
    ASSERT_TRUE(protocolBack);
    EXPECT_EQ(protocolBack->on, protocol.on);
    EXPECT_EQ(protocolBack->baseStations, protocol.baseStations);
    EXPECT_EQ(protocolBack->parkLength, protocol.parkLength);

    // The level is 1 + any(0xE), that is 1 to 15 and never 0, because level 0 belongs to a handset
    // whose level editor is disabled. That case is checked separately with noLevel.
    TAudioSettings audio{true, pick(1) == 1, pick(0xF), pick(0xF), pick(0xF), 1 + any(0xE),
                         pick(0xF)};
    if (round == 0) audio.level = 1;
    EXPECT_EQ(RoundTrip(audio), audio);
    TAudioSettings noLevel = audio;
    noLevel.levelEditorEnabled = false;
    noLevel.level = 0;
    EXPECT_EQ(RoundTrip(noLevel), noLevel) << "a handset without level answers level 0";
  }
}

TEST(Registers, EncodersRefuseFieldsOutOfRange) {
  // Each call puts one field just outside its range: 0x10000 for a word, 0x100 for a byte, 0x10
  // for a hex digit, 4 for the off-hook mode, or -1. An empty result means there is no command to
  // send.
  EXPECT_FALSE(Encode(TShockRegister{false, 0x10000}));
  EXPECT_FALSE(Encode(TShockRegister{false, -1}));
  EXPECT_FALSE(Encode(TSensorRegister{0x100, 0, 0}));
  EXPECT_FALSE(Encode(TSensorRegister{0, 0x100, 0}));
  EXPECT_FALSE(Encode(TSensorRegister{0, 0, 0x10000}));
  EXPECT_FALSE(Encode(TTramvekoProtocolRegister{true, 0x10, 0, "", ""}));
  EXPECT_FALSE(Encode(TTramvekoDtmfRegister{0x100, 0, 0}));
  EXPECT_FALSE(Encode(TOffHookRegister{4, 0}));
  EXPECT_FALSE(Encode(TOffHookRegister{-1, 0}));
  EXPECT_FALSE(Encode(TBusyHandlingRegister{false, 0x100}));
  EXPECT_FALSE(Encode(TRingRegister{false, 0x10}));
  EXPECT_FALSE(Encode(TPhraseRegister{0x100}));
  EXPECT_FALSE(Encode(TPinRegister{0x10000, ""}));
  TAudioSettings loud;
  loud.loudspeakerVolume = 0x10;
  EXPECT_FALSE(Encode(loud));
}

TEST(Registers, DigitStringsComeBackAsTyped) {
  // Thirty digits is the longest number accepted. The write has eight words, 32 hex digits, so a
  // lead digit and 30 places still leave one closing f.
  const std::vector<std::string> numbers = {
      "", "0", "0*12#", "112", "0049891234567", std::string(30, '9'), "*#*#", "#"};
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    for (const bool on : {false, true}) {
      const TAlarmNumber alarm{on, number};
      const auto command = Encode(alarm);
      ASSERT_TRUE(command);
      EXPECT_EQ(Decode<TAlarmNumber>(TAnswerLine(DigitStringAnswer(*command, 2))), alarm);
    }
    // The index travels as the lead digit in front of the number, so the decoder must separate the
    // two again.
    for (int index = 0; index < 4; ++index) {
      const TBusyNumber busy{index, number};
      const auto command = Encode(busy);
      ASSERT_TRUE(command);
      EXPECT_EQ(Decode<TBusyNumber>(TAnswerLine(DigitStringAnswer(*command, 2))), busy);
    }
    const TPcNumber pc{number};
    const auto command = Encode(pc);
    ASSERT_TRUE(command);
    EXPECT_EQ(Decode<TPcNumber>(TAnswerLine(DigitStringAnswer(*command, 2))), pc);
  }
  EXPECT_FALSE(Encode(TAlarmNumber{true, std::string(31, '1')})) << "never cut";
  // An access code has up to eight digits and is kept as text: "00000000" must not shrink to "0",
  // nor "" turn into a zero. The factory flag changes the command number, but both forms have
  // three words before the digits.
  for (const std::string digits : {"", "1", "1234", "12345", "12345678", "00000000"}) {
    for (const bool factory : {false, true}) {
      const auto command = Encode(TAccessCode{digits}, factory);
      ASSERT_TRUE(command) << digits;
      EXPECT_EQ(Decode<TAccessCode>(TAnswerLine(DigitStringAnswer(*command, 3))),
                TAccessCode{digits});
    }
  }
  EXPECT_FALSE(Encode(TAccessCode{"123456789"}, false));
}

TEST(Registers, SariAndFeaturePackComeBackAsWritten) {
  std::mt19937 random(17);
  // Only multiples of 4 can come back, since the write drops the two lowest bits. 0xFFFFFFFC is
  // the largest in 32 bits, and 0x40000 * 4 gives a low word of zero: written as 0004 0000,
  // answered as 40000.
  std::vector<std::uint64_t> values = {0, 4, 0xFFFFFFFCull, 0x40000ull * 4};
  for (int i = 0; i < 100; ++i) {
    values.push_back(std::uniform_int_distribution<std::uint64_t>(0, 0x3FFFFFFF)(random) * 4);
  }
  for (const std::uint64_t v : values) {
    char octal[24];
    // Eleven octal digits hold 33 bits, enough for the largest value here, 37777777774.
    std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(v));
    const TSari sari{false, octal};
    const auto command = Encode(sari);
    ASSERT_TRUE(command) << octal;
    // The write carries v / 4 as its high and low 16 bits; the read answers it whole.
    const std::string words = Quoted(*command).substr(std::string("c 127 0 ").size());
    const unsigned long high = std::stoul(words.substr(0, 4), nullptr, 16);
    const unsigned long low = std::stoul(words.substr(5), nullptr, 16);
    char answer[32];
    std::snprintf(answer, sizeof answer, "r 0 %lX;", (high << 16) | low);
    EXPECT_EQ(Decode<TSari>(TAnswerLine(answer)), sari) << octal;
  }
  // An empty answer differs from the value 0 in the loop above, which is a SARI that is switched
  // on.
  EXPECT_EQ(Decode<TSari>(TAnswerLine("r 0 ;")), (TSari{true, ""})) << "no SARI is off";
  EXPECT_EQ(Encode(TSari{true, ""}), "{'c 127 1 0000 0000'0dh 0ah}");

  for (const int value : {0, 1, 0x72FF, 0x7FDF, 0xF0FF, 0xFFFF}) {
    const auto command = Encode(TFeaturePack{"", value});
    ASSERT_TRUE(command);
    // The written digits are handed back unchanged, without upper-casing or a closing ";", so the
    // decoder has to read them in the encoder's own form.
    const auto back = Decode<TFeaturePack>(TAnswerLine("r 0 " + Quoted(*command).substr(6)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->value, value);
  }
  EXPECT_FALSE(Encode(TFeaturePack{"", 0x10000}));
}

// The round trips build their answers from the encoder's own output, so a mistake shared by
// encoder and decoder would pass there. These fixed strings catch it.
TEST(Registers, DocumentedExamplesGiveTheirExactBytes) {
  EXPECT_EQ(Encode(TAccessCode{"12345678"}, false), "{'c 66 34 1234 5678'0dh 0ah}");
  // Shorter codes are right-aligned and filled with f from the left: "1234" leaves the first word
  // ffff, "12345" gives fff1 2345.
  EXPECT_EQ(Encode(TAccessCode{"1234"}, false), "{'c 66 34 ffff 1234'0dh 0ah}");
  EXPECT_EQ(Encode(TAccessCode{"12345"}, true), "{'c 101 34 fff1 2345'0dh 0ah}");
  EXPECT_EQ(Encode(TAlarmNumber{false, "0*12#"}),
            "{'c 69 d0c1 2dff ffff ffff ffff ffff ffff ffff'0dh 0ah}");
  EXPECT_EQ(Encode(TPcNumber{"0*12#"}),
            "{'c 6e 0c12 dfff ffff ffff ffff ffff ffff ffff'0dh 0ah}");
  // 5 and 60 share word 1 as 0x05 and 0x3C; the leading zero is sent as a blank, hence two blanks
  // before "53c".
  EXPECT_EQ(Encode(TSensorRegister{5, 60, 8}), "{'c 66 29  53c 8'0dh 0ah}");
  EXPECT_EQ(Encode(TPhraseRegister{0xFF}), "{'c 66 43 00ff 0000'0dh 0ah}");
  EXPECT_EQ(Encode(TOptionsRegister{0xD796}), "{'c 66 3a d796 0'0dh 0ah}");
  EXPECT_EQ(Encode(TPinRegister{0x4321, ""}), "{'c 66 0 4321 ffff'0dh 0ah}");
}

TEST(Registers, DecodersTakeNothingButAnOkAnswer) {
  // The last line carries two well-formed words, so it is the status 2 alone that must make the
  // decoders refuse it.
  for (const char* line : {"", "r", "r 1", "= ?", "r6", "r 2 0000 0000"}) {
    SCOPED_TRACE(line);
    const TAnswerLine answer(line);
    EXPECT_FALSE(Decode<TAudioSettings>(answer));
    EXPECT_FALSE(Decode<TSensorRegister>(answer));
    EXPECT_FALSE(Decode<TAccessCode>(answer));
    EXPECT_FALSE(Decode<TSari>(answer));
    EXPECT_FALSE(DecodeIdentity(answer));
    EXPECT_FALSE(DecodeBattery(answer));
  }
  EXPECT_FALSE(Decode<TBusyNumber>(TAnswerLine("r 0 4FFF"))) << "index 4 does not exist";
  // A short "r 0" answer gives what is there and reads nothing past the line.
  const auto audio = Decode<TAudioSettings>(TAnswerLine("r 0 1"));
  ASSERT_TRUE(audio);
  EXPECT_EQ(audio->loudspeakerVolume, 1);
  // Four digits are enough for an identity but not for a serial number, which is reported as
  // absent instead of failing the whole answer.
  const auto identity = DecodeIdentity(TAnswerLine("r 0 0C5A"));
  ASSERT_TRUE(identity);
  EXPECT_FALSE(identity->hasSerial);
}

}  // namespace
