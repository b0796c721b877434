// The command table and the command builders. Every command is also read back with
// the brace-notation reader of the vector value type, the one the sender uses, so the
// tests see the bytes that go to the handset, not only the text.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dialogue/command_set.h"
#include "values/value_test_util.h"
#include "values/vartype.h"

namespace {

using namespace command_set;
using Id = TCommandId;

// The trace's number of "no handler of its own".
constexpr int kNoHandler = -1;

// The bytes a sender puts on the line for the brace text `text`; nothing when the
// reader rejects the text or stops before its end.
std::optional<std::string> LineBytes(const std::string& text) {
  CVartype value;
  // The vector type has to be set before any reading, because it decides that Value() is the
  // object whose FromText understands brace notation.
  value.EnsureType(typeIdVector);
  // FromText gets a plain C string and no length, so a zero byte inside the text ends the reading
  // there. The length comparison that follows then turns such a text into a refusal.
  const int used = value.Value()->FromText(text.c_str());
  // The test for zero or less is not covered by the length test: for an empty text a count of 0
  // would equal the size of 0 and pass as a successful reading. Text left over after the closing
  // brace gives a count below the size and is refused too.
  if (used <= 0 || static_cast<std::size_t>(used) != text.size()) return std::nullopt;
  return RawBytes(*value.Value());
}

// One expected row for a command without fields. The id is the lookup key; the other three members
// are compared with what the table functions and LineBytes return for it.
struct FixedCase {
  TCommandId id;
  // Compared character by character, so another spelling of the same bytes fails. For instance
  // {20h} and {' '} both put one space on the line, yet each belongs to its own id.
  const char* text;
  // A C string, so an expected value ends at its first zero byte; a command containing one would
  // need another type here.
  const char* bytes;
  // Zero is a real handler number, that of HandsetReset, so the absence of a handler is written as
  // kNoHandler and not as 0.
  int handler;
};

// In brace notation quoted characters stand for themselves and a number ending in h is one byte:
// 20h is a space, 0dh is CR and 0ah is LF. Thus {'c 4'0dh 0ah} puts the five bytes c, space, 4,
// CR, LF on the line. Several ids may share a handler, as the three factory resets do with 98, so
// a handler number does not identify a command.
const FixedCase kFixed[] = {
    {Id::WakeUpFirstSpace, "{20h}", " ", kNoHandler},
    {Id::WakeUpSpaceC, "{' C'}", " C", kNoHandler},
    {Id::WakeUpSecondSpace, "{' '}", " ", kNoHandler},
    {Id::WakeUpThree, "{'3'}", "3", kNoHandler},
    {Id::WakeUpCr, "{0dh}", "\r", kNoHandler},
    {Id::WakeUpLf, "{0ah}", "\n", kNoHandler},
    {Id::IdentificationRetry, "{'C 4'0dh 0ah}", "C 4\r\n", kNoHandler},
    {Id::IdentificationRequest, "{'c 3'0dh 0ah}", "c 3\r\n", kNoHandler},
    {Id::CradleReset, "{'c 9'0dh 0ah}", "c 9\r\n", kNoHandler},
    {Id::ConnectionEnd, "{'c 4'0dh 0ah}", "c 4\r\n", 999},
    {Id::IdentityRead, "{'c 34'0dh 0ah}", "c 34\r\n", 13},
    {Id::FirmwareRead, "{'c 1b'0dh 0ah}", "c 1b\r\n", 12},
    {Id::BatteryRead, "{'c 123 1'0dh 0ah}", "c 123 1\r\n", 14},
    {Id::TemperatureReadFirmware4, "{'c 123 17'0dh 0ah}", "c 123 17\r\n", 19},
    {Id::TemperatureReadOther, "{'c 6c 8'0dh 0ah}", "c 6c 8\r\n", 19},
    {Id::FeaturePackRead, "{'c 254'0dh 0ah}", "c 254\r\n", 27},
    {Id::ParkRead, "{'c 32'0dh 0ah}", "c 32\r\n", 2},
    {Id::SariRead, "{'c 128'0dh 0ah}", "c 128\r\n", 4},
    {Id::AlarmNumberRead, "{'c 6a'0dh 0ah}", "c 6a\r\n", 5},
    {Id::PcNumberRead, "{'c 6f'0dh 0ah}", "c 6f\r\n", 3},
    {Id::PinRead, "{'c 67 0'0dh 0ah}", "c 67 0\r\n", 6},
    {Id::ShockRead, "{'c 67 27'0dh 0ah}", "c 67 27\r\n", 20},
    {Id::DialPauseRead, "{'c 67 28'0dh 0ah}", "c 67 28\r\n", 38},
    {Id::SensorRead, "{'c 67 29'0dh 0ah}", "c 67 29\r\n", 21},
    {Id::TramvekoProtocolRead, "{'c 67 2a'0dh 0ah}", "c 67 2a\r\n", 17},
    {Id::RangeRead, "{'c 67 2b'0dh 0ah}", "c 67 2b\r\n", 9},
    {Id::TramvekoDtmfRead, "{'c 67 2c'0dh 0ah}", "c 67 2c\r\n", 18},
    {Id::AudioRead, "{'c 67 33'0dh 0ah}", "c 67 33\r\n", 7},
    {Id::AccessCodeRead, "{'c 67 34'0dh 0ah}", "c 67 34\r\n", 1},
    {Id::AccessCodeFactoryRead, "{'c 102 34'0dh 0ah}", "c 102 34\r\n", 1},
    {Id::OffHookRead, "{'c 67 35'0dh 0ah}", "c 67 35\r\n", 24},
    {Id::BusyHandlingRead, "{'c 67 38'0dh 0ah}", "c 67 38\r\n", 23},
    {Id::RingRead, "{'c 67 39'0dh 0ah}", "c 67 39\r\n", 39},
    {Id::OptionsRead, "{'c 67 3a'0dh 0ah}", "c 67 3a\r\n", 10},
    {Id::PhraseRead, "{'c 67 43'0dh 0ah}", "c 67 43\r\n", 28},
    {Id::HandsetReset, "{'c 126 1 0 0'0dh 0ah}", "c 126 1 0 0\r\n", 0},
    {Id::FactoryReset, "{'c 126 d 0 0'0dh 0ah}", "c 126 d 0 0\r\n", 98},
    {Id::FactoryResetParameters, "{'c 126 d 1 0'0dh 0ah}", "c 126 d 1 0\r\n", 98},
    {Id::FactoryResetComplete, "{'c 126 d 2 0'0dh 0ah}", "c 126 d 2 0\r\n", 98},
    {Id::TestLoopStep1, "{'c 126 2 1 1'0dh 0ah}", "c 126 2 1 1\r\n", 25},
    {Id::TestLoopStep2, "{'c 126 2 0 0'0dh 0ah}", "c 126 2 0 0\r\n", 26},
    {Id::TestLoopStep3, "{'c 126 4 1 0'0dh 0ah}", "c 126 4 1 0\r\n", 16},
};

// Checks each fixed command from three sides: its text, the bytes the reader makes of that text,
// and its handler. Afterwards it walks the real table, so the expected list and the table cannot
// drift apart in either direction.
TEST(CommandTable, FixedCommandsGiveTheirBytesAndHandler) {
  // Collects the ids that have a case, for the completeness check after the loop.
  std::set<TCommandId> tested;
  for (const FixedCase& c : kFixed) {
    SCOPED_TRACE(c.text);
    tested.insert(c.id);
    EXPECT_EQ(FixedCommandText(c.id), c.text);
    // LineBytes returns an optional, and an empty one never equals a string, so a text that the
    // reader rejects fails here without a separate check.
    EXPECT_EQ(LineBytes(std::string(FixedCommandText(c.id))), std::string(c.bytes));
    EXPECT_EQ(HandlerNumber(CommandHandler(c.id)), c.handler);
  }
  // A fixed row added to the table without a case here fails.
  for (const TCommandRow& row : AllCommands()) {
    // Rows with fields are left out because their text is a pattern; HandlersOfCommandsWithFields
    // and the builder tests cover those.
    if (!HasFields(row)) {
      EXPECT_TRUE(tested.count(row.id)) << row.text << " has no case";
    }
  }
}

// The ids run without gaps from 0 to kCommandCount - 1 and the row at index i has id i. An id
// inserted in the enumeration therefore needs its row at the same place in the table, or every
// later row is found under the wrong id.
TEST(CommandTable, OneRowPerIdInIdOrder) {
  // An assertion that stops the test, since the loop below indexes the table up to kCommandCount
  // and would run past the end of a shorter one.
  ASSERT_EQ(AllCommands().size(), kCommandCount);
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    const auto id = static_cast<TCommandId>(i);
    EXPECT_EQ(AllCommands()[i].id, id);
    // Addresses are compared, not contents: FindCommand has to return the row inside the table
    // itself, and AllCommands has to expose that same storage on each call.
    EXPECT_EQ(FindCommand(id), &AllCommands()[i]);
  }
}

