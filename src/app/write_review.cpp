/*
 * Shows what a write would change in the handset, keeps a backup before it and checks the written
 * values by reading them back. AfterTick drives the work: it compares the editors with held_, the
 * values the handset is known to hold, and follows phase_ from Writing through ReadBack to None.
 * ButtonAll_WClick enters that path after the question, the permission and the backup;
 * FinishWriting starts the read-back and Summarise reports it. Edits still unwritten when a
 * handset leaves are kept under its serial number and offered again once the same handset has been
 * read.
 */
#include "app/write_review.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>

#include "app/backup_file.h"
#include "app/session.h"
#include "config/config_elements.h"
#include "editors/option_word.h"
#include "ui/text_keys.h"
#include "ui/user_settings.h"
#include "xml/xml_access.h"

namespace {

using C = TMainControls;

/// The settings key of the list before write all ("off" turns it off).
constexpr std::string_view kWriteListSetting = "write_list";

/// The write marker of each element write all writes: the write button its editor
/// enables, in the standard layout and in the Vyx layout.
struct TMarker {
  const char* element;
  // Pointers to members, so the table can be constant and is resolved against the window's
  // controls only when a setting is built.
  TButton* C::*standard;
  TButton* C::*vyx;
};

// Many elements share one button, so an enabled button says that something in its group is to be
// written, not which element. That is why the code below also compares values. An element written
// by write all but missing here is skipped by Settings and so gets no mark, no line in the list
// and no check after the read-back.
constexpr TMarker kMarkers[] = {
    {"feature_package", &C::ButtonFeaturePack_W, &C::ButtonFeaturePack_W},
    {"pre_alarm", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"spkr_gain", &C::ButtonLsVol_W, &C::ButtonLsVol_W},
    {"beep_volume", &C::ButtonLsVol_W, &C::ButtonLsVol_W},
    {"mic_gain", &C::ButtonLsVol_W, &C::ButtonLsVol_W},
    {"mic_autogain", &C::ButtonLsVol_W, &C::ButtonLsVol_W},
    {"dtmf_protocol", &C::ButtonTK_W, &C::ButtonTK_W},
    {"BS_quantity", &C::ButtonTK_W, &C::ButtonTK_W},
    {"BS_width", &C::ButtonTK_W, &C::ButtonTK_W},
    {"dtmf_pulse", &C::ButtonTK_W, &C::ButtonTK_W},
    {"dtmf_pause", &C::ButtonTK_W, &C::ButtonTK_W},
    {"dtmf_volume", &C::ButtonTK_W, &C::ButtonTK_W},
    {"ring_type", &C::ButtonGroupRing_W, &C::ButtonGroupRing_W},
    {"group_ring", &C::ButtonGroupRing_W, &C::ButtonGroupRing_W},
    {"pin", &C::ButtonPin_W, &C::ButtonPin_W},
    {"ac", &C::ButtonAc_W, &C::ButtonAc_W},
    {"cb_ac_factory", &C::ButtonAc_W, &C::ButtonAc_W},
    {"lsvol", &C::ButtonLsVol_W, &C::ButtonLsVol_W},
    {"sigvol", &C::ButtonLsVol_W, &C::ButtonLsVol_W},
    {"cb_range_off", &C::ButtonRangeAl_W, &C::ButtonRangeAl_W},
    {"rangeal", &C::ButtonRangeAl_W, &C::ButtonRangeAl_W},
    {"rangerssi", &C::ButtonRangeAl_W, &C::ButtonRangeAl_W},
    {"phrase", &C::ButtonPhrase_W, &C::ButtonPhrase_W},
    {"alarmnr", &C::ButtonAlarmNr_W, &C::ButtonBusyNoVyx_W},
    {"cb_alarm_no", &C::ButtonAlarmNr_W, &C::ButtonBusyNoVyx_W},
    {"cb_dial_pause", &C::ButtonDialPause_W, &C::ButtonDialPause_W},
    {"cb_sari_off", &C::ButtonSari_W, &C::ButtonSari_W},
    {"optionsMorvan", &C::ButtonOptionsMorvan_W, &C::ButtonOptionsMorvan_W},
    {"shockssecMorvan", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"horizontalsec", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"cb_shocks1", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"cb_shocks2", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"cb_horizontal", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"cb_accelerometer", &C::ButtonShocksMorvan_W, &C::ButtonShocksMorvan_W},
    {"busynoone", &C::ButtonBusyNo_W, &C::ButtonBusyNoVyx_W},
    {"busynotwo", &C::ButtonBusyNo_W, &C::ButtonBusyNoVyx_W},
    {"busynothree", &C::ButtonBusyNo_W, &C::ButtonBusyNoVyx_W},
    {"busynofour", &C::ButtonBusyNo_W, &C::ButtonBusyNoVyx_W},
    {"busytimer", &C::ButtonBusyNo_W, &C::ButtonBusyNo_W},
    {"rb_offhook_0", &C::ButtonOffHook_W, &C::ButtonOffHook_W},
    {"rb_offhook_1", &C::ButtonOffHook_W, &C::ButtonOffHook_W},
    {"rb_offhook_2", &C::ButtonOffHook_W, &C::ButtonOffHook_W},
    {"rb_offhook_3", &C::ButtonOffHook_W, &C::ButtonOffHook_W},
    {"cb_confirmation", &C::ButtonBusyNo_W, &C::ButtonBusyNo_W},
    {"onhook", &C::ButtonOffHook_W, &C::ButtonOffHook_W},
};

// Null for an element without a row; Settings then leaves that element out.
const TMarker* FindMarker(std::string_view element) {
  for (const TMarker& marker : kMarkers) {
    if (element == marker.element) return &marker;
  }
  return nullptr;
}

TControl* EditorOf(TMainControls& c, const TConfigControl& control) {
  return std::visit(
      [&](auto member) -> TControl* {
        // The empty alternative stands for an element without an editor in this layout. The others
        // are pointers to members of different control types, which all come back as TControl.
        if constexpr (std::is_same_v<decltype(member), std::monostate>) {
          return nullptr;
        } else {
          return c.*member;
        }
      },
      control);
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values, as
  // bytes above 127 can be.
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

/// The label beside an editor: "Label" + the editor's name without its kind, letter
/// case ignored, also without a trailing "Morvan" (EditShocksSecMorvan: LabelShocksSec)
/// or "Show" in front (ShowSARI: LabelShowSari).
TControl* LabelOf(const TForm& form, const TControl* editor) {
  std::string rest = editor->Name();
  for (std::string_view prefix : {"Edit", "ComboBox"}) {
    if (rest.rfind(prefix, 0) == 0) {
      rest = rest.substr(prefix.size());
      break;
    }
  }
  // The full name is tried over all components before the shortened one, so a label that carries
  // the whole name wins. For EditShocksSecMorvan the order is labelshockssecmorvan, then
  // labelshockssec.
  std::vector<std::string> wanted = {Lower("Label" + rest)};
  if (rest.size() > 6 && rest.compare(rest.size() - 6, 6, "Morvan") == 0) {
    wanted.push_back(Lower("Label" + rest.substr(0, rest.size() - 6)));
  }
  for (const std::string& name : wanted) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
      TComponent* component = form.Components(i);
      if (component->Kind() == TComponentKind::Label && Lower(component->Name()) == name) {
        return static_cast<TControl*>(component);
      }
    }
  }
  return nullptr;
}

