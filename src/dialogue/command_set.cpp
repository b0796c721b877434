#include "dialogue/command_set.h"

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "dialogue/command_pattern.h"

namespace command_set {

namespace {

using Id = TCommandId;

// The command table. A command with fields keeps its pattern here, and its builder
// fills exactly this pattern, so each command text exists once.
constexpr TCommandRow kCommands[] = {
    // Wake-up: "  C 3" CR LF, one piece per tick.
    {Id::WakeUpFirstSpace, "{20h}", kNoHandler},
    {Id::WakeUpSpaceC, "{' C'}", kNoHandler},
    {Id::WakeUpSecondSpace, "{' '}", kNoHandler},
    {Id::WakeUpThree, "{'3'}", kNoHandler},
    {Id::WakeUpCr, "{0dh}", kNoHandler},
    {Id::WakeUpLf, "{0ah}", kNoHandler},
    // Connection.
    {Id::IdentificationRetry, "{'C 4'0dh 0ah}", kNoHandler},
    {Id::IdentificationRequest, "{'c 3'0dh 0ah}", kNoHandler},
    {Id::CradleReset, "{'c 9'0dh 0ah}", kNoHandler},
    {Id::ConnectionEnd, "{'c 4'0dh 0ah}", kConnectionEndHandler},
    // Handset data.
    {Id::IdentityRead, "{'c 34'0dh 0ah}", 13},
    {Id::FirmwareRead, "{'c 1b'0dh 0ah}", 12},
    {Id::BatteryRead, "{'c 123 1'0dh 0ah}", 14},
    {Id::TemperatureReadFirmware4, "{'c 123 17'0dh 0ah}", 19},
    {Id::TemperatureReadOther, "{'c 6c 8'0dh 0ah}", 19},
    {Id::FeaturePackRead, "{'c 254'0dh 0ah}", 27},
    {Id::FeaturePackWrite, "{'c 253 %04X'0dh 0ah}", 27},
    // Subscription and numbers.
    {Id::ParkRead, "{'c 32'0dh 0ah}", 2},
    {Id::SariRead, "{'c 128'0dh 0ah}", 4},
    {Id::SariWrite, "{'c 127 %c %04x %04x'0dh 0ah}", 4},
    {Id::AlarmNumberRead, "{'c 6a'0dh 0ah}", 5},
    {Id::AlarmNumberWrite, "{'c 69 %s'0dh 0ah}", 5},
    {Id::PcNumberRead, "{'c 6f'0dh 0ah}", 3},
    {Id::PcNumberWrite, "{'c 6e %s'0dh 0ah}", 3},
    {Id::BusyNumberRead, "{'c 7a %c'0dh 0ah}", 22},
    {Id::BusyNumberWrite, "{'c 79 %s'0dh 0ah}", 22},
    // Registers: 67 reads, 66 writes two words.
    {Id::PinRead, "{'c 67 0'0dh 0ah}", 6},
    {Id::PinWrite, "{'c 66 0 %04x ffff'0dh 0ah}", 6},
    {Id::ShockRead, "{'c 67 27'0dh 0ah}", 20},
    {Id::ShockWrite, "{'c 66 27 %x %x'0dh 0ah}", 20},
    {Id::DialPauseRead, "{'c 67 28'0dh 0ah}", 38},
    {Id::DialPauseWrite, "{'c 66 28 %04x %04x'0dh 0ah}", 38},
    {Id::SensorRead, "{'c 67 29'0dh 0ah}", 21},
    {Id::SensorWrite, "{'c 66 29 %2x%2x %x'0dh 0ah}", 21},
    {Id::TramvekoProtocolRead, "{'c 67 2a'0dh 0ah}", 17},
    {Id::TramvekoProtocolWrite, "{'c 66 2a %i %x%x'0dh 0ah}", 17},
    {Id::RangeRead, "{'c 67 2b'0dh 0ah}", 9},
    {Id::RangeWrite, "{'c 66 2b %04x %04x'0dh 0ah}", 9},
    {Id::TramvekoDtmfRead, "{'c 67 2c'0dh 0ah}", 18},
    {Id::TramvekoDtmfWrite, "{'c 66 2c %02x%02x %x'0dh 0ah}", 18},
    {Id::AudioRead, "{'c 67 33'0dh 0ah}", 7},
    {Id::AudioWriteWithLevel, "{'c 66 33 %1x%1x0%1x 0%1x%1x%1x'0dh 0ah}", 7},
    {Id::AudioWriteWithoutLevel, "{'c 66 33 %1x%1x0%1x 0%1x0%1x'0dh 0ah}", 7},
    {Id::AccessCodeRead, "{'c 67 34'0dh 0ah}", 1},
    {Id::AccessCodeFactoryRead, "{'c 102 34'0dh 0ah}", 1},
    {Id::AccessCodeWrite, "{'c 66 34 %s'0dh 0ah}", 1},
    {Id::AccessCodeFactoryWrite, "{'c 101 34 %s'0dh 0ah}", 1},
    {Id::OffHookRead, "{'c 67 35'0dh 0ah}", 24},
    {Id::OffHookWrite, "{'c 66 35 000%1x 00%02x'0dh 0ah}", 24},
    {Id::BusyHandlingRead, "{'c 67 38'0dh 0ah}", 23},
    {Id::BusyHandlingWrite, "{'c 66 38 000%1x %02x'0dh 0ah}", 23},
    {Id::RingRead, "{'c 67 39'0dh 0ah}", 39},
    {Id::RingWrite, "{'c 66 39 000%01x 000%01x'0dh 0ah}", 39},
    {Id::OptionsRead, "{'c 67 3a'0dh 0ah}", 10},
    {Id::OptionsWrite, "{'c 66 3a %04x 0'0dh 0ah}", 10},
    {Id::PhraseRead, "{'c 67 43'0dh 0ah}", 28},
    {Id::PhraseWrite, "{'c 66 43 00%02x 0000'0dh 0ah}", 28},
    // Resets and the test loop.
    {Id::HandsetReset, "{'c 126 1 0 0'0dh 0ah}", kHandsetResetHandler},
    {Id::FactoryReset, "{'c 126 d 0 0'0dh 0ah}", kFactoryResetHandler},
    {Id::FactoryResetParameters, "{'c 126 d 1 0'0dh 0ah}", kFactoryResetHandler},
    {Id::FactoryResetComplete, "{'c 126 d 2 0'0dh 0ah}", kFactoryResetHandler},
    {Id::TestLoopStep1, "{'c 126 2 1 1'0dh 0ah}", 25},
    {Id::TestLoopStep2, "{'c 126 2 0 0'0dh 0ah}", 26},
    {Id::TestLoopStep3, "{'c 126 4 1 0'0dh 0ah}", 16},
    // Manual command.
    {Id::ManualCommand, "{'%s'0dh 0ah}", kManualCommandHandler},
};

// Row i is the row of id i: the lookup is an index, and a missing or doubled row
// does not build.
constexpr bool RowsFollowIds() {
  if (std::size(kCommands) != kCommandCount) return false;
  for (std::size_t i = 0; i < kCommandCount; ++i) {
    if (static_cast<std::size_t>(kCommands[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsFollowIds(), "the command table must hold one row per id, in id order");

// The largest value of a field of one hexadecimal digit, of two, of four.
constexpr unsigned long kNibbleMax = 0xF;
constexpr unsigned long kByteMax = 0xFF;
constexpr unsigned long kWordMax = 0xFFFF;

TMaybeField Flag(bool on) {
  return TPatternField(on ? 1ul : 0ul);
}

// `value / divisor` when `value` is not negative and the quotient is at most `max`.
// The sign is checked before dividing: -5 / 10 would come to a harmless-looking 0.
TMaybeField Quotient(long long value, long long divisor, unsigned long max) {
  if (value < 0) return std::nullopt;
  const auto quotient = static_cast<unsigned long long>(value / divisor);
  if (quotient > max) return std::nullopt;
  return TPatternField(static_cast<unsigned long>(quotient));
}

TMaybeField InRange(long long value, unsigned long max) {
  return Quotient(value, 1, max);
}

// The decimal value of `text`, at most `max`.
// A decimal text as the editors show it: the answers right-align numbers with
// leading blanks ("%3ld"), so those are skipped; anything else makes it no number.
TMaybeField Decimal(std::string_view text, unsigned long max) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  const auto value = ReadUnsigned(text, 10, max);
  if (!value) return std::nullopt;
  return TPatternField(static_cast<unsigned long>(*value));
}

TMaybeField Text(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return TPatternField(std::move(*text));
}

// The pattern of `id` with its fields filled from `fields`.
std::optional<std::string> Fill(Id id, const std::vector<TMaybeField>& fields) {
  const TCommandRow* row = FindCommand(id);
  if (row == nullptr) return std::nullopt;
  return FillPattern(row->text, fields);
}

// SARI values above this give v >> 18 more than four hexadecimal digits.
constexpr std::uint64_t kSariMax = (std::uint64_t{1} << 34) - 1;

constexpr int kBusyTimerOrigin = 25;
constexpr int kBusyTimerStep = 5;
constexpr int kOffHookModeMax = 3;
constexpr unsigned long kPhraseNone = 0xFF;

// Inside a quoted text of brace notation the quote ends the text and the backslash
// starts an escape; every other byte stands for itself.
std::string EscapeQuoted(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    if (c == '\'' || c == '\\') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

}  // namespace

std::span<const TCommandRow> AllCommands() {
  return kCommands;
}

const TCommandRow* FindCommand(TCommandId id) {
  const auto index = static_cast<std::size_t>(id);
  return index < kCommandCount ? &kCommands[index] : nullptr;
}

bool HasFields(const TCommandRow& row) {
  return row.text.find('%') != std::string_view::npos;
}

std::string_view FixedCommandText(TCommandId id) {
  const TCommandRow* row = FindCommand(id);
  if (row == nullptr || HasFields(*row)) return {};
  return row->text;
}

int CommandHandler(TCommandId id) {
  const TCommandRow* row = FindCommand(id);
  return row != nullptr ? row->handler : kNoHandler;
}

TCommandId TemperatureReadFor(std::string_view firmware) {
  const bool firmware4 = firmware.size() >= 2 && firmware[1] == '4';
  return firmware4 ? Id::TemperatureReadFirmware4 : Id::TemperatureReadOther;
}

TCommandId AccessCodeReadFor(bool factory) {
  return factory ? Id::AccessCodeFactoryRead : Id::AccessCodeRead;
}

std::optional<std::string> FeaturePackWrite(long value) {
  return Fill(Id::FeaturePackWrite, {InRange(value, kWordMax)});
}

std::optional<std::string> SariWrite(bool sariOff, std::string_view octalDigits) {
  // The handset keeps no value for a SARI that is off.
  if (sariOff && octalDigits.empty()) octalDigits = "0";
  const auto sari = ReadUnsigned(octalDigits, 8, kSariMax);
  if (!sari) return std::nullopt;
  return Fill(Id::SariWrite, {TPatternField(std::string(sariOff ? "1" : "0")),
                              TPatternField(static_cast<unsigned long>(*sari >> 18)),
                              TPatternField(static_cast<unsigned long>((*sari / 4) & kWordMax))});
}

std::optional<std::string> AlarmNumberWrite(std::string_view number, bool alarmNumberOn) {
  return Fill(Id::AlarmNumberWrite, {Text(AlarmNumberString(number, alarmNumberOn))});
}

std::optional<std::string> PcNumberWrite(std::string_view number) {
  return Fill(Id::PcNumberWrite, {Text(PcNumberString(number))});
}

std::optional<std::string> BusyNumberRead(int index) {
  if (index < 0 || index >= kBusyNumberCount) return std::nullopt;
  return Fill(Id::BusyNumberRead, {TPatternField(std::string(1, static_cast<char>('0' + index)))});
}

std::optional<std::string> BusyNumberWrite(int index, std::string_view number) {
  return Fill(Id::BusyNumberWrite, {Text(BusyNumberString(index, number))});
}

std::optional<std::string> PinWrite(std::string_view pinText) {
  const auto pin = ReadUnsigned(pinText, 16, kWordMax);
  if (!pin) return std::nullopt;
  return Fill(Id::PinWrite, {TPatternField(static_cast<unsigned long>(*pin))});
}

std::optional<std::string> ShockWrite(bool shockSensor1, int shockTimePosition) {
  return Fill(Id::ShockWrite, {Flag(shockSensor1), Quotient(shockTimePosition, 2, kWordMax)});
}

std::optional<std::string> DialPauseWrite(bool dialPause, int lastReadValue) {
  return Fill(Id::DialPauseWrite, {Flag(dialPause), InRange(lastReadValue, kWordMax)});
}

std::optional<std::string> SensorWrite(int preAlarmPosition, int horizontalTimePosition,
                                       int sensorMask) {
  return Fill(Id::SensorWrite, {InRange(preAlarmPosition, kByteMax),
                                InRange(3LL * horizontalTimePosition, kByteMax),
                                InRange(sensorMask, kWordMax)});
}

std::optional<std::string> TramvekoProtocolWrite(bool protocolOn, int baseStationCountPosition,
                                                 int parkLengthPosition) {
  return Fill(Id::TramvekoProtocolWrite,
              {Flag(protocolOn), InRange(baseStationCountPosition, kNibbleMax),
               InRange(parkLengthPosition, kNibbleMax)});
}

std::optional<std::string> RangeWrite(bool rangeOff, std::string_view thresholdText,
                                      std::string_view rssiText) {
  const TMaybeField threshold = rangeOff ? TPatternField(0ul) : Decimal(thresholdText, kWordMax);
  return Fill(Id::RangeWrite, {threshold, Decimal(rssiText, kWordMax)});
}

std::optional<std::string> TramvekoDtmfWrite(int onPosition, int offPosition, int volumePosition) {
  return Fill(Id::TramvekoDtmfWrite, {Quotient(onPosition, 10, kByteMax),
                                      Quotient(offPosition, 10, kByteMax),
                                      InRange(volumePosition, kWordMax)});
}

std::optional<std::string> AudioWrite(const TAudioSettings& audio) {
  const TMaybeField mic = Flag(audio.microphone);
  const TMaybeField gain = InRange(audio.micGain, kNibbleMax);
  const TMaybeField loudspeaker = InRange(audio.loudspeakerVolume, kNibbleMax);
  const TMaybeField beep = InRange(audio.beep, kNibbleMax);
  const TMaybeField signal = InRange(audio.signalVolume, kNibbleMax);
  if (!audio.levelEditorEnabled) {
    return Fill(Id::AudioWriteWithoutLevel, {mic, gain, loudspeaker, beep, signal});
  }
  return Fill(Id::AudioWriteWithLevel,
              {mic, gain, loudspeaker, beep, InRange(audio.level, kNibbleMax), signal});
}

std::optional<std::string> AccessCodeWrite(std::string_view digits, bool factory) {
  return Fill(factory ? Id::AccessCodeFactoryWrite : Id::AccessCodeWrite,
              {Text(AccessCodeString(digits))});
}

std::optional<std::string> OffHookWrite(int mode, std::string_view onHookTimeText) {
  return Fill(Id::OffHookWrite, {InRange(mode, kOffHookModeMax), Decimal(onHookTimeText, kByteMax)});
}

std::optional<std::string> BusyHandlingWrite(bool confirmation, int busyTimerPosition) {
  return Fill(Id::BusyHandlingWrite,
              {Flag(confirmation),
               Quotient(static_cast<long long>(busyTimerPosition) - kBusyTimerOrigin,
                        kBusyTimerStep, kByteMax)});
}

std::optional<std::string> RingWrite(bool groupRing, int ringTypeIndex) {
  return Fill(Id::RingWrite, {Flag(groupRing), InRange(ringTypeIndex, kNibbleMax)});
}

std::string OptionsWrite(std::uint16_t optionsWord) {
  return Fill(Id::OptionsWrite, {TPatternField(static_cast<unsigned long>(optionsWord))})
      .value_or(std::string());
}

std::optional<std::string> PhraseWrite(std::string_view phraseText) {
  // The editor counts phrases from 1 and means "none" by 0 or nothing; the field
  // counts from 0 and means "none" by ff.
  unsigned long phrase = kPhraseNone;
  if (!phraseText.empty()) {
    const auto number = ReadUnsigned(phraseText, 10, kByteMax + 1);
    if (!number) return std::nullopt;
    if (*number != 0) phrase = static_cast<unsigned long>(*number - 1);
  }
  return Fill(Id::PhraseWrite, {TPatternField(phrase)});
}

std::optional<std::string> ManualCommand(std::string_view typed) {
  for (const char c : typed) {
    if (IsControlByte(c)) return std::nullopt;
  }
  return Fill(Id::ManualCommand, {TPatternField(EscapeQuoted(typed))});
}

}  // namespace command_set