TEST(CommandTable, UnknownIdHasNoTextAndNoHandler) {
  // Ids start at 0, so the count is the first value past the last valid id, the place where an
  // off-by-one bound would show.
  const auto unknown = static_cast<TCommandId>(kCommandCount);
  EXPECT_EQ(FindCommand(unknown), nullptr);
  EXPECT_EQ(FixedCommandText(unknown), "");
  EXPECT_EQ(CommandHandler(unknown), TAnswerHandler::None);
  // The other side of the range. A lookup that compared a signed value with the upper bound alone
  // would accept -1 and read before the first row.
  EXPECT_EQ(FindCommand(static_cast<TCommandId>(-1)), nullptr);
}

// For a row with fields the answer is empty text and not the raw pattern, so a caller that skips
// the builder cannot send unfilled % fields to the handset.
TEST(CommandTable, PatternIsNeverGivenAsFixedText) {
  for (const TCommandRow& row : AllCommands()) {
    if (HasFields(row)) {
      EXPECT_EQ(FixedCommandText(row.id), "") << row.text;
    }
  }
}

TEST(CommandTable, HandlersOfCommandsWithFields) {
  // Reads and writes of one setting share a handler: SariWrite has 4 here, just as SariRead has in
  // kFixed. A new row with fields needs an entry here with its own id, because the count below is
  // compared with the size of this list.
  const std::pair<TCommandId, int> handlers[] = {
      {Id::FeaturePackWrite, 27},      {Id::SariWrite, 4},
      {Id::AlarmNumberWrite, 5},       {Id::PcNumberWrite, 3},
      {Id::BusyNumberRead, 22},        {Id::BusyNumberWrite, 22},
      {Id::PinWrite, 6},               {Id::ShockWrite, 20},
      {Id::DialPauseWrite, 38},        {Id::SensorWrite, 21},
      {Id::TramvekoProtocolWrite, 17}, {Id::RangeWrite, 9},
      {Id::TramvekoDtmfWrite, 18},     {Id::AudioWriteWithLevel, 7},
      {Id::AudioWriteWithoutLevel, 7}, {Id::AccessCodeWrite, 1},
      {Id::AccessCodeFactoryWrite, 1}, {Id::OffHookWrite, 24},
      {Id::BusyHandlingWrite, 23},     {Id::RingWrite, 39},
      {Id::OptionsWrite, 10},          {Id::PhraseWrite, 28},
      {Id::ManualCommand, 99},
  };
  std::size_t rowsWithFields = 0;
  for (const TCommandRow& row : AllCommands()) rowsWithFields += HasFields(row) ? 1 : 0;
  // Equal counts, together with the check that each listed id has fields, mean that no such row is
  // left out, as long as the list holds no id twice.
  EXPECT_EQ(rowsWithFields, std::size(handlers));
  for (const auto& [id, handler] : handlers) {
    // Has to stop the test when the row is missing, because the next lines dereference the
    // pointer.
    ASSERT_NE(FindCommand(id), nullptr);
    EXPECT_TRUE(HasFields(*FindCommand(id))) << FindCommand(id)->text;
    EXPECT_EQ(HandlerNumber(CommandHandler(id)), handler) << FindCommand(id)->text;
  }
}

