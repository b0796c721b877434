#include "dialogue/answer_shape.h"

#include <cctype>
#include <cstddef>

namespace command_set {

namespace {

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }
bool IsPrintable(char c) { return c >= 0x20 && c < 0x7F; }

// The end of an answer may carry blanks and one ";".
bool OnlyEnding(std::string_view rest) {
  bool semicolon = false;
  for (char c : rest) {
    if (c == ';' && !semicolon) {
      semicolon = true;
    } else if (c != ' ') {
      return false;
    }
  }
  return true;
}

// `count` hex digits at `at`.
bool HexRun(std::string_view line, std::size_t at, std::size_t count) {
  if (line.size() < at + count) return false;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!IsHex(line[i])) return false;
  }
  return true;
}

// "r 0 " and the data after it.
bool Data(std::string_view line, std::string_view& data) {
  if (line.substr(0, 4) != "r 0 ") return false;
  data = line.substr(4);
  return true;
}

// "r 0 WWWW WWWW": the parameter registers and the access code.
bool Register(std::string_view line) {
  std::string_view data;
  return Data(line, data) && HexRun(data, 0, 4) && data.size() >= 9 && data[4] == ' ' &&
         HexRun(data, 5, 4) && OnlyEnding(data.substr(9));
}

// The alarm, PC and busy numbers: eight groups of four nibbles, or fewer nibbles ended
// by ";" (a reader stops there).
bool DigitString(std::string_view line) {
  std::string_view data;
  if (!Data(line, data)) return false;
  bool full = data.size() >= 39;
  for (std::size_t group = 0; group < 8 && full; ++group) {
    const std::size_t at = group * 5;
    full = HexRun(data, at, 4) && (group == 7 || data[at + 4] == ' ');
  }
  if (full) return OnlyEnding(data.substr(39));
  const std::size_t end = data.find(';');
  if (end == std::string_view::npos || end > 39) return false;
  for (std::size_t i = 0; i < end; ++i) {
    if (!IsHex(data[i]) && data[i] != ' ') return false;
  }
  return OnlyEnding(data.substr(end));
}

// Hex digits only (at least `least`), then the ending.
bool HexText(std::string_view line, std::size_t least) {
  std::string_view data;
  if (!Data(line, data)) return false;
  std::size_t n = 0;
  while (n < data.size() && IsHex(data[n])) ++n;
  return n >= least && OnlyEnding(data.substr(n));
}

// Printable text of at least `least` characters.
bool Text(std::string_view line, std::size_t least) {
  std::string_view data;
  if (!Data(line, data) || data.size() < least) return false;
  for (char c : data) {
    if (!IsPrintable(c)) return false;
  }
  return true;
}

// The temperature: three hex digits, or "08:" and a signed byte in hex.
bool Temperature(std::string_view line) {
  std::string_view data;
  if (!Data(line, data)) return false;
  if (data.substr(0, 3) == "08:") return HexRun(data, 3, 2) && OnlyEnding(data.substr(5));
  return HexRun(data, 0, 3) && OnlyEnding(data.substr(3));
}



}  // namespace

bool FitsAnswer(TAnswerHandler handler, std::string_view line) {
  using H = TAnswerHandler;
  // Only a success answer carries data of a form; the others ("r 1" not supported, a
  // refusal) are taken as the handler's "not OK".
  if (line.substr(0, 3) != "r 0") return true;
  switch (handler) {
    case H::AccessCode:
    case H::Pin:
    case H::Audio:
    case H::Range:
    case H::Options:
    case H::Tramveko:
    case H::TramvekoDtmf:
    case H::Shocks:
    case H::Sensors:
    case H::BusyHandling:
    case H::OffHook:
    case H::Phrase:
    case H::DialPause:
    case H::Ring:
      return Register(line);
    case H::AlarmNumber:
    case H::PcNumber:
    case H::BusyNumber:
      return DigitString(line);
    case H::SerialNumber:
      return HexText(line, 6);
    case H::Sari:
      return HexText(line, 0);
    case H::FeaturePack:
      return HexRun(line, 4, 4) && line.substr(0, 4) == "r 0 " && OnlyEnding(line.substr(8));
    case H::Park:
    case H::Firmware:
    case H::Battery:  // a measurement: its handler judges the digits
      return Text(line, 1);
    case H::Temperature:
      return Temperature(line);
    default:
      return true;  // the manual command, the test loop, and the handlers without decoding
  }
}

}  // namespace command_set