// Makes a caption usable inside a sentence or list: "&Busy timer: " becomes "Busy timer". A
// caption of only colons and spaces becomes empty, and SettingName then falls back to the
// element's name.
std::string Cleaned(std::string caption) {
  caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
  while (!caption.empty() && (caption.back() == ':' || caption.back() == ' ')) caption.pop_back();
  while (!caption.empty() && caption.front() == ' ') caption.erase(caption.begin());
  return caption;
}

// Only the first occurrence is replaced, and a text without the placeholder comes back unchanged,
// so a translation lacking "%1" still shows.
std::string Replaced(std::string text, std::string_view placeholder, const std::string& value) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
  return text;
}

}  // namespace

TWriteReview::TWriteReview(TForm& form, TMainControls& controls, TProgramState& state,
                           TDialogueRun& run, const TLanguageCatalogue& language, TShell& shell,
                           TTrace& trace, TActions& actions, TConfigFiles& configFiles,
                           IDialogs& dialogs)
    : form_(form),
      c_(controls),
      state_(state),
      run_(run),
      language_(language),
      shell_(shell),
      trace_(trace),
      actions_(actions),
      configFiles_(configFiles),
      dialogs_(dialogs) {}

void TWriteReview::Configure(bool reviewWrites, const std::string& settingsFile,
                             const std::string& backupFolder) {
  reviewWrites_ = reviewWrites;
  settingsFile_ = settingsFile;
  backupFolder_ = backupFolder;
  c_.AenderungenZeigen->SetAutoCheck(true);
  // Any value other than "off" checks the item, so the list is shown unless it was turned off
  // explicitly.
  c_.AenderungenZeigen->SetChecked(ReadUserSetting(settingsFile_, kWriteListSetting) != "off");
  c_.AenderungenZeigen->SetVisible(reviewWrites_);
  c_.BackupOrdner->SetVisible(reviewWrites_ && !backupFolder_.empty());
}