// The wake-up line is sent in pieces, and kWakeUpSequence fixes their order. The pieces join as
// space, space and C, space, 3, CR, LF.
TEST(CommandTable, WakeUpPiecesMakeOneLine) {
  std::string line;
  for (const TCommandId id : kWakeUpSequence) {
    const auto bytes = LineBytes(std::string(FixedCommandText(id)));
    // Stops before an empty optional is dereferenced below.
    ASSERT_TRUE(bytes) << FindCommand(id)->text;
    line += *bytes;
  }
  EXPECT_EQ(line, "  C 3\r\n");
}

// The second character alone decides: V4.12 and 14 both have a 4 there. In 4x the 4 stands first
// and does not count, and texts of fewer than two characters take the other command, so the length
// has to be checked before the character is read.
TEST(CommandTable, TemperatureReadFollowsTheSecondFirmwareCharacter) {
  const std::pair<const char*, TCommandId> cases[] = {
      {"V4.12", Id::TemperatureReadFirmware4}, {"14", Id::TemperatureReadFirmware4},
      {"V3.40", Id::TemperatureReadOther},     {"4", Id::TemperatureReadOther},
      {"", Id::TemperatureReadOther},          {"4x", Id::TemperatureReadOther},
  };
  for (const auto& [firmware, id] : cases) {
    EXPECT_EQ(TemperatureReadFor(firmware), id) << firmware;
  }
}

// The factory choice changes the command number and not the register: c 67 34 becomes c 102 34.
TEST(CommandTable, AccessCodeReadFollowsTheFactoryChoice) {
  EXPECT_EQ(AccessCodeReadFor(false), Id::AccessCodeRead);
  EXPECT_EQ(AccessCodeReadFor(true), Id::AccessCodeFactoryRead);
}

// A builder call, what it must return (nothing = refused), and the row it builds.
struct BuildCase {
  // Appears in the trace of a failing case, so it should name the input that makes the case
  // special.
  const char* title;
  // Used by EveryRowWithFieldsIsBuilt alone and not compared with the built text, so it has to be
  // set by hand to the row that the builder fills. AudioWrite and AccessCodeWrite each choose
  // between two rows by a flag, and the id has to follow that flag.
  TCommandId id;
  // The builders take different arguments; wrapping each call in a function without parameters
  // lets one loop run them all and delays the call until the case's trace is active.
  std::function<std::optional<std::string>()> build;
  std::optional<std::string> expected;
};

// Fills the settings by position, and five neighbouring arguments are plain ints, so a swap
// compiles unnoticed. Audio(true, true, 15, 7, 3, 7, 1) gives 1f07 0371: microphone 1, gain f,
// loudspeaker 07, beep 03, level 7, signal 1. With levelEditor false the other audio row is used,
// the level digit is 0, and the level is not range-checked, so 99 is accepted there.
TAudioSettings Audio(bool levelEditor, bool mic, int gain, int loudspeaker, int beep, int level,
                     int signal) {
  return TAudioSettings{levelEditor, mic, gain, loudspeaker, beep, level, signal};
}

// The longest number that the number builders accept; the refusal cases append a 31st digit. It
// has static storage, so the lambdas use it without capturing it.
const std::string kThirtyDigits = "123456789012345678901234567890";

