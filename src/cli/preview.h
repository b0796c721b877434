// kavo-cli's previews (write --dry-run, apply --dry-run, diff): the settings a write of
// a file or a template would change on the handset in the cradle, and the commands the
// write would send, found by the session's own load and write-all run with nothing
// sent to the handset.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/session.h"
#include "cli/options.h"
#include "cli/output.h"

namespace cli {

/// --dry-run, an option of write and apply: the row each of them lists.
inline bool SetDryRun(TOptions& options, const std::string&, std::string&) {
  options.dryRun = true;
  return true;
}
inline bool DryRunGiven(const TOptions& options) { return options.dryRun; }

struct TPreview {
  std::vector<std::string> changes;   ///< "name: 'held' -> 'new'", secrets masked
  std::vector<std::string> commands;  ///< the write commands as sent ("c 66 2b 004d 0000")
};

/// Takes what the handset holds of `elements`, runs `load` (the file's load or the
/// template's), and lists what changed; with `withCommands` the write-all run is
/// rehearsed for its commands. Nothing reaches the handset; the session stays
/// connected for its goodbye.
TSessionResult Preview(TProgrammingSession& session, const std::vector<std::string>& elements,
                       const std::function<TSessionResult()>& load, bool withCommands,
                       TPreview& preview);

/// The result lines of a preview: `head` with the count, then one indented line per
/// change and, with `withCommands`, per command.
void ShowPreview(TOutput& output, const std::string& head, const TPreview& preview,
                 bool withCommands);

/// A command in brace notation as the handset receives it, without its line end:
/// {'c 66 2b 004d 0000'0dh 0ah} -> c 66 2b 004d 0000.
std::string PlainCommand(const std::string& braceText);

}  // namespace cli