bool TWriteReview::ListShown() const { return c_.AenderungenZeigen->Checked(); }

// Built anew at each call from the layout in force, so a layout change is followed without any
// cached list. The editor pointer identifies a setting in held_, written_ and kept_. The element
// name would not do, because the option boxes all share the name optionsMorvan.
std::vector<TWriteReview::TSetting> TWriteReview::Settings() const {
  const bool vyx = state_.VyxLayout;
  std::vector<TSetting> settings;
  for (const std::string& name : WrittenElementNames(vyx)) {
    const TConfigElement* element = FindConfigElement(name);
    const TMarker* marker = FindMarker(name);
    if (!element || !marker) continue;
    TButton* button = c_.*(vyx ? marker->vyx : marker->standard);
    if (name == "optionsMorvan") {
      // The options word is nine boxes, each a setting of its own.
      for (const TOptionBit& bit : kOptionBits) {
        TCheckBox* box = c_.*bit.box;
        settings.push_back({name, box, box, button, false});
      }
      continue;
    }
    TControl* editor = EditorOf(c_, ControlOf(*element, vyx));
    if (!editor) continue;
    // Check boxes and radio buttons carry their own caption; the other editors are named by a
    // label beside them, which may be missing.
    const bool ownCaption =
        editor->Kind() == TComponentKind::CheckBox || editor->Kind() == TComponentKind::RadioButton;
    TControl* caption = ownCaption ? editor : LabelOf(form_, editor);
    settings.push_back({name, editor, caption, button, element->secret});
  }
  return settings;
}

// Reduces an editor to a string that can be compared and stored: the text itself, "1" or "0" for a
// box or radio button, the item's index for a list. PutValue accepts the same forms, so the two
// must change together.
std::string TWriteReview::ValueOf(const TControl* editor) {
  switch (editor->Kind()) {
    case TComponentKind::Edit:
      return static_cast<const TEdit*>(editor)->Text();
    case TComponentKind::CheckBox:
      return static_cast<const TCheckBox*>(editor)->Checked() ? "1" : "0";
    case TComponentKind::RadioButton:
      return static_cast<const TRadioButton*>(editor)->Checked() ? "1" : "0";
    case TComponentKind::ComboBox:
      return std::to_string(static_cast<const TComboBox*>(editor)->ItemIndex());
    default:
      return "";
  }
}

// Turns a value from ValueOf into what people read: on or off in the window's language, the item's
// text for a list index, otherwise the text. A secret shows one asterisk per byte, "1234" as
// "****", so its length stays visible. An empty text or an index outside the list shows a dash.
std::string TWriteReview::ShownValue(const TSetting& setting, const std::string& value) const {
  switch (setting.editor->Kind()) {
    case TComponentKind::CheckBox:
    case TComponentKind::RadioButton:
      return language_.Text(value == "1" ? text_key::labelValueOn : text_key::labelValueOff);
    case TComponentKind::ComboBox: {
      const auto& items = static_cast<const TComboBox*>(setting.editor)->Items();
      const int index = std::atoi(value.c_str());
      if (index >= 0 && index < static_cast<int>(items.size())) return items[static_cast<std::size_t>(index)];
      return "–";
    }
    default:
      if (value.empty()) return "–";
      return setting.secret ? std::string(value.size(), '*') : value;
  }
}

