// kavo-cli's previews: the session's load and a rehearsed write-all run, answered by
// the handset model instead of the handset.
#include "cli/preview.h"

#include "dialogue/command_set.h"
#include "sim/handset_model.h"

namespace cli {

namespace {

// The handset's side of a rehearsed write: a handset model in its programming mode
// that holds every register, so that each write is answered as a handset that takes
// it answers (the registers this handset lacks were found by the read, and write all
// leaves them).
class TRehearsalHandset {
public:
  TRehearsalHandset() : model_(Profile()) { model_.HandleLine("c 3"); }
  std::string Answer(const std::string& line) {
    std::string bytes;
    for (const kavo::sim::Emission& piece : model_.HandleLine(line)) bytes += piece.bytes;
    return bytes;
  }

private:
  static kavo::sim::HandsetProfile Profile() {
    kavo::sim::HandsetProfile profile = kavo::sim::DefaultProfile();
    for (int reg = 0; reg <= 0xFF; ++reg) profile.registers.try_emplace(static_cast<std::uint8_t>(reg));
    return profile;
  }
  kavo::sim::HandsetModel model_;
};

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
  TRehearsalHandset handset;
  std::vector<std::string> sent;
  result = session.RehearseWritePending(
      [&handset](const std::string& line) { return handset.Answer(line); }, sent);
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
