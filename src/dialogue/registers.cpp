/*
 * Turns register values into command text and answer lines back into values. An encoder makes
 * pattern fields of its values, where a value out of range becomes a missing field, and Fill puts
 * them into the pattern the command set holds for that id. A decoder first demands an Ok() answer
 * and then picks its fields by character position. The functions at the end take what the editors
 * hold, parse text where needed and go through the same encoders. Nothing is kept between calls,
 * so their order does not matter.
 */
#include "dialogue/registers.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "dialogue/command_fields.h"
#include "dialogue/command_pattern.h"
#include "dialogue/command_set.h"

namespace command_set {

namespace {

using Id = TCommandId;

// The largest value of a field of one hexadecimal digit, of two, of four.
constexpr unsigned long kNibbleMax = 0xF;
constexpr unsigned long kByteMax = 0xFF;
constexpr unsigned long kWordMax = 0xFFFF;

// SARI values above this give v >> 18 more than four hexadecimal digits.
constexpr std::uint64_t kSariMax = (std::uint64_t{1} << 34) - 1;

constexpr int kOffHookModeMax = 3;
constexpr unsigned long kPhraseNone = 0xFF;

// A flag is written as the number 1 or 0 and is never missing, so it cannot make an encoder fail.
TMaybeField Flag(bool on) { return TPatternField(on ? 1ul : 0ul); }

// `value / divisor` when `value` is not negative and the quotient is at most `max`.
// The sign is checked before dividing: -5 / 10 would come to a harmless-looking 0.
TMaybeField Quotient(long long value, long long divisor, unsigned long max) {
  if (value < 0) return std::nullopt;
  const auto quotient = static_cast<unsigned long long>(value / divisor);
  if (quotient > max) return std::nullopt;
  return TPatternField(static_cast<unsigned long>(quotient));
}

// Dividing by 1 leaves the sign and limit checks: with kWordMax, 65535 passes, while 65536 and -1
// give a missing field. The wide parameter takes an int without loss, so the test sees the
// caller's real value.
TMaybeField InRange(long long value, unsigned long max) { return Quotient(value, 1, max); }

// The decimal value of `text`, at most `max`. A decimal text as the editors show it:
// the answers right-align numbers with leading blanks ("%3ld"), so those are skipped;
// anything else makes it no number.
std::optional<unsigned long> Decimal(std::string_view text, unsigned long max) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  // With the blanks gone, "  8" is read as 8.
  const auto value = ReadUnsigned(text, 10, max);
  if (!value) return std::nullopt;
  return static_cast<unsigned long>(*value);
}

// Carries a missing string on as a missing field, so Fill meets a refused digit string the same
// way as a number out of range.
TMaybeField Text(std::optional<std::string> text) {
  if (!text) return std::nullopt;
  return TPatternField(std::move(*text));
}

// The pattern of `id` with its fields filled from `fields`.
std::optional<std::string> Fill(Id id, const std::vector<TMaybeField>& fields) {
  // The fields are matched to the pattern by position, so an encoder must list them in the order
  // the pattern names them. An id without a row gives nothing.
  const TCommandRow* row = FindCommand(id);
  if (row == nullptr) return std::nullopt;
  return FillPattern(row->text, fields);
}

// Word 1 and word 2 of a register answer.
std::int32_t Word1(const TAnswerLine& line) { return line.Hex(4, 7); }
// Word 2 starts at 9 because position 8 is the blank between the words: in "r 0 1507 0349" word 1
// is 1507 and word 2 is 0349.
std::int32_t Word2(const TAnswerLine& line) { return line.Hex(9, 12); }

// Pads with zeros to eleven digits, so 8 becomes "00000000010". Eleven is a minimum width, not a
// limit: the callers reduce the value to 32 bits or fewer first, which keeps it at eleven. The
// buffer would hold even the 22 octal digits of a full 64-bit value.
std::string OctalOf(std::uint64_t value) {
  char octal[24];
  std::snprintf(octal, sizeof octal, "%011llo", static_cast<unsigned long long>(value));
  return octal;
}

}  // namespace

// ---- Encoders. ----

std::optional<std::string> Encode(const TPinRegister& pin) {
  return Fill(Id::PinWrite, {InRange(pin.pin, kWordMax)});
}

std::optional<std::string> Encode(const TShockRegister& shock) {
  return Fill(Id::ShockWrite, {Flag(shock.sensor1), InRange(shock.time, kWordMax)});
}