std::string TWriteReview::SettingName(const TSetting& setting) const {
  std::string name = setting.caption ? Cleaned(setting.caption->Caption()) : "";
  return name.empty() ? setting.element : name;
}

// Takes the editors as what the handset holds. This is true only right after a read run has filled
// them, so AfterTick calls it at that moment.
void TWriteReview::Snapshot() {
  held_.clear();
  for (const TSetting& setting : Settings()) held_[setting.editor] = ValueOf(setting.editor);
  heldKnown_ = true;
}

// Drops everything known of the handset in the cradle, including that its backup exists, so the
// next connection makes a new one. kept_ and keptSerial_ stay untouched, because they must outlive
// the disconnect.
void TWriteReview::Forget() {
  held_.clear();
  heldKnown_ = false;
  readRunSeen_ = false;
  backupKept_ = false;
  phase_ = TPhase::None;
  written_.clear();
  ClearMarks();
}

void TWriteReview::ClearMarks() {
  for (TControl* control : marked_) control->SetMark(false);
  marked_.clear();
}

// Marks each editor whose value differs from the held one, with the held value as hint. The old
// marks go first, so an editor set back to its held value loses its mark.
void TWriteReview::SetMarks() {
  ClearMarks();
  if (!heldKnown_) return;
  const std::string& pattern = language_.Text(text_key::labelHandsetHolds);
  for (const TSetting& setting : Settings()) {
    const auto held = held_.find(setting.editor);
    if (held == held_.end() || held->second == ValueOf(setting.editor)) continue;
    const std::string value = ShownValue(setting, held->second);
    setting.editor->SetMark(true, pattern.empty() ? value : Replaced(pattern, "%1", value));
    marked_.push_back(setting.editor);
  }
}

// A change counts only if its write button is enabled, its held value is known and the editor
// shows something else. The button alone is not enough, since it may have been enabled by a
// neighbour in its group or by an edit that was later undone. The values are already masked for
// display.
std::vector<handset_register::TDifference> TWriteReview::PendingChanges() const {
  std::vector<handset_register::TDifference> changes;
  if (!heldKnown_) return changes;
  for (const TSetting& setting : Settings()) {
    if (!setting.writeButton->Enabled()) continue;
    const auto held = held_.find(setting.editor);
    const std::string now = ValueOf(setting.editor);
    if (held == held_.end() || held->second == now) continue;
    changes.push_back({SettingName(setting), ShownValue(setting, held->second), ShownValue(setting, now)});
  }
  return changes;
}

std::vector<std::string> TWriteReview::PendingLines() const {
  std::vector<std::string> lines;
  for (const handset_register::TDifference& change : PendingChanges()) {
    lines.push_back(change.setting + ": " + change.before + " → " + change.after);
  }
  return lines;
}

