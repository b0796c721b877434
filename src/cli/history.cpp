// kavo-cli history: a handset's operations from the register, newest first; without a
// serial number the handsets last seen. --json for scripts.
#include "cli/cli.h"
#include "cli/register_use.h"

#include <cstdio>

namespace cli {

namespace {

// Answers the history command from the register in one of two modes: without an argument it lists
// handsets, with a serial number that handset's operations. RunHistory opens the register, makes
// one query with a row limit, formats the rows and hands finished lines to TOutput. The JSON form
// of either mode is gathered in one string and sent as a single result line. The table and the
// command row at the end connect the function to the command line parser.
constexpr int kHandsetsShown = 50;
constexpr int kOperationsShown = 1000;

double Seconds(std::int64_t ms) { return static_cast<double>(ms) / 1000.0; }

int RunHistory(const TOptions& options, TOutput& output) {
  const std::unique_ptr<handset_register::IRegister> reg = OpenRegister(options, output);
  if (!reg) return kExitRegister;
  std::string error;
  if (options.arguments.empty()) {
    std::vector<handset_register::THandset> handsets;
    if (!reg->Handsets(kHandsetsShown, handsets, error)) {
      output.Error("the register " + reg->Location() + ": " + error);
      return kExitRegister;
    }
    if (options.json) {
      std::string json = "[";
      for (const handset_register::THandset& h : handsets) {
        // The string starts as "[", so a size of 1 means no entry yet: the first handset gets no
        // comma, later ones do. An empty list gives "[]".
        json += (json.size() > 1 ? "," : "") + std::string("{\"serial\":") + JsonString(h.serial) +
                ",\"manufacturer\":" + JsonString(h.manufacturer) + ",\"first_seen\":" +
                JsonString(h.firstSeenUtc) + ",\"last_seen\":" + JsonString(h.lastSeenUtc) +
                ",\"operations\":" + std::to_string(h.operations) + "}";
      }
      output.Result(json + "]");
      return kExitOk;
    }
    // An empty list is still a success in this mode and ends with kExitOk, unlike a serial number
    // without operations below.
    if (handsets.empty()) output.Result("the register " + reg->Location() + " knows no handset yet");
    for (const handset_register::THandset& h : handsets) {
      output.Result(h.serial + "  last seen " + h.lastSeenUtc + ", first seen " + h.firstSeenUtc + ", " +
                    std::to_string(h.operations) + " operation(s)");
    }
    return kExitOk;
  }
  // The query and the messages below use the serial returned here, not the word as typed.
  const std::string serial = RegisteredSerial(*reg, options.arguments[0]);
  std::vector<handset_register::TOperation> operations;
  if (!reg->History(serial, kOperationsShown, operations, error)) {
    output.Error("the register " + reg->Location() + ": " + error);
    return kExitRegister;
  }
  if (options.json) {
    std::string json = "{\"serial\":" + JsonString(serial) + ",\"operations\":[";
    for (std::size_t i = 0; i < operations.size(); ++i) {
      json += (i > 0 ? "," : "") + OperationJson(operations[i]);
    }
    output.Result(json + "]}");
    // A script gets a complete object with an empty array when nothing was found; the exit code
    // tells it so as well.
    return operations.empty() ? kExitFileOrUsage : kExitOk;
  }
  if (operations.empty()) {
    output.Error("the register " + reg->Location() + " has no operation of handset " + serial);
    return kExitFileOrUsage;
  }
  // The number counts the rows received under the limit of kOperationsShown, so it need not be the
  // handset's whole past.
  output.Result(serial + ": " + std::to_string(operations.size()) + " operation(s), newest first");
  for (const handset_register::TOperation& o : operations) {
    char duration[32];
    // 12340 ms becomes "12.3 s". The buffer's size bounds the text.
    std::snprintf(duration, sizeof duration, "%.1f s", Seconds(o.durationMs));
    output.Result("  #" + std::to_string(o.id) + " " + o.timeUtc + " " +
                  handset_register::OperationKindName(o.kind) + " " + o.result +
                  (o.templateName.empty() ? "" : " " + o.templateName) + " (" + o.user + "@" +
                  o.workstation + ", " + o.port + ", " + duration + ")");
    if (!o.differences.empty()) output.Result("      " + DifferencesText(o.differences));
  }
  return kExitOk;
}

const TOptionRow kHistoryOptions[] = {
    {"--json", nullptr, TOptionValue::None, nullptr, nullptr, SetJsonOption, JsonOptionGiven},
};

}  // namespace

const TCommandRow kHistoryCommand = {
    .name = "history",
    .argument = "[SERIAL]",
    .argumentWhat = "a serial number",
    .freeText = false,
    .severalPorts = false,
    .options = kHistoryOptions,
    .help = "the handset's operations from the register, newest first:\n"
            "time, kind, result, template, who, where, the settings\n"
            "changed (secrets masked); without SERIAL the handsets last\n"
            "seen. --json: the same as JSON, for scripts",
    .run = RunHistory,
    .argumentOptional = true,
};

}  // namespace cli
