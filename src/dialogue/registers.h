// The handset's registers and data answers, each as one small type holding the fields
// as the handset keeps them, with its encoder (the write command) beside its decoder
// (the answer). The answer handlers and the write buttons both go through these, so a
// register's layout is written down once. What the editors make of a field (a gain
// shown doubled, a time in seconds) stays with the handlers and the editors.
//
// A register read with "c 67 <reg>" or written with "c 66 <reg> <word 1> <word 2>" is
// answered "r 0 WWWW WWWW": word 1 at positions 4 to 7, word 2 at positions 9 to 12.
// An encoder returns nothing for a field out of its range; a decoder returns nothing
// for an answer that is not "r 0" and never reads past the line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "dialogue/answer_line.h"

namespace command_set {

/// The PIN register (0): word 1 the four PIN digits, word 2 FFFF.
struct TPinRegister {
  int pin = 0;       ///< 0 to FFFF
  std::string text;  ///< decoded only: word 1 as answered, which the editor shows
  bool operator==(const TPinRegister&) const = default;
};

/// The shock register (27): word 1 ends in 1 when shock sensor 1 is on; word 2 the
/// shock time in units of two seconds.
struct TShockRegister {
  bool sensor1 = false;
  int time = 0;  ///< 0 to 1FFFF
  bool operator==(const TShockRegister&) const = default;
};

/// The dial-pause register (28): 1 when the dial pause is on; its value.
struct TDialPauseRegister {
  bool on = false;
  int value = 0;  ///< 0 to FFFF
  bool operator==(const TDialPauseRegister&) const = default;
};

/// The sensor register (29): word 1 high byte the pre-alarm time, low byte the
/// horizontal time times 3; word 2 the sensor mask (8 = shock sensor 1, else bit 0
/// shock sensor 2, bit 1 horizontal, bit 2 accelerometer).
struct TSensorRegister {
  int preAlarm = 0;        ///< 0 to FF
  int horizontalByte = 0;  ///< 0 to FF: the horizontal time times 3
  int mask = 0;            ///< 0 to FFFF
  bool operator==(const TSensorRegister&) const = default;
};

/// The Tramveko protocol register (2a): 1 when the protocol is on; the number of base
/// stations and the PARK length, one hex digit each, at the end of word 2.
struct TTramvekoProtocolRegister {
  bool on = false;
  int baseStations = 0;  ///< 0 to F
  int parkLength = 0;    ///< 0 to F
  /// Decoded only: the two digits as answered, which the editors show.
  std::string baseStationsText;
  std::string parkLengthText;
  bool operator==(const TTramvekoProtocolRegister&) const = default;
};

/// The range register (2b): the range-alarm threshold (0 = off); the RSSI threshold.
struct TRangeRegister {
  int threshold = 0;  ///< 0 to FFFF
  int rssi = 0;       ///< 0 to FFFF
  bool operator==(const TRangeRegister&) const = default;
};

/// The Tramveko DTMF register (2c): word 1 the DTMF pulse and pause in tens of
/// milliseconds (high and low byte); the DTMF volume, the last digit of word 2.
struct TTramvekoDtmfRegister {
  int pulse = 0;   ///< 0 to FF
  int pause = 0;   ///< 0 to FF
  int volume = 0;  ///< 0 to F as written; -1 when the answer has no digit there
  bool operator==(const TTramvekoDtmfRegister&) const = default;
};

/// The audio register (33): word 1 bit 12 the microphone flag, bits 8-11 the
/// microphone gain, bits 0-3 the loudspeaker volume; word 2 bits 8-11 the beep,
/// bits 4-7 the level (0 = the handset has none), bits 0-3 the signal volume.
struct TAudioSettings {
  bool levelEditorEnabled = false;  ///< the level is written (and was read non-zero)
  bool microphone = false;          ///< the microphone flag
  int micGain = 0;                  ///< microphone gain, 0 to F
  int loudspeakerVolume = 0;        ///< loudspeaker volume, 0 to F
  int beep = 0;                     ///< beep, 0 to F
  int level = 0;                    ///< level, 0 to F, written only with the level editor on
  int signalVolume = 0;             ///< signal volume, 0 to F
  bool operator==(const TAudioSettings&) const = default;
};

/// The off-hook register (35): the off-hook mode, the last digit of word 1; the
/// on-hook time, the low byte of word 2.
struct TOffHookRegister {
  int mode = 0;    ///< 0 to 3 as written; word 1 as read (hex up to its first non-digit)
  int onHook = 0;  ///< 0 to FF
  bool operator==(const TOffHookRegister&) const = default;
};

/// The busy-handling register (38): 1 when confirmation is on; the busy timer in
/// steps of 5 s above 25 s.
struct TBusyHandlingRegister {
  bool confirmation = false;
  int steps = 0;  ///< 0 to FF
  bool operator==(const TBusyHandlingRegister&) const = default;
};

/// The ring register (39): 1 when group ring is on; the ring type index, the last
/// digit of word 2.
struct TRingRegister {
  bool groupRing = false;
  int type = 0;  ///< 0 to F as written; the digit read minus '0'
  bool operator==(const TRingRegister&) const = default;
};

/// The options register (3a): the options word (editors/option_word.h); word 2 is 0.
struct TOptionsRegister {
  int word = 0;  ///< 0 to FFFF
  bool operator==(const TOptionsRegister&) const = default;
};

/// The phrase register (43): the phrase number minus 1 in the low byte of word 1, FF
/// for none.
struct TPhraseRegister {
  int phrase = 0xFF;  ///< 0 to FF
  bool operator==(const TPhraseRegister&) const = default;
};

/// The access code (register 34, written as a digit string): its decimal digits.
struct TAccessCode {
  std::string digits;  ///< 0 to 8 decimal digits
  bool operator==(const TAccessCode&) const = default;
};

/// The alarm number: on or off, and its number ("*" and "#" as typed).
struct TAlarmNumber {
  bool on = false;
  std::string number;
  bool operator==(const TAlarmNumber&) const = default;
};

/// One of the four busy numbers.
struct TBusyNumber {
  int index = 0;  ///< 0 to 3
  std::string number;
  bool operator==(const TBusyNumber&) const = default;
};

/// The PC number.
struct TPcNumber {
  std::string number;
  bool operator==(const TPcNumber&) const = default;
};

/// The SARI: off, or its value as eleven octal digits. The write sends the value
/// divided by 4 as two words (high and low 16 bits); the answer gives the same 32-bit
/// quotient in hex, ending at ";".
struct TSari {
  bool off = false;
  std::string octalDigits;  ///< "" for a handset without SARI
  bool operator==(const TSari&) const = default;
};

/// The feature pack: four hex digits.
struct TFeaturePack {
  std::string text;   ///< the four characters as answered
  std::int32_t value = 0;
  bool operator==(const TFeaturePack&) const = default;
};

// ---- Encoders: the write command of each register, or nothing for a field out of range.

std::optional<std::string> Encode(const TPinRegister& pin);
std::optional<std::string> Encode(const TShockRegister& shock);
std::optional<std::string> Encode(const TDialPauseRegister& dialPause);
std::optional<std::string> Encode(const TSensorRegister& sensors);
std::optional<std::string> Encode(const TTramvekoProtocolRegister& protocol);
std::optional<std::string> Encode(const TRangeRegister& range);
std::optional<std::string> Encode(const TTramvekoDtmfRegister& dtmf);
/// With the level editor on {'c 66 33 %1x%1x0%1x 0%1x%1x%1x'0dh 0ah}, else
/// {'c 66 33 %1x%1x0%1x 0%1x0%1x'0dh 0ah}.
std::optional<std::string> Encode(const TAudioSettings& audio);
std::optional<std::string> Encode(const TOffHookRegister& offHook);
std::optional<std::string> Encode(const TBusyHandlingRegister& busyHandling);
std::optional<std::string> Encode(const TRingRegister& ring);
std::optional<std::string> Encode(const TOptionsRegister& options);
std::optional<std::string> Encode(const TPhraseRegister& phrase);
/// The access-code write; the factory access code with {'c 101 34 %s'0dh 0ah}.
std::optional<std::string> Encode(const TAccessCode& code, bool factory);
std::optional<std::string> Encode(const TAlarmNumber& alarmNumber);
std::optional<std::string> Encode(const TBusyNumber& busyNumber);
std::optional<std::string> Encode(const TPcNumber& pcNumber);
std::optional<std::string> Encode(const TSari& sari);
/// The feature-pack write of `value` (0 to FFFF); the text is not written.
std::optional<std::string> Encode(const TFeaturePack& pack);

// ---- Decoders: the fields of an "r 0" answer; nothing for any other answer.

template <class TRegister>
std::optional<TRegister> Decode(const TAnswerLine& line);

template <> std::optional<TPinRegister> Decode(const TAnswerLine& line);
template <> std::optional<TShockRegister> Decode(const TAnswerLine& line);
template <> std::optional<TDialPauseRegister> Decode(const TAnswerLine& line);
template <> std::optional<TSensorRegister> Decode(const TAnswerLine& line);
template <> std::optional<TTramvekoProtocolRegister> Decode(const TAnswerLine& line);
template <> std::optional<TRangeRegister> Decode(const TAnswerLine& line);
template <> std::optional<TTramvekoDtmfRegister> Decode(const TAnswerLine& line);
template <> std::optional<TAudioSettings> Decode(const TAnswerLine& line);
template <> std::optional<TOffHookRegister> Decode(const TAnswerLine& line);
template <> std::optional<TBusyHandlingRegister> Decode(const TAnswerLine& line);
template <> std::optional<TRingRegister> Decode(const TAnswerLine& line);
template <> std::optional<TOptionsRegister> Decode(const TAnswerLine& line);
template <> std::optional<TPhraseRegister> Decode(const TAnswerLine& line);
template <> std::optional<TAccessCode> Decode(const TAnswerLine& line);
template <> std::optional<TAlarmNumber> Decode(const TAnswerLine& line);
/// Nothing also for an index that is not 0 to 3.
template <> std::optional<TBusyNumber> Decode(const TAnswerLine& line);
template <> std::optional<TPcNumber> Decode(const TAnswerLine& line);
/// A SARI answer without digits gives a SARI that is off.
template <> std::optional<TSari> Decode(const TAnswerLine& line);
template <> std::optional<TFeaturePack> Decode(const TAnswerLine& line);

// ---- The data answers that are only read.

/// The identity answer: manufacturer code (5 hex characters from position 4) and
/// serial number (hex from position 9).
struct TIdentity {
  std::int32_t manufacturer = 0;
  std::int32_t serial = 0;
  bool hasSerial = false;  ///< position 9 holds a hex digit
};
std::optional<TIdentity> DecodeIdentity(const TAnswerLine& line);

/// The PARK: the hex text from position 4 up to "N"; "" when the handset has none.
/// Its first eight digits (the first at most 7) as eleven octal digits in `octal`.
struct TPark {
  std::string hex;
  std::string octal;
};
std::optional<TPark> DecodePark(const TAnswerLine& line);

/// The battery answer: the field at positions 25 to 31 and its millivolts (the
/// leading decimal digits of the field, at most four).
struct TBattery {
  std::string field;
  long millivolts = 0;
};
std::optional<TBattery> DecodeBattery(const TAnswerLine& line);

/// The temperature in degrees Celsius: for a firmware whose second character is "4"
/// three hex digits at position 4 (nothing outside 336 to 736); otherwise "08:" at
/// position 4 and a signed byte at 7 to 8 (nothing without "08:").
std::optional<long> DecodeTemperature(const TAnswerLine& line, bool firmware4);

/// The firmware text, from position 4.
std::optional<std::string> DecodeFirmware(const TAnswerLine& line);

}  // namespace command_set
