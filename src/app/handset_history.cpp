// The window's side of the handset register: recording and the "Verlauf" menu item.
#include "app/handset_history.h"

#include <string_view>
#include <utility>

#include "app/document_file.h"
#include "app/operation_stamp.h"
#include "ui/text_keys.h"
#include "ui/user_settings.h"

namespace {

// Replaces only the first occurrence; a text without the placeholder comes back unchanged, so a
// catalogue text lacking "%1" simply shows no value.
std::string Replaced(std::string text, std::string_view placeholder, const std::string& value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

// The words of an operation's kind and result in the window's language; a word the
// catalogue has none for is shown as the register holds it.
std::string KindWord(const TLanguageCatalogue& language, handset_register::TOperationKind kind) {
  using K = handset_register::TOperationKind;
  static constexpr std::pair<K, std::string_view> kWords[] = {
      {K::Read, text_key::labelKindRead},       {K::Write, text_key::labelKindWrite},
      {K::Apply, text_key::labelKindApply},     {K::Restore, text_key::labelKindRestore},
      {K::Reset, text_key::labelKindReset},     {K::FactoryReset, text_key::labelKindFactoryReset},
      {K::Manual, text_key::labelKindManual},
  };
  // The stored name is the fallback twice over: for a kind whose key has no catalogue text, and
  // for a kind missing from the table above.
  const std::string stored = handset_register::OperationKindName(kind);
  for (const auto& [k, key] : kWords) {
    if (k == kind) return language.TextOr(key, stored);
  }
  return stored;
}

std::string ResultWord(const TLanguageCatalogue& language, const std::string& result) {
  static constexpr std::pair<std::string_view, std::string_view> kWords[] = {
      {"ok", text_key::labelResultOk},         {"differs", text_key::labelResultDiffers},
      {"lost", text_key::labelResultLost},     {"refused", text_key::labelResultRefused},
      {"failed", text_key::labelResultFailed},
  };
  for (const auto& [word, key] : kWords) {
    if (result == word) return language.TextOr(key, result);
  }
  return result;
}

}  // namespace

THandsetHistory::THandsetHistory(TMainControls& controls, TProgramState& state,
                                 const TLanguageCatalogue& language, TShell& shell, TTrace& trace,
                                 TConfigFiles& configFiles, IDialogs& dialogs)
    : c_(controls), state_(state), language_(language), shell_(shell), trace_(trace),
      configFiles_(configFiles), dialogs_(dialogs) {}

void THandsetHistory::Configure(bool window, const std::string& settingsFile) {
  window_ = window;
  c_.Verlauf->SetVisible(window);
  if (!window) return;
  // where_ is set before the register is opened, because Failed names the location in its trace
  // line.
  where_ = ReadUserSetting(settingsFile, kRegisterSetting);
  require_ = ReadUserSetting(settingsFile, kRequireRegisterSetting) == "on";
  std::string error;
  register_ = handset_register::Open(where_, error);
  if (!register_) Failed(error);
}

void THandsetHistory::Use(std::unique_ptr<handset_register::IRegister> reg) {
  window_ = true;
  c_.Verlauf->SetVisible(true);
  register_ = std::move(reg);
}

// Reports a problem in both places: the trace gets the register's location with the password taken
// out, the status line gets the catalogue's text with the reason in place of "%1".
void THandsetHistory::Failed(const std::string& why) {
  trace_.AppendTrace("handset register" + (where_.empty() ? std::string() : " " + handset_register::WithoutPassword(where_)) +
                     ": " + why + "\n");
  shell_.ShowStatus(Replaced(language_.Text(text_key::labelRegisterFailed), "%1", why), clRed);
}

// The key under which operations are recorded and looked up. Record and VerlaufClick both take it
// from here, so a change of format would cut a handset off from its earlier records. Zero in
// IdentifiedSerialNumber gives "", which both callers treat as no handset. A check digit is
// appended after a space: "123450067890" and "5" give "123450067890 5".
std::string THandsetHistory::Serial() const {
  if (state_.IdentifiedSerialNumber == 0) return "";
  const bool vyx = state_.VyxLayout;
  const std::string serial = (vyx ? c_.EditSerialNumberVyx : c_.EditSerialNumber)->Text();
  const std::string check = (vyx ? c_.EditIPEICsVyx : c_.EditIPEICs)->Text();
  return check.empty() ? serial : serial + " " + check;
}

void THandsetHistory::Record(handset_register::TOperation operation) {
  if (!window_) return;
  operation.serial = Serial();
  if (operation.serial.empty()) return;
  // A full serial number starts with five characters of manufacturer code, so "123450067890 5"
  // gives "12345"; a text shorter than 12 characters gets no manufacturer.
  operation.manufacturer = operation.serial.size() >= 12 ? operation.serial.substr(0, 5) : "";
  const std::string port = c_.ComboBoxComPort->Text();
  // Keeps the part before the first bracket: "port1(adapter)" becomes "port1". Without a bracket
  // find returns npos and substr keeps the whole text.
  operation.port = port.substr(0, port.find('('));
  // Stamped before it is queued, so an operation sent again later keeps the uid and time of its
  // first attempt.
  StampOperation(operation);
  if (!register_) return;  // told when it could not be opened
  // The new operation joins the end of the queue, so those left from earlier failures are sent
  // first. Whatever fails now stays in pending_ for the next call.
  pending_.push_back(std::move(operation));
  const std::string firstError = RecordPending(*register_, pending_);
  if (!firstError.empty()) Failed(firstError);
}

bool THandsetHistory::WriteAllowed() {
  // Refusal needs all of this: the window records, the register is required, and it is either not
  // open or still owes operations. One entry in pending_ is enough to refuse. Nothing is sent
  // again here; only Record does that.
  if (!window_ || !require_ || (register_ && pending_.empty())) return true;
  Failed(register_ ? "operations not recorded yet" : "cannot be opened");
  trace_.AppendTrace("write all: refused, the register is required (require_register=on)\n");
  return false;
}

// Lists the handset's operations, lets the technician pick one, fetches it by its id and loads its
// configuration into the editors through a temporary file. Each step that fails or finds nothing
// returns early, before the editors are touched; nothing is written to the handset here.
void THandsetHistory::VerlaufClick(TComponent*) {
  const std::string serial = Serial();
  if (serial.empty() || !register_) {
    if (!register_) Failed("cannot be opened");
    return;
  }
  std::vector<handset_register::TOperation> operations;
  std::string error;
  // Asks for at most 200 operations, which bounds the length of the list in the dialog.
  if (!register_->History(serial, 200, operations, error)) {
    Failed(error);
    return;
  }
  if (operations.empty()) {
    shell_.ShowStatus(Replaced(language_.Text(text_key::labelHistoryNone), "%1", serial), clWhite);
    return;
  }
  IDialogs::THistoryList list{Replaced(language_.Text(text_key::labelHistoryQuestion), "%1", serial), {},
                              language_.Text(text_key::labelHistoryRestore),
                              language_.Text(text_key::labelHistoryClose)};
  for (const handset_register::TOperation& o : operations) {
    std::string line = o.timeUtc + "  " + KindWord(language_, o.kind) + "  " + ResultWord(language_, o.result);
    if (!o.templateName.empty()) line += "  " + o.templateName;
    line += "  (" + o.user + "@" + o.workstation + ")";
    // Joins the differences into one text, such as "A: 1 → 2; B: 0 → 1"; the separator is left out
    // before the first.
    std::string changes;
    for (const handset_register::TDifference& d : o.differences) {
      changes += (changes.empty() ? "" : "; ") + d.setting + ": " + d.before + " → " + d.after;
    }
    if (!changes.empty()) line += "  " + changes;
    // Exactly one line per operation, in the same order: the dialog's answer is used below as an
    // index into operations, so skipping or sorting lines here would load the wrong one.
    list.lines.push_back(line);
  }
  const int chosen = dialogs_.ChooseFromHistory(list);
  // A negative answer means nothing was chosen; the upper bound keeps the index inside operations.
  if (chosen < 0 || chosen >= static_cast<int>(operations.size())) return;
  std::optional<handset_register::TOperation> operation;
  // The call can succeed and still leave operation empty when the id is no longer found, so both
  // are checked; error is then empty and the fixed text is shown.
  if (!register_->Operation(operations[static_cast<std::size_t>(chosen)].id, operation, error) || !operation) {
    Failed(error.empty() ? "the operation is gone" : error);
    return;
  }
  // The handset as it was after the operation, or before it when nothing was read back.
  const std::string& document =
      operation->afterDocument.empty() ? operation->beforeDocument : operation->afterDocument;
  // Has to stay in scope until Load has read it, since its destructor deletes the file.
  const TDocumentFile file(document, "kavo-history");
  // An empty document needs its own test: writing zero bytes succeeds and leaves a valid path.
  if (document.empty() || file.Path().empty()) {
    Failed("no configuration to load");
    return;
  }
  // The load marks every setting it changes for writing: write all's list shows them.
  const XmlResult result = configFiles_.Load(file.Path());
  if (result.Failed() || !configFiles_.Refused().empty()) {
    Failed(XmlErrorText(result.code));
    return;
  }
  trace_.AppendTrace("history: the configuration of " + operation->timeUtc + " (operation #" +
                     std::to_string(operation->id) + ") loaded, not written\n");
  shell_.ShowStatus(Replaced(language_.Text(text_key::labelHistoryLoaded), "%1", operation->timeUtc), clWhite);
}