void TWriteReview::AfterTick() {
  const TLinkState link = state_.LinkState;
  const bool connected = link == TLinkState::Ready || link == TLinkState::AwaitingAnswer;
  if (!connected) {
    // KeepEdits has to come before Forget, which clears the held values it compares with, and
    // before serial_ is reset, under which the edits are filed. A handset that leaves before its
    // values were read does not get here, so edits kept earlier survive that.
    if (heldKnown_ && reviewWrites_) KeepEdits();
    if (heldKnown_ || phase_ != TPhase::None || !marked_.empty()) Forget();
    serial_ = 0;
    return;
  }
  // A language switch forgets the serial number (0) but not the handset in the cradle.
  if (state_.IdentifiedSerialNumber != 0 && state_.IdentifiedSerialNumber != serial_) {
    // Another handset (or the first of the connection): nothing is known of it yet.
    Forget();
    serial_ = state_.IdentifiedSerialNumber;
    if (!kept_.empty() && keptSerial_ != serial_) DropKept("another handset");
  }
  if (run_.ReadAllStep != 0) {
    // Remembers that a read run was under way, so that its end can be noticed on the first tick
    // where the step is 0 again.
    readRunSeen_ = true;
    return;  // the editors are being filled: the marks wait for the end of the run
  }
  // The write of restored edits is put off to the end of this method, when the held values and
  // marks are up to date.
  bool writeKept = false;
  if (readRunSeen_) {
    readRunSeen_ = false;
    Snapshot();
    // Summarise compares the editors, now filled from the handset, with written_. A run outside
    // this phase was no check of a write and is recorded as a plain read.
    if (phase_ == TPhase::ReadBack) {
      Summarise();
    } else if (OnRecord) {
      // A read of the handset (the connection's, or the technician's read all).
      handset_register::TOperation read;
      read.kind = handset_register::TOperationKind::Read;
      read.result = "ok";
      read.afterDocument = XmlFormatDocument(configFiles_.BuildDocument());
      OnRecord(std::move(read));
    }
    if (!kept_.empty() && keptSerial_ == serial_ && phase_ == TPhase::None) writeKept = AskKeptEdits();
  }
  if (phase_ == TPhase::Writing) {
    // Ready means that no answer is awaited. A stalled run counts as ended too, because it would
    // not go on by itself and the phase would stay at Writing.
    if (link == TLinkState::Ready && (!run_.RunActive() || run_.Stalled(link))) FinishWriting();
    return;  // the marks stay until the read-back has shown what the handset holds
  }
  // Between the click on read all and the end of its run the editors are no evidence of what the
  // handset holds, so held_ and the marks are left alone.
  if (phase_ == TPhase::ReadBack || !heldKnown_) return;
  // A setting without its write marker shows what the handset holds (it was read, or
  // written and answered).
  for (const TSetting& setting : Settings()) {
    // A setting whose button is still enabled keeps its earlier held value, which is what its mark
    // and its line in the write list show.
    if (!setting.writeButton->Enabled()) held_[setting.editor] = ValueOf(setting.editor);
  }
  SetMarks();
  if (writeKept) ButtonAll_WClick(c_.ButtonAll_W);
}

// Files the unwritten edits under the serial number of the handset that left. It tests the same
// conditions as PendingChanges but stores the raw values, which PutValue needs. With serial number
// 0 nothing is kept, as the edits could not be matched to a returning handset.
void TWriteReview::KeepEdits() {
  kept_.clear();
  keptSerial_ = serial_;
  if (serial_ == 0) return;
  for (const TSetting& setting : Settings()) {
    if (!setting.writeButton->Enabled()) continue;
    const auto held = held_.find(setting.editor);
    const std::string now = ValueOf(setting.editor);
    if (held == held_.end() || held->second == now) continue;
    // A radio button is put back by checking the one that was checked.
    if (setting.editor->Kind() == TComponentKind::RadioButton && now != "1") continue;
    kept_[setting.editor] = now;
  }
  if (!kept_.empty()) {
    trace_.AppendTrace("the handset left with " + std::to_string(kept_.size()) +
                       " unwritten change(s): kept until it is back\n");
  }
}

void TWriteReview::DropKept(const char* why) {
  trace_.AppendTrace(std::string("unwritten changes dropped (") + why + ")\n");
  kept_.clear();
  keptSerial_ = 0;
}

// An editor that already shows the value has its handler fired by hand, since the write must be
// marked even when nothing changes on screen.
void TWriteReview::PutValue(TControl* editor, const std::string& value) {
  // As the technician's change does: the editor's change handling marks its write.
  switch (editor->Kind()) {
    case TComponentKind::Edit: {
      auto* edit = static_cast<TEdit*>(editor);
      if (edit->Text() == value) {
        FireEvent(edit->OnChange, edit);
      } else {
        edit->SetText(value);
      }
      break;
    }
    case TComponentKind::CheckBox: {
      auto* box = static_cast<TCheckBox*>(editor);
      if (box->Checked() == (value == "1")) {
        FireEvent(box->OnClick, box);
      } else {
        box->SetChecked(value == "1");
      }
      break;
    }
    case TComponentKind::RadioButton: {
      auto* button = static_cast<TRadioButton*>(editor);
      // Only the checked button of a group is put back; a value other than "1" is ignored.
      if (value != "1") break;
      if (button->Checked()) {
        FireEvent(button->OnClick, button);
      } else {
        button->SetChecked(true);
      }
      break;
    }
    case TComponentKind::ComboBox: {
      auto* list = static_cast<TComboBox*>(editor);
      const int index = std::atoi(value.c_str());
      list->SetItemIndex(index);
      // The handler runs only if the list took the index, so an index it refuses marks nothing for
      // writing.
      if (list->ItemIndex() == index) FireEvent(list->OnChange, list);
      break;
    }
    default:
      break;
  }
}