// Where a value is scaled, cases sit on both sides of the limit. SARI text is octal and loses its
// two lowest bits: 1000000 is 2^18 and is written as 2^16, 0001 0000, so 2^34 - 1 is the largest
// accepted value. Shock positions are halved, 21 to a, which makes 0x1FFFF the last that fits. The
// horizontal sensor value is tripled, 20 to 3c, so 85 gives ff and 86 is refused. The pre-alarm
// value beside it is padded with a space, not a zero.
std::vector<BuildCase> BuildCases() {
  // DTMF times are divided by ten, so 69 gives 06 and 2560 would need 256. Busy handling subtracts
  // 25 and divides by 5: 34 gives 1, 1304 gives ff, 1305 is refused. C++ division truncates
  // towards zero, so -5 / 10 and (24 - 25) / 5 are both 0; the builders have to refuse such inputs
  // before dividing. Phrase numbers are written less one: 17 gives 10 hex, while empty, 0 and 256
  // all give ff. A range that is off writes threshold 0 without reading the threshold text;
  // otherwise leading blanks are accepted and trailing ones are not.
  return {
      {"feature pack", Id::FeaturePackWrite, [] { return FeaturePackWrite(0x1a2b); },
       "{'c 253 1A2B'0dh 0ah}"},
      {"feature pack 0", Id::FeaturePackWrite, [] { return FeaturePackWrite(0); },
       "{'c 253 0000'0dh 0ah}"},
      {"feature pack max", Id::FeaturePackWrite, [] { return FeaturePackWrite(0xFFFF); },
       "{'c 253 FFFF'0dh 0ah}"},
      {"feature pack negative", Id::FeaturePackWrite, [] { return FeaturePackWrite(-1); },
       std::nullopt},
      {"feature pack too large", Id::FeaturePackWrite,
       [] { return FeaturePackWrite(0x10000); }, std::nullopt},

      {"SARI", Id::SariWrite, [] { return SariWrite(false, "1234567012"); },
       "{'c 127 0 029c bb82'0dh 0ah}"},
      {"SARI off", Id::SariWrite, [] { return SariWrite(true, "17777777777"); },
       "{'c 127 1 1fff ffff'0dh 0ah}"},
      {"SARI 2^18", Id::SariWrite, [] { return SariWrite(false, "1000000"); },
       "{'c 127 0 0001 0000'0dh 0ah}"},
      {"SARI zero", Id::SariWrite, [] { return SariWrite(false, "0"); },
       "{'c 127 0 0000 0000'0dh 0ah}"},
      {"SARI largest", Id::SariWrite, [] { return SariWrite(false, "177777777777"); },
       "{'c 127 0 ffff ffff'0dh 0ah}"},
      {"SARI too large", Id::SariWrite, [] { return SariWrite(false, "200000000000"); },
       std::nullopt},
      {"SARI empty", Id::SariWrite, [] { return SariWrite(false, ""); }, std::nullopt},
      {"SARI off without a SARI", Id::SariWrite, [] { return SariWrite(true, ""); },
       "{'c 127 1 0000 0000'0dh 0ah}"},
      {"SARI not octal", Id::SariWrite, [] { return SariWrite(false, "1238"); }, std::nullopt},

      {"alarm number", Id::AlarmNumberWrite, [] { return AlarmNumberWrite("0*12#", false); },
       "{'c 69 d0c1 2dff ffff ffff ffff ffff ffff ffff'0dh 0ah}"},
      {"alarm number on", Id::AlarmNumberWrite, [] { return AlarmNumberWrite("112", true); },
       "{'c 69 c112 ffff ffff ffff ffff ffff ffff ffff'0dh 0ah}"},
      {"alarm number too long", Id::AlarmNumberWrite,
       [] { return AlarmNumberWrite(kThirtyDigits + "1", true); }, std::nullopt},

      {"PC number", Id::PcNumberWrite, [] { return PcNumberWrite("0*12#"); },
       "{'c 6e 0c12 dfff ffff ffff ffff ffff ffff ffff'0dh 0ah}"},
      {"PC number too long", Id::PcNumberWrite,
       [] { return PcNumberWrite(kThirtyDigits + "1"); }, std::nullopt},

      {"busy number read 0", Id::BusyNumberRead, [] { return BusyNumberRead(0); },
       "{'c 7a 0'0dh 0ah}"},
      {"busy number read 3", Id::BusyNumberRead, [] { return BusyNumberRead(3); },
       "{'c 7a 3'0dh 0ah}"},
      {"busy number read 4", Id::BusyNumberRead, [] { return BusyNumberRead(4); }, std::nullopt},
      {"busy number read -1", Id::BusyNumberRead, [] { return BusyNumberRead(-1); },
       std::nullopt},
      {"busy number write 0", Id::BusyNumberWrite, [] { return BusyNumberWrite(0, "12"); },
       "{'c 79 012f ffff ffff ffff ffff ffff ffff ffff'0dh 0ah}"},
      {"busy number write 2", Id::BusyNumberWrite, [] { return BusyNumberWrite(2, "*5#"); },
       "{'c 79 2c5d ffff ffff ffff ffff ffff ffff ffff'0dh 0ah}"},
      {"busy number write 4", Id::BusyNumberWrite, [] { return BusyNumberWrite(4, "1"); },
       std::nullopt},

      {"PIN", Id::PinWrite, [] { return PinWrite("1234"); }, "{'c 66 0 1234 ffff'0dh 0ah}"},
      {"PIN hex letters", Id::PinWrite, [] { return PinWrite("aB9"); },
       "{'c 66 0 0ab9 ffff'0dh 0ah}"},
      {"PIN empty", Id::PinWrite, [] { return PinWrite(""); }, std::nullopt},
      {"PIN not hex", Id::PinWrite, [] { return PinWrite("12g4"); }, std::nullopt},
      {"PIN negative", Id::PinWrite, [] { return PinWrite("-123"); }, std::nullopt},
      {"PIN too large", Id::PinWrite, [] { return PinWrite("10000"); }, std::nullopt},

      {"shock", Id::ShockWrite, [] { return ShockWrite(true, 254); },
       "{'c 66 27 1 7f'0dh 0ah}"},
      {"shock odd position", Id::ShockWrite, [] { return ShockWrite(false, 21); },
       "{'c 66 27 0 a'0dh 0ah}"},
      {"shock largest", Id::ShockWrite, [] { return ShockWrite(false, 0x1FFFF); },
       "{'c 66 27 0 ffff'0dh 0ah}"},
      {"shock too large", Id::ShockWrite, [] { return ShockWrite(false, 0x20000); },
       std::nullopt},
      {"shock negative", Id::ShockWrite, [] { return ShockWrite(false, -1); }, std::nullopt},

      {"dial pause", Id::DialPauseWrite, [] { return DialPauseWrite(true, 0x1234); },
       "{'c 66 28 0001 1234'0dh 0ah}"},
      {"dial pause off", Id::DialPauseWrite, [] { return DialPauseWrite(false, 0); },
       "{'c 66 28 0000 0000'0dh 0ah}"},
      {"dial pause negative", Id::DialPauseWrite, [] { return DialPauseWrite(true, -1); },
       std::nullopt},
      {"dial pause too large", Id::DialPauseWrite,
       [] { return DialPauseWrite(true, 0x10000); }, std::nullopt},

      {"sensor space padding", Id::SensorWrite, [] { return SensorWrite(5, 20, 8); },
       "{'c 66 29  53c 8'0dh 0ah}"},
      {"sensor largest", Id::SensorWrite, [] { return SensorWrite(254, 85, 0xFFFF); },
       "{'c 66 29 feff ffff'0dh 0ah}"},
      {"sensor zero", Id::SensorWrite, [] { return SensorWrite(0, 0, 0); },
       "{'c 66 29  000 0'0dh 0ah}"},
      {"sensor small horizontal byte", Id::SensorWrite, [] { return SensorWrite(0x58, 3, 2); },
       "{'c 66 29 5809 2'0dh 0ah}"},
      {"sensor pre-alarm too large", Id::SensorWrite, [] { return SensorWrite(256, 20, 0); },
       std::nullopt},
      {"sensor horizontal too large", Id::SensorWrite, [] { return SensorWrite(0, 86, 0); },
       std::nullopt},
      {"sensor negative", Id::SensorWrite, [] { return SensorWrite(-1, 20, 0); }, std::nullopt},
      {"sensor mask too large", Id::SensorWrite, [] { return SensorWrite(0, 20, 0x10000); },
       std::nullopt},

      {"protocol", Id::TramvekoProtocolWrite, [] { return TramvekoProtocolWrite(true, 5, 6); },
       "{'c 66 2a 1 56'0dh 0ah}"},
      {"protocol off", Id::TramvekoProtocolWrite,
       [] { return TramvekoProtocolWrite(false, 1, 15); }, "{'c 66 2a 0 1f'0dh 0ah}"},
      {"protocol count too large", Id::TramvekoProtocolWrite,
       [] { return TramvekoProtocolWrite(true, 16, 1); }, std::nullopt},
      {"protocol length negative", Id::TramvekoProtocolWrite,
       [] { return TramvekoProtocolWrite(true, 1, -1); }, std::nullopt},

      {"range", Id::RangeWrite, [] { return RangeWrite(false, "200", "63"); },
       "{'c 66 2b 00c8 003f'0dh 0ah}"},
      {"range off", Id::RangeWrite, [] { return RangeWrite(true, "200", "5"); },
       "{'c 66 2b 0000 0005'0dh 0ah}"},
      {"range off ignores the threshold text", Id::RangeWrite,
       [] { return RangeWrite(true, "x", "5"); }, "{'c 66 2b 0000 0005'0dh 0ah}"},
      {"range largest", Id::RangeWrite, [] { return RangeWrite(false, "65535", "0"); },
       "{'c 66 2b ffff 0000'0dh 0ah}"},
      {"range too large", Id::RangeWrite, [] { return RangeWrite(false, "65536", "1"); },
       std::nullopt},
      {"range empty threshold", Id::RangeWrite, [] { return RangeWrite(false, "", "1"); },
       std::nullopt},
      {"range hex threshold", Id::RangeWrite, [] { return RangeWrite(false, "1a", "1"); },
       std::nullopt},
      {"range empty RSSI", Id::RangeWrite, [] { return RangeWrite(true, "1", ""); },
       std::nullopt},
      {"range as its answer shows it", Id::RangeWrite,
       [] { return RangeWrite(false, " 77", "20"); }, "{'c 66 2b 004d 0014'0dh 0ah}"},
      {"range only blanks", Id::RangeWrite, [] { return RangeWrite(false, "   ", "1"); },
       std::nullopt},
      {"range trailing blank", Id::RangeWrite, [] { return RangeWrite(false, "77 ", "1"); },
       std::nullopt},

      {"DTMF", Id::TramvekoDtmfWrite, [] { return TramvekoDtmfWrite(60, 300, 7); },
       "{'c 66 2c 061e 7'0dh 0ah}"},
      {"DTMF rounds down", Id::TramvekoDtmfWrite, [] { return TramvekoDtmfWrite(69, 299, 1); },
       "{'c 66 2c 061d 1'0dh 0ah}"},
      {"DTMF largest", Id::TramvekoDtmfWrite, [] { return TramvekoDtmfWrite(2559, 0, 0); },
       "{'c 66 2c ff00 0'0dh 0ah}"},
      {"DTMF too large", Id::TramvekoDtmfWrite, [] { return TramvekoDtmfWrite(2560, 60, 1); },
       std::nullopt},
      {"DTMF small negative", Id::TramvekoDtmfWrite,
       [] { return TramvekoDtmfWrite(60, -5, 1); }, std::nullopt},

      {"audio with level", Id::AudioWriteWithLevel,
       [] { return AudioWrite(Audio(true, true, 15, 7, 3, 7, 1)); },
       "{'c 66 33 1f07 0371'0dh 0ah}"},
      {"audio without level", Id::AudioWriteWithoutLevel,
       [] { return AudioWrite(Audio(false, false, 2, 3, 1, 5, 0)); },
       "{'c 66 33 0203 0100'0dh 0ah}"},
      {"audio level unused when not written", Id::AudioWriteWithoutLevel,
       [] { return AudioWrite(Audio(false, true, 0, 0, 0, 99, 1)); },
       "{'c 66 33 1000 0001'0dh 0ah}"},
      {"audio level too large", Id::AudioWriteWithLevel,
       [] { return AudioWrite(Audio(true, true, 0, 0, 0, 16, 1)); }, std::nullopt},
      {"audio gain too large", Id::AudioWriteWithoutLevel,
       [] { return AudioWrite(Audio(false, true, 16, 0, 0, 1, 1)); }, std::nullopt},
      {"audio beep negative", Id::AudioWriteWithLevel,
       [] { return AudioWrite(Audio(true, true, 0, 0, -1, 1, 1)); }, std::nullopt},

      {"access code", Id::AccessCodeWrite, [] { return AccessCodeWrite("1234", false); },
       "{'c 66 34 ffff 1234'0dh 0ah}"},
      {"access code factory", Id::AccessCodeFactoryWrite,
       [] { return AccessCodeWrite("12345", true); }, "{'c 101 34 fff1 2345'0dh 0ah}"},
      {"access code empty", Id::AccessCodeWrite, [] { return AccessCodeWrite("", false); },
       "{'c 66 34 ffff ffff'0dh 0ah}"},
      {"access code nine digits", Id::AccessCodeWrite,
       [] { return AccessCodeWrite("123456789", false); }, std::nullopt},
      {"access code not digits", Id::AccessCodeFactoryWrite,
       [] { return AccessCodeWrite("12a", true); }, std::nullopt},

      {"off-hook", Id::OffHookWrite, [] { return OffHookWrite(3, "255"); },
       "{'c 66 35 0003 00ff'0dh 0ah}"},
      {"off-hook small", Id::OffHookWrite, [] { return OffHookWrite(0, "10"); },
       "{'c 66 35 0000 000a'0dh 0ah}"},
      {"off-hook mode 4", Id::OffHookWrite, [] { return OffHookWrite(4, "1"); }, std::nullopt},
      {"off-hook mode negative", Id::OffHookWrite, [] { return OffHookWrite(-1, "1"); },
       std::nullopt},
      {"off-hook time too large", Id::OffHookWrite, [] { return OffHookWrite(1, "256"); },
       std::nullopt},
      {"off-hook time empty", Id::OffHookWrite, [] { return OffHookWrite(1, ""); },
       std::nullopt},

      {"busy handling lowest", Id::BusyHandlingWrite, [] { return BusyHandlingWrite(true, 25); },
       "{'c 66 38 0001 00'0dh 0ah}"},
      {"busy handling step", Id::BusyHandlingWrite, [] { return BusyHandlingWrite(false, 34); },
       "{'c 66 38 0000 01'0dh 0ah}"},
      {"busy handling bar end", Id::BusyHandlingWrite,
       [] { return BusyHandlingWrite(false, 1280); }, "{'c 66 38 0000 fb'0dh 0ah}"},
      {"busy handling largest", Id::BusyHandlingWrite,
       [] { return BusyHandlingWrite(false, 1304); }, "{'c 66 38 0000 ff'0dh 0ah}"},
      {"busy handling too large", Id::BusyHandlingWrite,
       [] { return BusyHandlingWrite(false, 1305); }, std::nullopt},
      {"busy handling below 25", Id::BusyHandlingWrite,
       [] { return BusyHandlingWrite(false, 24); }, std::nullopt},

      {"ring", Id::RingWrite, [] { return RingWrite(true, 2); }, "{'c 66 39 0001 0002'0dh 0ah}"},
      {"ring largest type", Id::RingWrite, [] { return RingWrite(false, 15); },
       "{'c 66 39 0000 000f'0dh 0ah}"},
      {"ring type too large", Id::RingWrite, [] { return RingWrite(false, 16); }, std::nullopt},
      {"ring type negative", Id::RingWrite, [] { return RingWrite(false, -1); }, std::nullopt},

      {"options all off", Id::OptionsWrite,
       [] { return std::optional<std::string>(OptionsWrite(0x0010)); },
       "{'c 66 3a 0010 0'0dh 0ah}"},
      {"options all on", Id::OptionsWrite,
       [] { return std::optional<std::string>(OptionsWrite(0xD796)); },
       "{'c 66 3a d796 0'0dh 0ah}"},

      {"phrase empty", Id::PhraseWrite, [] { return PhraseWrite(""); },
       "{'c 66 43 00ff 0000'0dh 0ah}"},
      {"phrase 0", Id::PhraseWrite, [] { return PhraseWrite("0"); },
       "{'c 66 43 00ff 0000'0dh 0ah}"},
      {"phrase 1", Id::PhraseWrite, [] { return PhraseWrite("1"); },
       "{'c 66 43 0000 0000'0dh 0ah}"},
      {"phrase 17", Id::PhraseWrite, [] { return PhraseWrite("17"); },
       "{'c 66 43 0010 0000'0dh 0ah}"},
      {"phrase 256", Id::PhraseWrite, [] { return PhraseWrite("256"); },
       "{'c 66 43 00ff 0000'0dh 0ah}"},
      {"phrase 257", Id::PhraseWrite, [] { return PhraseWrite("257"); }, std::nullopt},
      {"phrase not decimal", Id::PhraseWrite, [] { return PhraseWrite("x"); }, std::nullopt},
      {"phrase negative", Id::PhraseWrite, [] { return PhraseWrite("-1"); }, std::nullopt},

      {"manual", Id::ManualCommand, [] { return ManualCommand("c 67 33"); },
       "{'c 67 33'0dh 0ah}"},
      {"manual with quote", Id::ManualCommand, [] { return ManualCommand("it's"); },
       "{'it\\'s'0dh 0ah}"},
  };
}