std::optional<std::string> Encode(const TDialPauseRegister& dialPause) {
  return Fill(Id::DialPauseWrite, {Flag(dialPause.on), InRange(dialPause.value, kWordMax)});
}

std::optional<std::string> Encode(const TSensorRegister& sensors) {
  // The two times share word 1, one byte each, so a value above FF must be refused here and not
  // spill into its neighbour.
  return Fill(Id::SensorWrite, {InRange(sensors.preAlarm, kByteMax),
                                InRange(sensors.horizontalByte, kByteMax),
                                InRange(sensors.mask, kWordMax)});
}

std::optional<std::string> Encode(const TTramvekoProtocolRegister& protocol) {
  return Fill(Id::TramvekoProtocolWrite,
              {Flag(protocol.on), InRange(protocol.baseStations, kNibbleMax),
               InRange(protocol.parkLength, kNibbleMax)});
}

std::optional<std::string> Encode(const TRangeRegister& range) {
  return Fill(Id::RangeWrite, {InRange(range.threshold, kWordMax), InRange(range.rssi, kWordMax)});
}

std::optional<std::string> Encode(const TTramvekoDtmfRegister& dtmf) {
  return Fill(Id::TramvekoDtmfWrite, {InRange(dtmf.pulse, kByteMax), InRange(dtmf.pause, kByteMax),
                                      InRange(dtmf.volume, kWordMax)});
}

std::optional<std::string> Encode(const TAudioSettings& audio) {
  const TMaybeField mic = Flag(audio.microphone);
  const TMaybeField gain = InRange(audio.micGain, kNibbleMax);
  const TMaybeField loudspeaker = InRange(audio.loudspeakerVolume, kNibbleMax);
  const TMaybeField beep = InRange(audio.beep, kNibbleMax);
  const TMaybeField signal = InRange(audio.signalVolume, kNibbleMax);
  // Without the level editor a fixed 0 stands in the level's place, and audio.level is neither
  // sent nor checked. Microphone on, gain 5, loudspeaker 7, beep 3 and signal 9 give the words
  // 1507 0309; with the editor on and level 4 they are 1507 0349.
  if (!audio.levelEditorEnabled) {
    return Fill(Id::AudioWriteWithoutLevel, {mic, gain, loudspeaker, beep, signal});
  }
  return Fill(Id::AudioWriteWithLevel,
              {mic, gain, loudspeaker, beep, InRange(audio.level, kNibbleMax), signal});
}

std::optional<std::string> Encode(const TOffHookRegister& offHook) {
  return Fill(Id::OffHookWrite,
              {InRange(offHook.mode, kOffHookModeMax), InRange(offHook.onHook, kByteMax)});
}

std::optional<std::string> Encode(const TBusyHandlingRegister& busyHandling) {
  return Fill(Id::BusyHandlingWrite,
              {Flag(busyHandling.confirmation), InRange(busyHandling.steps, kByteMax)});
}

std::optional<std::string> Encode(const TRingRegister& ring) {
  return Fill(Id::RingWrite, {Flag(ring.groupRing), InRange(ring.type, kNibbleMax)});
}

std::optional<std::string> Encode(const TOptionsRegister& options) {
  return Fill(Id::OptionsWrite, {InRange(options.word, kWordMax)});
}

std::optional<std::string> Encode(const TPhraseRegister& phrase) {
  return Fill(Id::PhraseWrite, {InRange(phrase.phrase, kByteMax)});
}

std::optional<std::string> Encode(const TAccessCode& code, bool factory) {
  // The factory flag changes the command, not the digits: both writes build the same string from
  // the code.
  return Fill(factory ? Id::AccessCodeFactoryWrite : Id::AccessCodeWrite,
              {Text(AccessCodeString(code.digits))});
}

std::optional<std::string> Encode(const TAlarmNumber& alarmNumber) {
  // On or off has no field of its own: it goes into the string together with the number, and the
  // decoder finds it again in the character before the number.
  return Fill(Id::AlarmNumberWrite, {Text(AlarmNumberString(alarmNumber.number, alarmNumber.on))});
}

std::optional<std::string> Encode(const TBusyNumber& busyNumber) {
  return Fill(Id::BusyNumberWrite, {Text(BusyNumberString(busyNumber.index, busyNumber.number))});
}

std::optional<std::string> Encode(const TPcNumber& pcNumber) {
  return Fill(Id::PcNumberWrite, {Text(PcNumberString(pcNumber.number))});
}