// Asks whether the edits kept for this handset go back into the editors, and returns true if at
// least one did; the caller then starts write all. It must run after Snapshot, so that held_ has
// the values just read and the restored edits show up as changes.
bool TWriteReview::AskKeptEdits() {
  // The count only: a PIN or an access code is never shown in the question.
  const std::map<const TControl*, std::string> kept = std::move(kept_);
  kept_.clear();
  keptSerial_ = 0;
  std::string serialText =
      (state_.VyxLayout ? c_.EditSerialNumberVyx : c_.EditSerialNumber)->Text();
  if (serialText.empty()) serialText = std::to_string(serial_);
  TQuestion question;
  question.text = Replaced(Replaced(language_.Text(text_key::labelKeepEdits), "%1", serialText),
                           "%2", std::to_string(kept.size()));
  question.okCaption = language_.Text(text_key::labelKeepEditsKeep);
  question.cancelCaption = language_.Text(text_key::labelKeepEditsTake);
  // Keeping loses nothing (write all still shows its list, Cancel its default there).
  question.defaultButton = TQuestionButton::Ok;
  if (!dialogs_.Confirm(question)) {
    trace_.AppendTrace("the handset is back: its values taken, " + std::to_string(kept.size()) +
                       " unwritten change(s) dropped\n");
    return false;
  }
  std::size_t putBack = 0;
  // Only settings of the layout in force can be put back, so putBack may be smaller than the
  // number named in the question.
  for (const TSetting& setting : Settings()) {
    const auto value = kept.find(setting.editor);
    if (value == kept.end()) continue;
    PutValue(setting.editor, value->second);
    ++putBack;
  }
  trace_.AppendTrace("the handset is back: " + std::to_string(putBack) +
                     " unwritten change(s) put back, write all\n");
  return putBack > 0;
}

// Puts the review in front of the plain write. Without a review, a ready and idle link, known held
// values or a free phase, the click goes straight to the dialogue's own handler.
void TWriteReview::ButtonAll_WClick(TComponent* Sender) {
  const bool ready = state_.LinkState == TLinkState::Ready && !run_.RunActive();
  if (!reviewWrites_ || !ready || !heldKnown_ || phase_ != TPhase::None) {
    actions_.ButtonAll_WClick(Sender);
    return;
  }
  const std::vector<std::string> lines = PendingLines();
  if (lines.empty()) {
    // Nothing differs from what the handset holds: the dialogue writes what is marked
    // (if anything), as without the review.
    actions_.ButtonAll_WClick(Sender);
    return;
  }
  if (ListShown()) {
    IDialogs::TWriteList list{language_.Text(text_key::labelWriteListQuestion), lines,
                              language_.Text(text_key::labelWriteListWrite),
                              language_.Text(text_key::labelWriteListCancel)};
    if (!dialogs_.ConfirmWrites(list)) {
      trace_.AppendTrace("write all: cancelled, nothing written\n");
      shell_.ShowStatus(language_.Text(text_key::labelWriteCancelled), clWhite);
      return;
    }
  }
  // The checks run from question to permission to backup, and each can end the click before any
  // state of the write is set, so giving up leaves the edits and their markers as they were.
  if (WriteAllowed && !WriteAllowed()) return;
  if (!KeepBackup()) return;
  // The document before the write is built now, because the read-back's Snapshot will replace the
  // held values it comes from.
  beforeDocument_ = XmlFormatDocument(HeldDocument());
  changes_ = PendingChanges();
  writeStarted_ = std::chrono::steady_clock::now();
  written_.clear();
  for (const TSetting& setting : Settings()) {
    // Records every marked setting, not just the changed ones. In the standard layout a new
    // busynoone enables the button that busytimer also uses, so both can be checked after the
    // read-back, while changedCount_ stays at 1.
    if (setting.writeButton->Enabled()) written_[setting.editor] = ValueOf(setting.editor);
  }
  changedCount_ = lines.size();
  std::string traced = "write all: " + std::to_string(lines.size()) + " setting(s) to write\n";
  for (const std::string& line : lines) traced += "  " + line + "\n";
  trace_.AppendTrace(traced);
  // Set before the click, since FinishWriting may follow at once and AfterTick must find the write
  // under way.
  phase_ = TPhase::Writing;
  actions_.ButtonAll_WClick(Sender);
  if (!run_.RunActive()) FinishWriting();  // nothing could be sent
}