// Runs the accepted and refused cases through one path: the text must match exactly, and whatever
// was accepted must also survive the reader as one complete line.
TEST(CommandBuilders, BuildExactlyTheCommandOrRefuse) {
  for (const BuildCase& c : BuildCases()) {
    SCOPED_TRACE(c.title);
    const std::optional<std::string> text = c.build();
    // Comparing optionals covers both outcomes: a refusal where text was expected fails, and so
    // does text where a refusal was expected.
    EXPECT_EQ(text, c.expected);
    // A refused call has no text to read; whether the refusal was right has been settled by the
    // comparison above.
    if (!text) continue;
    // The text is read whole and gives one line ending CR LF.
    const auto bytes = LineBytes(*text);
    ASSERT_TRUE(bytes);
    // Guards the subtraction below: size() is unsigned, and with fewer than two bytes size() - 2
    // would wrap to a huge position.
    ASSERT_GE(bytes->size(), 2u);
    EXPECT_EQ(bytes->substr(bytes->size() - 2), "\r\n");
    // The first CR, LF or zero byte must be the closing CR, so one builder call cannot send two
    // lines. For c 4 CR LF the size is 5 and the CR is at 3. The length 3 is passed because the
    // set itself contains a zero byte, at which a plain C string would end.
    EXPECT_EQ(bytes->find_first_of(std::string("\r\n\0", 3)), bytes->size() - 2);
  }
}

