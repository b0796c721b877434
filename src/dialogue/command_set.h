// The command set of the handset: every command the tool sends, the number of the
// answer handler that reads its answer, and how values are written into its fields.
// Every sender of the dialogue (connection, read and write buttons, read-all,
// write-all, resets, manual command) takes its commands from here, never from a text
// of its own.
//
// A command is an ASCII line ending CR LF, given in brace notation: the text in single
// quotes, then the bytes 0dh 0ah, e.g. {'c 67 33'0dh 0ah}. Numbers inside a command
// are hexadecimal without prefix. Command 67 reads a register; command 66 writes one,
// followed by two words.
//
// The functions take plain values (numbers, flags, texts as typed) and return the
// finished command text, ready for the value type "vector". A builder refuses a value
// that does not fit its field (negative, too large, not a number of the expected
// base, too long) by returning nothing: a command is sent whole and exact, or not at
// all. Nothing here throws.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "dialogue/command_fields.h"
#include "dialogue/registers.h"
#include "dialogue/run_state.h"

namespace command_set {

/// Every command of the set. Those marked "with fields" are built by the function
/// of the same name below; the others are sent as their table text.
enum class TCommandId {
  WakeUpFirstSpace,        ///< wake-up piece 1: a space
  WakeUpSpaceC,            ///< wake-up piece 2: " C"
  WakeUpSecondSpace,       ///< wake-up piece 3: a space
  WakeUpThree,             ///< wake-up piece 4: "3"
  WakeUpCr,                ///< wake-up piece 5: CR
  WakeUpLf,                ///< wake-up piece 6: LF
  IdentificationRetry,     ///< "C 4", repeats the identification
  IdentificationRequest,   ///< "c 3", sent during the identification
  CradleReset,             ///< "c 9", starts NORMAL mode and resets the cradle
  ConnectionEnd,           ///< "c 4", ends the connection
  IdentityRead,            ///< serial number and identity
  FirmwareRead,            ///< firmware text
  BatteryRead,             ///< battery state
  TemperatureReadFirmware4,  ///< temperature, firmware whose second character is "4"
  TemperatureReadOther,    ///< temperature, any other firmware
  FeaturePackRead,         ///< feature pack
  FeaturePackWrite,        ///< feature pack, with fields
  ParkRead,                ///< PARK
  SariRead,                ///< SARI
  SariWrite,               ///< SARI, with fields
  AlarmNumberRead,         ///< alarm number
  AlarmNumberWrite,        ///< alarm number, with fields
  PcNumberRead,            ///< PC number
  PcNumberWrite,           ///< PC number, with fields
  BusyNumberRead,          ///< one busy number, with fields (its index)
  BusyNumberWrite,         ///< one busy number, with fields
  PinRead,                 ///< PIN register
  PinWrite,                ///< PIN register, with fields
  ShockRead,               ///< shock register
  ShockWrite,              ///< shock register, with fields
  DialPauseRead,           ///< dial-pause register
  DialPauseWrite,          ///< dial-pause register, with fields
  SensorRead,              ///< sensor register
  SensorWrite,             ///< sensor register, with fields
  TramvekoProtocolRead,    ///< Tramveko protocol register
  TramvekoProtocolWrite,   ///< Tramveko protocol register, with fields
  RangeRead,               ///< range register
  RangeWrite,              ///< range register, with fields
  TramvekoDtmfRead,        ///< Tramveko DTMF register
  TramvekoDtmfWrite,       ///< Tramveko DTMF register, with fields
  AudioRead,               ///< audio register
  AudioWriteWithLevel,     ///< audio register with the level, with fields
  AudioWriteWithoutLevel,  ///< audio register without the level, with fields
  AccessCodeRead,          ///< access code
  AccessCodeFactoryRead,   ///< factory access code
  AccessCodeWrite,         ///< access code, with fields
  AccessCodeFactoryWrite,  ///< factory access code, with fields
  OffHookRead,             ///< off-hook register
  OffHookWrite,            ///< off-hook register, with fields
  BusyHandlingRead,        ///< busy-handling register
  BusyHandlingWrite,       ///< busy-handling register, with fields
  RingRead,                ///< ring register
  RingWrite,               ///< ring register, with fields
  OptionsRead,             ///< options register
  OptionsWrite,            ///< options register, with fields
  PhraseRead,              ///< phrase register
  PhraseWrite,             ///< phrase register, with fields
  HandsetReset,            ///< restarts the handset
  FactoryReset,            ///< factory reset
  FactoryResetParameters,  ///< factory reset of the parameters
  FactoryResetComplete,    ///< complete factory reset
  TestLoopStep1,           ///< test loop, step 1
  TestLoopStep2,           ///< test loop, step 2
  TestLoopStep3,           ///< test loop, step 3
  ManualCommand,           ///< the technician's own command, with fields
};

/// The number of commands; `TCommandId::ManualCommand` is the last id.
inline constexpr std::size_t kCommandCount = static_cast<std::size_t>(TCommandId::ManualCommand) + 1;

/// One row of the command table.
struct TCommandRow {
  /// The command.
  TCommandId id;
  /// The command text in brace notation; for a command with fields its pattern, whose
  /// fields are written %c (one character), %s (a text), %i (decimal), %x and %X
  /// (hexadecimal, lower and upper case), each number with an optional width, padded
  /// with spaces, or with zeros when the width starts with 0.
  std::string_view text;
  /// The answer handler that decodes its answer.
  TAnswerHandler handler;
  /// The command's arguments and its answer are a secret (the access code, the PIN):
  /// the trace, the log file and the answer window show them masked. Every command
  /// with the same command number and register is as secret, however it is spelt.
  bool secret = false;
};

/// The six wake-up pieces, sent one per tick, in this order: "  C 3" CR LF.
inline constexpr std::array<TCommandId, 6> kWakeUpSequence = {
    TCommandId::WakeUpFirstSpace, TCommandId::WakeUpSpaceC, TCommandId::WakeUpSecondSpace,
    TCommandId::WakeUpThree,      TCommandId::WakeUpCr,     TCommandId::WakeUpLf,
};

/// The whole table, one row per command, in the order of `TCommandId`.
std::span<const TCommandRow> AllCommands();

/// The row of `id`; nullptr for a number outside `TCommandId`.
const TCommandRow* FindCommand(TCommandId id);

/// True when the command of `row` has fields, i.e. must be built by its function.
bool HasFields(const TCommandRow& row);

/// The text of a command without fields; empty for a command with fields or an
/// unknown id, so a pattern is never sent by mistake.
std::string_view FixedCommandText(TCommandId id);

/// The answer handler of `id`; `TAnswerHandler::None` for an unknown id.
TAnswerHandler CommandHandler(TCommandId id);

/// Where a command line goes: its command number and its first argument (the
/// register of the register commands), both as hex numbers.
struct TCommandAddress {
  unsigned long command = 0;
  std::optional<unsigned long> argument;
  bool operator==(const TCommandAddress&) const = default;
};

/// The bytes the handset receives for a command in brace notation; "" for a text the
/// notation refuses.
std::string CommandBytes(std::string_view braceText);

/// The address of a command line as the handset receives it: "c" (or "C"), the
/// command number and the first argument, separated by spaces, numbers in hex with
/// any leading zeros ("c 066 034 ..." is "c 66 34 ..."). Nothing for a line that is
/// no command or whose command number is no hex number.
std::optional<TCommandAddress> AddressOf(std::string_view bytes);

/// The command number of a parameter register's write: "c 66 <reg> <word 1> <word 2>".
inline constexpr unsigned long kRegisterWriteCommand = 0x66;

/// Whether a command (brace notation) writes a parameter register ("c 66 <reg> ..."),
/// however it is spelt.
bool IsRegisterWrite(std::string_view braceText);

/// Whether a command (brace notation) carries a secret: it has the address of a
/// command the table marks secret, whoever sends it and however it is spelt.
bool CarriesSecret(std::string_view braceText);

/// The command as the trace and the answer window show it: for a command that carries
/// a secret, every hex digit after its register masked with "*"; any other command
/// unchanged.
std::string MaskedCommand(std::string_view braceText);

/// An answer to a command that carries a secret, as it is shown: every hex digit
/// after "r 0 " masked with "*". A line without "r 0 " comes back unchanged.
std::string MaskedAnswer(std::string_view line);

/// The temperature read that suits `firmware`, the firmware text the handset reported:
/// `TemperatureReadFirmware4` when its second character is "4", else `TemperatureReadOther`.
TCommandId TemperatureReadFor(std::string_view firmware);

/// `AccessCodeFactoryRead` when the factory access code is chosen, else `AccessCodeRead`.
TCommandId AccessCodeReadFor(bool factory);

/// {'c 253 %04X'0dh 0ah}: the feature-pack value, 0 to 0xFFFF.
std::optional<std::string> FeaturePackWrite(long value);

/// {'c 127 %c %04x %04x'0dh 0ah}: "1" when SARI is switched off, else "0"; then of the
/// SARI value v, given as its octal digits, v >> 18 and the low 16 bits of v / 4.
/// A switched-off SARI without digits (a handset that has none) is written with v = 0.
/// Nothing for an empty text of a SARI that is on, a character that is not octal, or
/// v >> 18 above 0xFFFF.
std::optional<std::string> SariWrite(bool sariOff, std::string_view octalDigits);

/// {'c 69 %s'0dh 0ah} with `AlarmNumberString`.
std::optional<std::string> AlarmNumberWrite(std::string_view number, bool alarmNumberOn);

/// {'c 6e %s'0dh 0ah} with `PcNumberString`.
std::optional<std::string> PcNumberWrite(std::string_view number);

/// {'c 7a %c'0dh 0ah}: reads busy number `index`, 0 to 3.
std::optional<std::string> BusyNumberRead(int index);

/// {'c 79 %s'0dh 0ah} with `BusyNumberString`.
std::optional<std::string> BusyNumberWrite(int index, std::string_view number);

/// {'c 66 0 %04x ffff'0dh 0ah}: the PIN text read as a hexadecimal number, at most
/// 0xFFFF. Nothing for an empty text or one that is not hexadecimal.
std::optional<std::string> PinWrite(std::string_view pinText);

/// {'c 66 27 %x %x'0dh 0ah}: 1 when shock sensor 1 is on, else 0; the shock-time
/// position halved (0 to 0x1FFFF).
std::optional<std::string> ShockWrite(bool shockSensor1, int shockTimePosition);

/// {'c 66 28 %04x %04x'0dh 0ah}: 1 when the dial pause is on, else 0; the dial-pause
/// value of the last read (0 to 0xFFFF), written back unchanged.
std::optional<std::string> DialPauseWrite(bool dialPause, int lastReadValue);

/// {'c 66 29 %2x%02x %x'0dh 0ah}: the pre-alarm position (0 to 0xFF); the
/// horizontal-time position times 3 (0 to 0xFF); the sensor mask (0 to 0xFFFF). The
/// pre-alarm is padded with a space, the horizontal byte with a zero: the two make one
/// word, and a horizontal byte below 10 (hex), which only a value the handset held can
/// give, would otherwise split it in two.
std::optional<std::string> SensorWrite(int preAlarmPosition, int horizontalTimePosition,
                                       int sensorMask);

/// {'c 66 2a %i %x%x'0dh 0ah}: 1 when the protocol is on, else 0; the base-station
/// count position and the PARK-length position, one hexadecimal digit each (0 to 0xF).
std::optional<std::string> TramvekoProtocolWrite(bool protocolOn, int baseStationCountPosition,
                                                 int parkLengthPosition);

/// {'c 66 2b %04x %04x'0dh 0ah}: the range threshold text read as decimal, or 0 when
/// the range alarm is off (the text is then not read); the RSSI threshold text read as
/// decimal. Each at most 0xFFFF; leading blanks (as the range answer shows the
/// numbers) are skipped; nothing for an empty or non-decimal text that is read.
std::optional<std::string> RangeWrite(bool rangeOff, std::string_view thresholdText,
                                      std::string_view rssiText);

/// {'c 66 2c %02x%02x %x'0dh 0ah}: the DTMF on position and off position, each divided
/// by 10 (0 to 0xFF); the DTMF volume position (0 to 0xFFFF).
std::optional<std::string> TramvekoDtmfWrite(int onPosition, int offPosition, int volumePosition);

/// With the level editor on {'c 66 33 %1x%1x0%1x 0%1x%1x%1x'0dh 0ah}, else
/// {'c 66 33 %1x%1x0%1x 0%1x0%1x'0dh 0ah}: the microphone flag (1 or 0), then the
/// microphone gain, loudspeaker volume, beep, level (if written) and signal volume
/// positions, one hexadecimal digit each (0 to 0xF).
std::optional<std::string> AudioWrite(const TAudioSettings& audio);

/// {'c 66 34 %s'0dh 0ah}, or {'c 101 34 %s'0dh 0ah} for the factory access code, with
/// `AccessCodeString`.
std::optional<std::string> AccessCodeWrite(std::string_view digits, bool factory);

/// {'c 66 35 000%1x 00%02x'0dh 0ah}: the off-hook mode (0 to 3); the on-hook time text
/// read as decimal (0 to 0xFF, leading blanks skipped).
std::optional<std::string> OffHookWrite(int mode, std::string_view onHookTimeText);

/// {'c 66 38 000%1x %02x'0dh 0ah}: 1 when confirmation is on, else 0;
/// (busy-timer position - 25) / 5, which must come to 0 to 0xFF (position 25 to 1304).
std::optional<std::string> BusyHandlingWrite(bool confirmation, int busyTimerPosition);

/// {'c 66 39 000%01x 000%01x'0dh 0ah}: 1 when group ring is on, else 0; the ring type
/// (its item index, 0 to 0xF).
std::optional<std::string> RingWrite(bool groupRing, int ringTypeIndex);

/// {'c 66 3a %04x 0'0dh 0ah} with the options word (editors/option_word.h). Never
/// empty: every 16-bit word fits.
std::string OptionsWrite(std::uint16_t optionsWord);

/// {'c 66 43 00%02x 0000'0dh 0ah}: the phrase text read as decimal, minus 1; ff when
/// the text is empty or 0. Nothing for a non-decimal text or a number above 256.
std::optional<std::string> PhraseWrite(std::string_view phraseText);

/// {'%s'0dh 0ah}: the manual command exactly as typed, quotes and backslashes escaped
/// so that the handset receives every typed character (non-ASCII bytes included) and
/// then CR LF. A command holding a control character (a byte below 0x20, or 0x7F) is
/// refused, not cleaned: a CR, LF or zero byte inside would end or split the line, and
/// a silently changed command is worse than none.
std::optional<std::string> ManualCommand(std::string_view typed);

}  // namespace command_set
