// kavo-cli's previews: the session's load and a rehearsed write-all run, each write
// answered as a handset that takes it answers, instead of by the handset.
#include "cli/preview.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "dialogue/command_set.h"

namespace cli {

namespace {

// The handset's side of a rehearsed write: the answer of a handset that takes the write,
// which reads back what it now holds in the form of its read answer. A register write
// ("c 66 <reg> <w1> <w2>", the factory access code "c 101 34 <w1> <w2>") is answered
// with its two words of four hex digits; a number write (alarm number 69, PC number 6e, busy number 79) with
// its digit groups; the feature pack (253) with its value; the SARI (127 <off> <hi> <lo>)
// with its 31-bit value in hex and ";", or ";" alone when it is switched off. The
// registers this handset lacks were found by the read, and write all leaves them.
std::string TakenAnswer(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  if (words.size() < 2) return "r 0\r\n";
  std::string number = words[1];
  for (char& c : number) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  number.erase(0, std::min(number.find_first_not_of('0'), number.size() - 1));
  std::size_t first = 2;  // the first word of the value
  if (number == "66" || number == "101") first = 3;  // after the register
  if (number == "127" && words.size() == 5) {
    if (words[2] == "1") return "r 0 ;\r\n";
    const unsigned long value =
        ((std::strtoul(words[3].c_str(), nullptr, 16) << 16) | std::strtoul(words[4].c_str(), nullptr, 16)) &
        0x7FFFFFFFul;
    char hex[16];
    std::snprintf(hex, sizeof hex, "%lX", value);
    return std::string("r 0 ") + hex + ";\r\n";
  }
  // A register's words and the feature pack as four hex digits ("0000 0007"), digit
  // groups as they were sent; all in capitals, as the handset writes them.
  const bool fourDigits = number == "66" || number == "101" || number == "253";
  std::string answer = "r 0";
  for (std::size_t i = first; i < words.size(); ++i) {
    std::string word = words[i];
    if (fourDigits) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%04lX", std::strtoul(word.c_str(), nullptr, 16) & 0xFFFFul);
      word = hex;
    }
    for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    answer += " " + word;
  }
  return answer + "\r\n";
}

}  // namespace

std::string PlainCommand(const std::string& braceText) {
  std::string bytes = command_set::CommandBytes(braceText);
  if (bytes.empty()) return braceText;
  while (!bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n')) bytes.pop_back();
  return bytes;
}

TSessionResult Preview(TProgrammingSession& session, const std::vector<std::string>& elements,
                       const std::function<TSessionResult()>& load, bool withCommands,
                       TPreview& preview) {
  preview = TPreview{};
  const std::map<std::string, std::string> held = session.ElementValues(elements);
  TSessionResult result = load();
  if (result != TSessionResult::Ok) return result;
  preview.changes = session.ChangesSince(held, elements);
  if (!withCommands) return TSessionResult::Ok;
  std::vector<std::string> sent;
  result = session.RehearseWritePending(TakenAnswer, sent);
  for (const std::string& command : sent) preview.commands.push_back(PlainCommand(command));
  return result;
}

void ShowPreview(TOutput& output, const std::string& head, const TPreview& preview,
                 bool withCommands) {
  output.Result(head);
  for (const std::string& change : preview.changes) output.Result("  " + change);
  if (!withCommands) return;
  output.Result("  write commands that would be sent: " + std::to_string(preview.commands.size()));
  for (const std::string& command : preview.commands) output.Result("    " + command);
}

}  // namespace cli