// Closes the gap left by the case list: a new row with fields fails until a builder case produces
// it.
TEST(CommandBuilders, EveryRowWithFieldsIsBuilt) {
  std::set<TCommandId> built;
  for (const BuildCase& c : BuildCases()) {
    // Refusals do not count, since a builder that refused everything would otherwise appear
    // covered.
    if (c.expected) built.insert(c.id);
  }
  for (const TCommandRow& row : AllCommands()) {
    // Rows without fields have no builder; kFixed covers them.
    if (HasFields(row)) {
      EXPECT_TRUE(built.count(row.id)) << row.text << " has no accepted builder case";
    }
  }
}

// The manual command reaches the handset exactly as typed, then CR LF, whatever the
// brace-notation reader would otherwise make of its characters.
TEST(ManualCommand, SendsExactlyTheTypedCharacters) {
  // The typed text ends up between single quotes, so a quote or backslash in it has to be escaped:
  // it's becomes it\'s. Without that, a quote would end the quoted part early, a trailing
  // backslash would swallow the closing quote, and a typed backslash and r could turn into a CR.
  // Percent signs must pass unchanged as well, although the command is built from a pattern. Empty
  // input is accepted and sends a bare CR LF.
  const std::string typed[] = {
      "c 67 33",
      "",
      "it's",
      "'",
      "''",
      "a\\b",
      "\\",
      "abc\\",              // a lone trailing backslash
      "\\'",
      "\\r\\n\\t",          // backslash and letter, not CR LF tab
      "\\0",                // backslash and digit
      "{}",
      "}",
      "{'c 4'0dh 0ah}",
      "'}{'",
      "%s%d%x%",
      "0dh 0ah",
      "\xc3\xbc\xe2\x82\xac",  // UTF-8 ü€
      "\x80\xff",              // bytes that are no UTF-8
      "~ !\"#$&()*+,-./:;<=>?@[]^_`|",
  };
  for (const std::string& t : typed) {
    SCOPED_TRACE(t);
    const auto text = ManualCommand(t);
    // The optional is dereferenced in the next line, so a refusal has to end the test here.
    ASSERT_TRUE(text);
    EXPECT_EQ(LineBytes(*text), t + "\r\n");
  }
}

