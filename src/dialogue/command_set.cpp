#include "dialogue/command_set.h"

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include "dialogue/command_pattern.h"
#include "values/vartype.h"

namespace command_set {

namespace {

using Id = TCommandId;
using H = TAnswerHandler;

// A command whose arguments or answer are a secret.
constexpr bool kSecret = true;

// The command table. A command with fields keeps its pattern here, and its builder
// fills exactly this pattern, so each command text exists once.
constexpr TCommandRow kCommands[] = {
    // Wake-up: "  C 3" CR LF, one piece per tick.
    {Id::WakeUpFirstSpace, "{20h}", H::None},
    {Id::WakeUpSpaceC, "{' C'}", H::None},
    {Id::WakeUpSecondSpace, "{' '}", H::None},
    {Id::WakeUpThree, "{'3'}", H::None},
    {Id::WakeUpCr, "{0dh}", H::None},
    {Id::WakeUpLf, "{0ah}", H::None},
    // Connection.
    {Id::IdentificationRetry, "{'C 4'0dh 0ah}", H::None},
    {Id::IdentificationRequest, "{'c 3'0dh 0ah}", H::None},
    {Id::CradleReset, "{'c 9'0dh 0ah}", H::None},
    {Id::ConnectionEnd, "{'c 4'0dh 0ah}", H::ConnectionEnd},
    // Handset data.
    {Id::IdentityRead, "{'c 34'0dh 0ah}", H::SerialNumber},
    {Id::FirmwareRead, "{'c 1b'0dh 0ah}", H::Firmware},
    {Id::BatteryRead, "{'c 123 1'0dh 0ah}", H::Battery},
    {Id::TemperatureReadFirmware4, "{'c 123 17'0dh 0ah}", H::Temperature},
    {Id::TemperatureReadOther, "{'c 6c 8'0dh 0ah}", H::Temperature},
    {Id::FeaturePackRead, "{'c 254'0dh 0ah}", H::FeaturePack},
    {Id::FeaturePackWrite, "{'c 253 %04X'0dh 0ah}", H::FeaturePack},
    // Subscription and numbers.
    {Id::ParkRead, "{'c 32'0dh 0ah}", H::Park},
    {Id::SariRead, "{'c 128'0dh 0ah}", H::Sari},
    {Id::SariWrite, "{'c 127 %c %04x %04x'0dh 0ah}", H::Sari},
    {Id::AlarmNumberRead, "{'c 6a'0dh 0ah}", H::AlarmNumber},
    {Id::AlarmNumberWrite, "{'c 69 %s'0dh 0ah}", H::AlarmNumber},
    {Id::PcNumberRead, "{'c 6f'0dh 0ah}", H::PcNumber},
    {Id::PcNumberWrite, "{'c 6e %s'0dh 0ah}", H::PcNumber},
    {Id::BusyNumberRead, "{'c 7a %c'0dh 0ah}", H::BusyNumber},
    {Id::BusyNumberWrite, "{'c 79 %s'0dh 0ah}", H::BusyNumber},
    // Registers: 67 reads, 66 writes two words.
    {Id::PinRead, "{'c 67 0'0dh 0ah}", H::Pin, kSecret},
    {Id::PinWrite, "{'c 66 0 %04x ffff'0dh 0ah}", H::Pin, kSecret},
    {Id::ShockRead, "{'c 67 27'0dh 0ah}", H::Shocks},
    {Id::ShockWrite, "{'c 66 27 %x %x'0dh 0ah}", H::Shocks},
    {Id::DialPauseRead, "{'c 67 28'0dh 0ah}", H::DialPause},
    {Id::DialPauseWrite, "{'c 66 28 %04x %04x'0dh 0ah}", H::DialPause},
    {Id::SensorRead, "{'c 67 29'0dh 0ah}", H::Sensors},
    {Id::SensorWrite, "{'c 66 29 %2x%02x %x'0dh 0ah}", H::Sensors},
    {Id::TramvekoProtocolRead, "{'c 67 2a'0dh 0ah}", H::Tramveko},
    {Id::TramvekoProtocolWrite, "{'c 66 2a %i %x%x'0dh 0ah}", H::Tramveko},
    {Id::RangeRead, "{'c 67 2b'0dh 0ah}", H::Range},
    {Id::RangeWrite, "{'c 66 2b %04x %04x'0dh 0ah}", H::Range},
    {Id::TramvekoDtmfRead, "{'c 67 2c'0dh 0ah}", H::TramvekoDtmf},
    {Id::TramvekoDtmfWrite, "{'c 66 2c %02x%02x %x'0dh 0ah}", H::TramvekoDtmf},
    {Id::AudioRead, "{'c 67 33'0dh 0ah}", H::Audio},
    {Id::AudioWriteWithLevel, "{'c 66 33 %1x%1x0%1x 0%1x%1x%1x'0dh 0ah}", H::Audio},
    {Id::AudioWriteWithoutLevel, "{'c 66 33 %1x%1x0%1x 0%1x0%1x'0dh 0ah}", H::Audio},
    {Id::AccessCodeRead, "{'c 67 34'0dh 0ah}", H::AccessCode, kSecret},
    {Id::AccessCodeFactoryRead, "{'c 102 34'0dh 0ah}", H::AccessCode, kSecret},
    {Id::AccessCodeWrite, "{'c 66 34 %s'0dh 0ah}", H::AccessCode, kSecret},
    {Id::AccessCodeFactoryWrite, "{'c 101 34 %s'0dh 0ah}", H::AccessCode, kSecret},
    {Id::OffHookRead, "{'c 67 35'0dh 0ah}", H::OffHook},
    {Id::OffHookWrite, "{'c 66 35 000%1x 00%02x'0dh 0ah}", H::OffHook},
    {Id::BusyHandlingRead, "{'c 67 38'0dh 0ah}", H::BusyHandling},
    {Id::BusyHandlingWrite, "{'c 66 38 000%1x %02x'0dh 0ah}", H::BusyHandling},
    {Id::RingRead, "{'c 67 39'0dh 0ah}", H::Ring},
    {Id::RingWrite, "{'c 66 39 000%01x 000%01x'0dh 0ah}", H::Ring},
    {Id::OptionsRead, "{'c 67 3a'0dh 0ah}", H::Options},
    {Id::OptionsWrite, "{'c 66 3a %04x 0'0dh 0ah}", H::Options},
    {Id::PhraseRead, "{'c 67 43'0dh 0ah}", H::Phrase},
    {Id::PhraseWrite, "{'c 66 43 00%02x 0000'0dh 0ah}", H::Phrase},
    // Resets and the test loop.
    {Id::HandsetReset, "{'c 126 1 0 0'0dh 0ah}", H::HandsetReset},
    {Id::FactoryReset, "{'c 126 d 0 0'0dh 0ah}", H::FactoryReset},
    {Id::FactoryResetParameters, "{'c 126 d 1 0'0dh 0ah}", H::FactoryReset},
    {Id::FactoryResetComplete, "{'c 126 d 2 0'0dh 0ah}", H::FactoryReset},
    {Id::TestLoopStep1, "{'c 126 2 1 1'0dh 0ah}", H::TestLoopStep1},
    {Id::TestLoopStep2, "{'c 126 2 0 0'0dh 0ah}", H::TestLoopStep2},
    {Id::TestLoopStep3, "{'c 126 4 1 0'0dh 0ah}", H::TestLoopActive},
    // Manual command.
    {Id::ManualCommand, "{'%s'0dh 0ah}", H::ManualCommand},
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

// The pattern of `id` with its fields filled from `fields`.
std::optional<std::string> Fill(Id id, const std::vector<TMaybeField>& fields) {
  const TCommandRow* row = FindCommand(id);
  if (row == nullptr) return std::nullopt;
  return FillPattern(row->text, fields);
}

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

TAnswerHandler CommandHandler(TCommandId id) {
  const TCommandRow* row = FindCommand(id);
  return row != nullptr ? row->handler : TAnswerHandler::None;
}

TCommandId TemperatureReadFor(std::string_view firmware) {
  const bool firmware4 = firmware.size() >= 2 && firmware[1] == '4';
  return firmware4 ? Id::TemperatureReadFirmware4 : Id::TemperatureReadOther;
}

TCommandId AccessCodeReadFor(bool factory) {
  return factory ? Id::AccessCodeFactoryRead : Id::AccessCodeRead;
}

std::optional<std::string> BusyNumberRead(int index) {
  if (index < 0 || index >= kBusyNumberCount) return std::nullopt;
  return Fill(Id::BusyNumberRead, {TPatternField(std::string(1, static_cast<char>('0' + index)))});
}

std::optional<std::string> ManualCommand(std::string_view typed) {
  for (const char c : typed) {
    if (IsControlByte(c)) return std::nullopt;
  }
  return Fill(Id::ManualCommand, {TPatternField(EscapeQuoted(typed))});
}

}  // namespace command_set

// ---- Secrets. ----

namespace command_set {

namespace {

// The number a word of a command stands for, read as hex; nothing for a word that is
// empty, too long or not hex.
std::optional<unsigned long> HexWord(std::string_view word) {
  if (word.empty() || word.size() > 8) return std::nullopt;
  const auto value = ReadUnsigned(word, 16, 0xFFFFFFFFul);
  if (!value) return std::nullopt;
  return static_cast<unsigned long>(*value);
}

// The words of a command line: separated by spaces, up to the line end.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size() && line[at] != '\r' && line[at] != '\n') {
    if (line[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = line.find_first_of(" \r\n", at);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    words.push_back(line.substr(at, stop - at));
    at = stop;
  }
  return words;
}

// The addresses of the commands the table marks secret.
const std::vector<TCommandAddress>& SecretAddresses() {
  static const std::vector<TCommandAddress> addresses = [] {
    std::vector<TCommandAddress> list;
    for (const TCommandRow& row : kCommands) {
      if (!row.secret) continue;
      if (const auto address = AddressOf(CommandBytes(row.text))) list.push_back(*address);
    }
    return list;
  }();
  return addresses;
}

// The characters of the quoted parts of a brace text, each with its place in the text.
struct TQuotedChar {
  char c;
  std::size_t at;
};
std::vector<TQuotedChar> QuotedChars(std::string_view braceText) {
  std::vector<TQuotedChar> chars;
  bool quoted = false;
  for (std::size_t i = 0; i < braceText.size(); ++i) {
    const char c = braceText[i];
    if (!quoted) {
      if (c == '\'') quoted = true;
      continue;
    }
    if (c == '\'') {
      quoted = false;
    } else if (c == '\\' && i + 1 < braceText.size()) {
      ++i;
      chars.push_back({braceText[i], i});
    } else {
      chars.push_back({c, i});
    }
  }
  return chars;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

std::string CommandBytes(std::string_view braceText) {
  CVartype command;
  command.EnsureType(typeIdVector);
  const std::string text(braceText);
  if (command.Value()->FromText(text.c_str()) <= 0) return {};
  const auto* data = static_cast<const char*>(command.Value()->RawData());
  return data != nullptr ? std::string(data, command.Value()->RawSize()) : std::string();
}

std::optional<TCommandAddress> AddressOf(std::string_view bytes) {
  const std::vector<std::string_view> words = Words(bytes);
  if (words.size() < 2 || (words[0] != "c" && words[0] != "C")) return std::nullopt;
  const std::optional<unsigned long> command = HexWord(words[1]);
  if (!command) return std::nullopt;
  TCommandAddress address{*command, std::nullopt};
  if (words.size() >= 3) address.argument = HexWord(words[2]);
  return address;
}

bool IsRegisterWrite(std::string_view braceText) {
  const std::optional<TCommandAddress> address = AddressOf(CommandBytes(braceText));
  return address && address->command == kRegisterWriteCommand;
}

bool CarriesSecret(std::string_view braceText) {
  const std::optional<TCommandAddress> address = AddressOf(CommandBytes(braceText));
  if (!address) return false;
  for (const TCommandAddress& secret : SecretAddresses()) {
    if (*address == secret) return true;
  }
  return false;
}

std::string MaskedCommand(std::string_view braceText) {
  std::string masked(braceText);
  if (!CarriesSecret(braceText)) return masked;
  // Everything after the register word is the secret: skip the command letter, the
  // command number and the register (three words), then mask every hex digit.
  int words = 0;
  bool inWord = false;
  for (const TQuotedChar& q : QuotedChars(braceText)) {
    const bool space = q.c == ' ';
    if (!space && !inWord) ++words;
    inWord = !space;
    if (words > 3 && IsHexDigit(q.c)) masked[q.at] = '*';
  }
  return masked;
}

std::string MaskedAnswer(std::string_view line) {
  std::string masked(line);
  const std::size_t at = masked.find("r 0 ");
  if (at == std::string::npos) return masked;
  for (std::size_t i = at + 4; i < masked.size() && masked[i] != '\n'; ++i) {
    if (IsHexDigit(masked[i])) masked[i] = '*';
  }
  return masked;
}

}  // namespace command_set