std::optional<std::string> Encode(const TSari& sari) {
  // The handset keeps no value for a SARI that is off.
  std::string_view digits = sari.octalDigits;
  // An off SARI with no digits is written as 0, so that the parse below has a number to read.
  // Digits that are given must still be valid octal, even when off.
  if (sari.off && digits.empty()) digits = "0";
  const auto value = ReadUnsigned(digits, 8, kSariMax);
  if (!value) return std::nullopt;
  // The flag is inverted: "1" means off. Shifting by 18 is dividing by 4 and then taking the high
  // 16 bits. Octal 00002000004 is 524292; divided by 4 it is 131073, sent as high word 2 and low
  // word 1. The two lowest bits are lost, so a last digit of 5 is written like a 4.
  return Fill(Id::SariWrite, {TPatternField(std::string(sari.off ? "1" : "0")),
                              TPatternField(static_cast<unsigned long>(*value >> 18)),
                              TPatternField(static_cast<unsigned long>((*value / 4) & kWordMax))});
}

std::optional<std::string> Encode(const TFeaturePack& pack) {
  return Fill(Id::FeaturePackWrite, {InRange(pack.value, kWordMax)});
}

// ---- Decoders. ----

template <>
std::optional<TPinRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TPinRegister{Word1(line), std::string(line.Slice(4, 4))};
}

template <>
std::optional<TShockRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // Only the last character of word 1 decides the flag, and anything but '1' there means off.
  return TShockRegister{line.At(7) == '1', line.HexFrom(9)};
}

template <>
std::optional<TDialPauseRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TDialPauseRegister{line.At(7) == '1', line.HexFrom(9)};
}

template <>
std::optional<TSensorRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  const std::int32_t w1 = Word1(line);
  // Word 1 of 051E gives pre-alarm 5 and horizontal byte 30, which stands for a horizontal time of
  // 10.
  return TSensorRegister{(w1 >> 8) & 0xFF, w1 & 0xFF, line.HexFrom(9)};
}

template <>
std::optional<TTramvekoProtocolRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // In "r 0 0001 0042" the protocol is on, with 4 base stations and PARK length 2. A character
  // that is no hex digit gives a negative number, which the encoder refuses, while the text keeps
  // the character as answered.
  return TTramvekoProtocolRegister{line.At(7) == '1', HexDigitValue(line.At(11)),
                                   HexDigitValue(line.At(12)), std::string(line.Slice(11, 1)),
                                   std::string(line.Slice(12, 1))};
}

template <>
std::optional<TRangeRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TRangeRegister{Word1(line), Word2(line)};
}

template <>
std::optional<TTramvekoDtmfRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TTramvekoDtmfRegister{line.Hex(4, 5), line.Hex(6, 7), HexDigitValue(line.At(12))};
}

template <>
std::optional<TAudioSettings> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  const std::int32_t w1 = Word1(line);
  const std::int32_t w2 = Word2(line);
  TAudioSettings audio;
  // For the words 1507 0349 this gives microphone on, gain 5, loudspeaker 7, beep 3, level 4 and
  // signal 9.
  audio.microphone = (w1 & 0x1000) != 0;
  audio.micGain = (w1 >> 8) & 0xF;
  audio.loudspeakerVolume = w1 & 0xF;
  audio.beep = (w2 >> 8) & 0xF;
  audio.level = (w2 >> 4) & 0xF;
  // Level 0 means the handset has none. Clearing the flag makes a later Encode of these settings
  // choose the pattern without a level.
  audio.levelEditorEnabled = audio.level != 0;
  audio.signalVolume = w2 & 0xF;
  return audio;
}

template <>
std::optional<TOffHookRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // The mode is the whole of word 1, not cut to its last digit, so a value above 3 can be read
  // here but is refused when written.
  return TOffHookRegister{Word1(line), line.Hex(11, 12)};
}

template <>
std::optional<TBusyHandlingRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // The steps start at position 11, the low byte of word 2: "r 0 0001 0003" means confirmation on
  // and 3 steps, that is 25 + 3 * 5 = 40 s.
  return TBusyHandlingRegister{line.At(7) == '1', line.HexFrom(11)};
}

template <>
std::optional<TRingRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TRingRegister{line.At(7) == '1', line.At(12) - '0'};
}

template <>
std::optional<TOptionsRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TOptionsRegister{line.HexFrom(4)};
}

template <>
std::optional<TPhraseRegister> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // The number stays as the handset counts it: 04 here is phrase 5 in the editor, and FF is none.
  return TPhraseRegister{line.Hex(6, 7)};
}