// Makes one backup per connection, before the first reviewed write. True means that writing may go
// on, which includes the case that no backup folder is configured. On failure the reason goes to
// the trace and the status line, and false stops the write.
bool TWriteReview::KeepBackup() {
  if (backupKept_ || backupFolder_.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(backupFolder_, error);
  std::string failure;
  const long serial = state_.IdentifiedSerialNumber;
  const std::string serialText =
      (state_.VyxLayout ? c_.EditSerialNumberVyx : c_.EditSerialNumber)->Text();
  const std::string path =
      backup_file::Reserve(backupFolder_, backup_file::Name(serialText, serial), failure);
  if (!path.empty()) {
    const CXmlNode document = HeldDocument();
    const TXmlResultCode result = XmlWriteFile(document, path, TNewFileAccess::OwnerOnly);
    if (result == XML_OK) {
      backupKept_ = true;
      backups_.push_back(path);
      trace_.AppendTrace("backup of the handset's settings: " + path + "\n");
      return true;
    }
    std::error_code ignored;
    // A document that could not be written must not leave its reserved file behind, where it would
    // look like a backup.
    std::filesystem::remove(path, ignored);
    failure = path + ": " + XmlErrorText(result);
  }
  // No handset is written without its backup.
  trace_.AppendTrace("write all: no backup could be kept (" + failure + "), nothing written\n");
  shell_.ShowStatus(Replaced(language_.Text(text_key::labelBackupFailed), "%1", failure), clRed);
  return false;
}

CXmlNode TWriteReview::HeldDocument() {
  // The document of the editors, with every setting as the handset holds it.
  CXmlNode document = configFiles_.BuildDocument();
  {
    // The option boxes form a single value in the document, so their bits are gathered here and
    // written once after the loop. The word starts with the bit that is always set, which has no
    // box of its own.
    std::uint16_t word = 1u << kAlwaysSetOptionBit;
    bool optionsHeld = false;
    for (const TSetting& setting : Settings()) {
      const auto held = held_.find(setting.editor);
      if (held == held_.end()) continue;
      if (setting.element == "optionsMorvan") {
        optionsHeld = true;
        for (const TOptionBit& bit : kOptionBits) {
          if (c_.*bit.box == setting.editor && held->second == "1") {
            word = static_cast<std::uint16_t>(word | (1u << bit.bit));
          }
        }
        continue;
      }
      const bool flag = setting.editor->Kind() == TComponentKind::CheckBox ||
                        setting.editor->Kind() == TComponentKind::RadioButton;
      // The document holds flags as "true" and "false" where held_ has "1" and "0".
      document.Child(setting.element)
          .AddAttribute("value", flag ? (held->second == "1" ? "true" : "false") : held->second);
    }
    if (optionsHeld) {
      char hex[8];
      // Four hexadecimal digits with leading zeros: a word of 0x21 is written as "0021".
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(word));
      document.Child("optionsMorvan").AddAttribute("value", hex);
    }
  }
  return document;
}