// Refused are the bytes below 20 hex and 7f. A typed CR or LF would otherwise split the input into
// more than one line. The bytes 80 and ff are accepted in the test above, so the comparison has to
// treat bytes as unsigned; as signed chars they would be negative and fall below 20 hex.
TEST(ManualCommand, RefusesControlCharacters) {
  // The first entry needs its explicit length, or the string would end at the zero byte and hold a
  // harmless a.
  const std::string typed[] = {
      std::string("a\0b", 3), "a\rb", "c 4\r\n", "\n", "\t", "\x1b[0m", "x\x1f", "\x7f",
  };
  for (const std::string& t : typed) {
    // PrintToString escapes the control characters, which would otherwise garble the failure
    // message.
    SCOPED_TRACE(testing::PrintToString(t));
    EXPECT_EQ(ManualCommand(t), std::nullopt);
  }
}

}  // namespace

// ---- Secrets: decided by the command's number and register, not its spelling. ----

namespace {

// The secret flag of a row and the judgement of CarriesSecret on its text are two separate
// sources, and this test holds them together. A new secret command needs both: the flag in the
// table and recognition by number and register.
TEST(CommandSecrets, TheTableMarksTheAccessCodeAndPinCommands) {
  std::set<TCommandId> secret;
  for (const TCommandRow& row : AllCommands()) {
    if (row.secret) secret.insert(row.id);
  }
  const std::set<TCommandId> expected = {Id::PinRead,         Id::PinWrite,
                                         Id::AccessCodeRead,  Id::AccessCodeFactoryRead,
                                         Id::AccessCodeWrite, Id::AccessCodeFactoryWrite};
  EXPECT_EQ(secret, expected);
  // Every secret row is found secret by its own text, and no other row is.
  for (const TCommandRow& row : AllCommands()) {
    // Patterns are passed in unfilled, so CarriesSecret has to reach its answer from the command
    // number and register alone, before any value is present.
    EXPECT_EQ(CarriesSecret(row.text), row.secret) << row.text;
  }
}

// The text is decoded to bytes first: 63h 20h is c and a space, so {63h 20h '67 34'0dh 0ah} is the
// access code read. Numbers are then compared by value, so 034 and 0034 equal 34 but 340 does not.
// The position counts too: in c 34 the 34 is the command number and no register follows. Text that
// the reader refuses is reported as not secret.
TEST(CommandSecrets, AnySpellingOfASecretCommandIsSecret) {
  const struct {
    const char* text;
    bool secret;
  } cases[] = {
      {"{'c 66 0 4321 ffff'0dh 0ah}", true},  {"{'c 66 00 4321 ffff'0dh 0ah}", true},
      {"{'c 066 000 4321 ffff'0dh 0ah}", true}, {"{'c 66 034 ffff 2468'0dh 0ah}", true},
      {"{'C 66 34 ffff 2468'0dh 0ah}", true}, {"{'c  66   34 ffff 2468'0dh 0ah}", true},
      {"{'c 67 34'0dh 0ah}", true},           {"{'c 67 0034'0dh 0ah}", true},
      {"{'c 67 0'0dh 0ah}", true},            {"{'c 102 34'0dh 0ah}", true},
      {"{'c 101 034 1234 5678'0dh 0ah}", true}, {"{63h 20h '67 34'0dh 0ah}", true},
      {"{'c 67 33'0dh 0ah}", false},          {"{'c 66 33 1234 0123'0dh 0ah}", false},
      {"{'c 67 340'0dh 0ah}", false},         {"{'c 34'0dh 0ah}", false},
      {"{'c 126 0 0'0dh 0ah}", false},        {"{'x 67 34'0dh 0ah}", false},
      {"{'c 67'0dh 0ah}", false},             {"{''}", false},
      {"not brace notation", false},
  };
  for (const auto& c : cases) EXPECT_EQ(CarriesSecret(c.text), c.secret) << c.text;
}

// A register write is known by its command number however it is spelt, so that an
// "r 1" to it is counted as a write the handset did not take.
TEST(CommandSet, ARegisterWriteIsKnownByItsCommandNumber) {
  const struct {
    const char* text;
    bool write;
  } cases[] = {
      {"{'c 66 27 0001 0014'0dh 0ah}", true}, {"{'C 066 39 0 3'0dh 0ah}", true},
      {"{'c  66   43 1 5'0dh 0ah}", true},    {"{63h 20h '66 27 1 1'0dh 0ah}", true},
      {"{'c 67 27'0dh 0ah}", false},          {"{'c 166 27 1 1'0dh 0ah}", false},
      {"{'c 6 27 1 1'0dh 0ah}", false},       {"{'x 66 27 1 1'0dh 0ah}", false},
      {"{''}", false},                        {"c 66 27 1 1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsRegisterWrite(c.text), c.write) << c.text;
  for (const TCommandRow& row : AllCommands()) {
    if (!HasFields(row)) continue;
    // A simple search is enough here because the table spells its numbers without leading zeros.
    // The factory access code write uses command 101, so it is expected not to count as a register
    // write.
    const bool write = std::string_view(row.text).find("66 ") != std::string_view::npos;
    EXPECT_EQ(IsRegisterWrite(row.text), write) << row.text;
  }
}

// Hex digits after the register become asterisks one for one, while spaces, the escaped quote and
// the line ending stay, so the shown text keeps its length and shape. The register keeps its own
// spelling, such as 034. A read like c 67 34 has nothing after the register and comes back
// unchanged, as does a write to a register that is not secret.
TEST(CommandSecrets, MaskedCommandHidesEverythingAfterTheRegisterOfASecretCommandOnly) {
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"{'c 66 34 ffff 1234'0dh 0ah}", "{'c 66 34 **** ****'0dh 0ah}"},
      {"{'c 101 34 fff1 2345'0dh 0ah}", "{'c 101 34 **** ****'0dh 0ah}"},
      {"{'c 66 0 0042 ffff'0dh 0ah}", "{'c 66 0 **** ****'0dh 0ah}"},
      {"{'c 66 00 4321 ffff'0dh 0ah}", "{'c 66 00 **** ****'0dh 0ah}"},
      {"{'c 66 034 12\\'34'0dh 0ah}", "{'c 66 034 **\\'**'0dh 0ah}"},
      {"{'c 66 33 1234 0123'0dh 0ah}", "{'c 66 33 1234 0123'0dh 0ah}"},
      {"{'c 67 34'0dh 0ah}", "{'c 67 34'0dh 0ah}"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskedCommand(c.text), c.shown) << c.text;
}

// The function receives the answer line alone and cannot tell which command it belongs to, so the
// caller has to decide when masking is needed. The digit after r is the outcome and stays
// readable; digits after it are masked singly, so a short group keeps its length and FFFF 1 shows
// as four asterisks and one. Lines without data, such as r 1 or = ?, pass through unchanged.
TEST(CommandSecrets, MaskedAnswerHidesEveryHexDigitAfterTheOutcome) {
  const struct {
    const char* line;
    const char* shown;
  } cases[] = {
      {"r 0 FFFF 1234;", "r 0 **** ****;"},
      {"r 0 4321 FFFF", "r 0 **** ****"},
      {"r 0 FFFF 1", "r 0 **** *"},
      {"r 0", "r 0"},
      {"r 1", "r 1"},
      {"= ?", "= ?"},
  };
  for (const auto& c : cases) EXPECT_EQ(MaskedAnswer(c.line), c.shown) << c.line;
}

}  // namespace