template <>
std::optional<TAccessCode> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  TAccessCode code;
  // F and blank are filler around the digits, so "1234FFFF;" gives "1234". A field of filler alone
  // gives an empty code, which is still a valid result.
  for (const char c : line.Field(4, ";")) {
    if (c != 'F' && c != 'f' && c != ' ') code.digits += c;
  }
  return code;
}

template <>
std::optional<TAlarmNumber> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // A 'C' at position 4 means on. The number after it is read in either case, so it is kept for an
  // alarm number that is off.
  return TAlarmNumber{line.At(4) == 'C', ReadDigitString(line, 5)};
}

template <>
std::optional<TBusyNumber> Decode(const TAnswerLine& line) {
  const char index = line.At(4);
  // The index is checked as a character before '0' is taken off, so a decoded index lies between 0
  // and 3.
  if (!line.Ok() || index < '0' || index > '3') return std::nullopt;
  return TBusyNumber{index - '0', ReadDigitString(line, 5)};
}

template <>
std::optional<TPcNumber> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TPcNumber{ReadDigitString(line, 4)};
}

template <>
std::optional<TSari> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  const std::string field(line.Field(4, ";N"));
  if (field.empty()) return TSari{true, ""};
  const std::uint64_t quotient = static_cast<std::uint32_t>(TAnswerLine(field).HexFrom(0));
  // Undoes the division by 4 in the write and keeps 32 bits: the quotient 20001 hex becomes 80004
  // hex, which is octal 00002000004.
  return TSari{false, OctalOf((quotient * 4) % 0x100000000ULL)};
}

template <>
std::optional<TFeaturePack> Decode(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return TFeaturePack{std::string(line.Slice(4, 4)), line.HexFrom(4)};
}

std::optional<TIdentity> DecodeIdentity(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  // The manufacturer code takes positions 4 to 8, so the serial number follows without a blank.
  // The last member tells a serial number of 0 from one that is absent.
  return TIdentity{line.Hex(4, 8), line.HexFrom(9), HexDigitValue(line.At(9)) >= 0};
}

std::optional<TPark> DecodePark(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  TPark park;
  park.hex = std::string(line.Field(4, "N"));
  // A handset without a PARK gives an empty result and not nothing, so callers can tell it from a
  // failed answer.
  if (park.hex.empty()) return park;
  // The first eight hex digits, the first at most 7, as eleven octal digits.
  std::string first = park.hex.substr(0, 8);
  // A first digit above 7 is replaced by 1, not lowered to 7; letters also compare above '7'. This
  // keeps the value below 2^31.
  if (first[0] > '7') first[0] = '1';
  const std::uint64_t value = static_cast<std::uint32_t>(TAnswerLine(first).Hex(0, 7));
  // "9000000112" is cut to 90000001 and changed to 10000001; times 4 that is 40000004 hex, octal
  // 10000000004. The remainder keeps 31 bits, which fit in eleven octal digits.
  park.octal = OctalOf((value * 4) % 0x80000000ULL);
  return park;
}

std::optional<TBattery> DecodeBattery(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  TBattery battery;
  battery.field = std::string(line.Slice(25, 7));
  // Stops at the first character that is no digit: "1234567" gives 1234 and "98x" gives 98. An
  // empty field, or one that starts with something else, leaves 0 millivolts and is not a failure.
  for (std::size_t i = 0; i < 4 && i < battery.field.size() && battery.field[i] >= '0' &&
                          battery.field[i] <= '9';
       ++i) {
    battery.millivolts = battery.millivolts * 10 + (battery.field[i] - '0');
  }
  return battery;
}

std::optional<long> DecodeTemperature(const TAnswerLine& line, bool firmware4) {
  if (!line.Ok()) return std::nullopt;
  if (firmware4) {
    const long t = line.Hex(4, 6);
    // The reading falls as the temperature rises: 336 gives 55 degrees, 600 gives 22 and 736 gives
    // 5.
    if (t < 336 || t > 736) return std::nullopt;
    return (2960 - t) / 8 - 273;
  }
  if (line.Slice(4, 3) != "08:") return std::nullopt;
  // The byte must pass through the signed 8-bit type, or values from 80 hex up would count as
  // large positive numbers: FA is -6 and gives (-6 + 46) / 2 = 20 degrees.
  const long b = static_cast<std::int8_t>(static_cast<std::uint8_t>(line.Hex(7, 8)));
  return (b + 46) / 2;
}

std::optional<std::string> DecodeFirmware(const TAnswerLine& line) {
  if (!line.Ok()) return std::nullopt;
  return std::string(line.Slice(4));
}