// Decides by the write buttons how the run ended: one still enabled for a setting in written_
// means that this setting was not written.
void TWriteReview::FinishWriting() {
  std::vector<std::string> unwritten;
  std::string details;
  for (const TSetting& setting : Settings()) {
    if (!written_.count(setting.editor) || !setting.writeButton->Enabled()) continue;
    const std::string name = SettingName(setting);
    // Settings with the same shown name appear once in the message.
    if (std::find(unwritten.begin(), unwritten.end(), name) == unwritten.end()) unwritten.push_back(name);
  }
  if (unwritten.empty()) {
    // Everything was answered: read it all back.
    phase_ = TPhase::ReadBack;
    actions_.ButtonAll_RClick(nullptr);
    // The read run did not start, so no read-back will come. Without this reset the phase would
    // stay at ReadBack and block the marks and the next reviewed write.
    if (run_.ReadAllStep == 0) phase_ = TPhase::None;
    return;
  }
  // Something was not written (refused, not answered OK): no read-back, which would
  // replace the edits that are still to be written.
  phase_ = TPhase::None;
  std::string names;
  for (const std::string& name : unwritten) names += (names.empty() ? "" : ", ") + name;
  trace_.AppendTrace("write all: not written: " + names + "\n");
  shell_.ShowStatus(Replaced(language_.Text(text_key::labelNotWrittenList), "%1", names), clRed);
  written_.clear();
}

// Hands a finished write to OnRecord; FinishWriting does not call it, so a write without a
// read-back is not recorded here. The document before the write and the change list are moved out,
// so each write can be recorded once. The duration runs from the start of the write to the end of
// the read-back.
void TWriteReview::RecordWrite(bool verified) {
  if (!OnRecord) return;
  handset_register::TOperation write;
  write.kind = handset_register::TOperationKind::Write;
  write.result = verified ? "ok" : "differs";
  write.beforeDocument = std::move(beforeDocument_);
  write.afterDocument = XmlFormatDocument(configFiles_.BuildDocument());
  write.differences = std::move(changes_);
  write.durationMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - writeStarted_)
                         .count();
  write.exitCode = verified ? 0 : 1;
  OnRecord(std::move(write));
}

// Compares each value in written_ with what the read-back put into the editor. If 1300 was written
// and 1280 is read, the setting is named in the status line and the trace shows both values,
// secrets masked. Clearing the phase first lets AfterTick go on to refresh the marks in the same
// tick.
void TWriteReview::Summarise() {
  phase_ = TPhase::None;
  std::vector<std::string> differing;
  std::string details;
  for (const TSetting& setting : Settings()) {
    const auto wrote = written_.find(setting.editor);
    if (wrote == written_.end()) continue;
    const std::string read = ValueOf(setting.editor);
    if (read == wrote->second) continue;
    const std::string name = SettingName(setting);
    details += "  " + name + " (" + setting.element + "): wrote " + ShownValue(setting, wrote->second) +
               ", read " + ShownValue(setting, read) + "\n";
    if (std::find(differing.begin(), differing.end(), name) == differing.end()) differing.push_back(name);
  }
  written_.clear();
  if (differing.empty()) {
    const std::string count = std::to_string(changedCount_);
    trace_.AppendTrace("write all: read back, " + count + " setting(s) written and checked\n");
    shell_.ShowStatus(Replaced(language_.Text(text_key::labelWrittenChecked), "%1", count), clLime);
  } else {
    std::string names;
    for (const std::string& name : differing) names += (names.empty() ? "" : ", ") + name;
    trace_.AppendTrace("write all: read back, the handset holds other values:\n" + details);
    shell_.ShowStatus(Replaced(language_.Text(text_key::labelWriteDiffers), "%1", names), clRed);
  }
  // Recorded after the summary: a register that cannot take it says so last.
  RecordWrite(differing.empty());
}

void TWriteReview::BackupOrdnerClick(TComponent*) {
  if (backupFolder_.empty()) return;
  std::error_code error;
  // The folder may not exist before the first backup, so it is created here, and its access is set
  // to the owner alone before it is opened.
  std::filesystem::create_directories(backupFolder_, error);
  std::filesystem::permissions(backupFolder_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  dialogs_.OpenFolder(backupFolder_);
}

void TWriteReview::AenderungenZeigenClick(TComponent*) {
  // The menu item's own click has toggled its check mark.
  WriteUserSetting(settingsFile_, kWriteListSetting, ListShown() ? "on" : "off");
}