// ---- The writes as the editors give their values. ----

std::optional<std::string> FeaturePackWrite(long value) {
  // Checked before the cast, because where long has 64 bits a larger value could be cut to one
  // that looks valid.
  if (value < 0 || value > static_cast<long>(kWordMax)) return std::nullopt;
  return Encode(TFeaturePack{"", static_cast<std::int32_t>(value)});
}

std::optional<std::string> SariWrite(bool sariOff, std::string_view octalDigits) {
  return Encode(TSari{sariOff, std::string(octalDigits)});
}

std::optional<std::string> AlarmNumberWrite(std::string_view number, bool alarmNumberOn) {
  return Encode(TAlarmNumber{alarmNumberOn, std::string(number)});
}

std::optional<std::string> PcNumberWrite(std::string_view number) {
  return Encode(TPcNumber{std::string(number)});
}

std::optional<std::string> BusyNumberWrite(int index, std::string_view number) {
  return Encode(TBusyNumber{index, std::string(number)});
}

std::optional<std::string> PinWrite(std::string_view pinText) {
  // The PIN is read as hexadecimal so that its digits stay as typed: "1234" becomes 1234 hex, not
  // the decimal number.
  const auto pin = ReadUnsigned(pinText, 16, kWordMax);
  if (!pin) return std::nullopt;
  return Encode(TPinRegister{static_cast<int>(*pin), ""});
}

std::optional<std::string> DialPauseWrite(bool dialPause, int lastReadValue) {
  // The register is written whole, so the value last read goes back along with the new flag. A
  // negative value makes the write fail.
  return Encode(TDialPauseRegister{dialPause, lastReadValue});
}

std::optional<std::string> TramvekoProtocolWrite(bool protocolOn, int baseStationCountPosition,
                                                 int parkLengthPosition) {
  // The positions are written as the numbers themselves. The two texts stay empty because the
  // encoder does not use them.
  return Encode(
      TTramvekoProtocolRegister{protocolOn, baseStationCountPosition, parkLengthPosition, "", ""});
}

std::optional<std::string> RangeWrite(bool rangeOff, std::string_view thresholdText,
                                      std::string_view rssiText) {
  // With the range alarm off the threshold text is not parsed, so whatever it holds cannot stop
  // the write. The RSSI text must be a valid number in both cases.
  const std::optional<unsigned long> threshold = rangeOff ? 0ul : Decimal(thresholdText, kWordMax);
  const std::optional<unsigned long> rssi = Decimal(rssiText, kWordMax);
  if (!threshold || !rssi) return std::nullopt;
  return Encode(TRangeRegister{static_cast<int>(*threshold), static_cast<int>(*rssi)});
}

std::optional<std::string> AudioWrite(const TAudioSettings& audio) { return Encode(audio); }

std::optional<std::string> AccessCodeWrite(std::string_view digits, bool factory) {
  return Encode(TAccessCode{std::string(digits)}, factory);
}

std::optional<std::string> OffHookWrite(int mode, std::string_view onHookTimeText) {
  // The time is limited to one byte here; the mode is passed on as it is and checked against 0 to
  // 3 by the encoder.
  const std::optional<unsigned long> onHook = Decimal(onHookTimeText, kByteMax);
  if (!onHook) return std::nullopt;
  return Encode(TOffHookRegister{mode, static_cast<int>(*onHook)});
}

std::optional<std::string> RingWrite(bool groupRing, int ringTypeIndex) {
  return Encode(TRingRegister{groupRing, ringTypeIndex});
}

std::string OptionsWrite(std::uint16_t optionsWord) {
  // A 16-bit word cannot exceed the field, so the range check cannot fail here. The empty string
  // is returned only if the pattern is not found or cannot be filled.
  return Encode(TOptionsRegister{optionsWord}).value_or(std::string());
}

std::optional<std::string> PhraseWrite(std::string_view phraseText) {
  // The editor counts phrases from 1 and means "none" by 0 or nothing; the field
  // counts from 0 and means "none" by ff.
  unsigned long phrase = kPhraseNone;
  // "5" is written as 4, while "0" or an empty text keeps FF. Text that is not a number gives no
  // command at all, so a typing error does not switch the announcement off.
  if (!phraseText.empty()) {
    const auto number = ReadUnsigned(phraseText, 10, kByteMax + 1);
    if (!number) return std::nullopt;
    if (*number != 0) phrase = static_cast<unsigned long>(*number - 1);
  }
  return Encode(TPhraseRegister{static_cast<int>(phrase)});
}

}  // namespace command_set
