#include "config/config_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include <cstdio>

#include "config/config_elements.h"
#include "editors/editor_limits.h"
#include "editors/editor_rules.h"
#include "editors/option_word.h"
#include "ui/text_keys.h"
#include "ui/user_settings.h"

namespace {

// The value of an element's control as the file holds it.
std::string ValueOf(const TMainControls& c, const TConfigControl& control) {
  struct Visitor {
    const TMainControls& c;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(TEdit* TMainControls::*edit) const { return (c.*edit)->Text(); }
    std::string operator()(TCheckBox* TMainControls::*box) const {
      return (c.*box)->Checked() ? "true" : "false";
    }
    std::string operator()(TRadioButton* TMainControls::*button) const {
      return (c.*button)->Checked() ? "true" : "false";
    }
    std::string operator()(TComboBox* TMainControls::*list) const {
      return std::to_string((c.*list)->ItemIndex());
    }
  };
  return std::visit(Visitor{c}, control);
}

// Puts a file's value into the control, by program, so that the control's own change
// or click handling runs as after the technician's input. A flag is set only by
// exactly "true".
//
// With a handset connected the editors show what it holds (every connection, reconnection
// and reset ends with a read of everything), so a value the control already shows runs
// nothing and marks no write: write all then writes exactly what differs from the
// handset. Without a handset there is nothing to compare with, and every value runs its
// handling, changed or not, so that a later write all writes all the file holds.
void ApplyValue(TMainControls& c, const TConfigControl& control, const std::string& value,
                bool markUnchanged) {
  struct Visitor {
    TMainControls& c;
    const std::string& value;
    bool markUnchanged;
    void operator()(std::monostate) const {}
    void operator()(TEdit* TMainControls::*member) const {
      TEdit* edit = c.*member;
      if (edit->Text() == value) {
        if (!markUnchanged) return;
        FireEvent(edit->OnChange, edit);
      } else {
        edit->SetText(value);
      }
    }
    void operator()(TCheckBox* TMainControls::*member) const {
      TCheckBox* box = c.*member;
      if (box->Checked() == (value == "true")) {
        if (!markUnchanged) return;
        FireEvent(box->OnClick, box);
      } else {
        box->SetChecked(value == "true");
      }
    }
    void operator()(TRadioButton* TMainControls::*member) const {
      // Unchecking by program runs nothing, changed or not.
      TRadioButton* button = c.*member;
      if (button->Checked() && value == "true") {
        if (!markUnchanged) return;
        FireEvent(button->OnClick, button);
      } else {
        button->SetChecked(value == "true");
      }
    }
    void operator()(TComboBox* TMainControls::*member) const {
      // A choice set by program runs no handling of its own; a file's choice that
      // differs from the list's (or any, without a handset) runs the list's change
      // handling as the technician's choice does, so that its write is marked: a ring
      // type changed by a file is written like any other changed setting.
      TComboBox* list = c.*member;
      const int index = static_cast<int>(editor_rules::ReadNumber(value));
      const bool changed = list->ItemIndex() != index;
      list->SetItemIndex(index);
      if ((changed || markUnchanged) && list->ItemIndex() == index) FireEvent(list->OnChange, list);
    }
  };
  std::visit(Visitor{c, value, markUnchanged}, control);
}

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

TConfigFiles::TConfigFiles(TForm& form, TMainControls& controls, TProgramState& state,
                           TShell& shell, ITraceSink& trace)
    : form_(form), c_(controls), state_(state), shell_(shell), trace_(trace) {}

std::string TConfigFiles::ProposedFileName(long serialNumber) {
  char name[48];
  std::snprintf(name, sizeof name, "config_%07ld.xml", serialNumber);
  return name;
}

// ---- Save ----

void TConfigFiles::SpeichernunterClick(TComponent*) {
  c_.SaveDialogConfig->SetFileName(ProposedFileName(state_.IdentifiedSerialNumber));
  if (!c_.SaveDialogConfig->Execute()) return;
  Save(c_.SaveDialogConfig->FileName());
}

CXmlNode TConfigFiles::BuildDocument() {
  char word[8];
  std::snprintf(word, sizeof word, "%04X", static_cast<unsigned>(OptionsWordOf(c_)));
  c_.EditOptionsMorvan->SetText(word);

  CXmlNode root = XmlCreateDocument(kConfigRootElement);
  for (const TConfigElement& element : kConfigElements) {
    const TConfigControl& control = ControlOf(element, state_.VyxLayout);
    if (std::holds_alternative<std::monostate>(control)) continue;
    root.AddChild(element.name).AddAttribute("value", ValueOf(c_, control));
  }
  return root;
}

TXmlResultCode TConfigFiles::Save(const std::string& path) {
  // The file holds the authentication code and the PIN: it is the owner's only, also
  // where it replaces a file that others could read (that file's owner and group stay
  // where the user may keep them).
  TReplacedFile replaced;
  const TXmlResultCode result =
      XmlWriteFile(BuildDocument(), path, TNewFileAccess::OwnerOnly, &replaced);
  if (result == XML_OK && replaced.existed && (replaced.mode & 077) != 0) {
    char modes[64];
    std::snprintf(modes, sizeof modes, "(mode %04o); it is owner-only now (0600)\n", replaced.mode);
    trace_.AppendTrace("NOTE: config file: " + path +
                       " replaced a file that others could read " + modes);
  }
  // Every failed save is told, each time: a save that leaves no file must never pass
  // for done. The latch keeps the last failure.
  if (XmlFailed(result)) {
    state_.XmlErrorLatch = result;
    ReportFileError(result);
  }
  return result;
}

void TConfigFiles::ReportFileError(int code) {
  shell_.ShowStatus(std::string(" NOTE: config file: ") + XmlErrorText(code), clRed);
  trace_.AppendTrace(std::string("NOTE: config file: ") + XmlErrorText(code) + "\n");
}

// ---- Load and template ----

namespace {

// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return "";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The dialog opens in the folder of its last file and proposes that file; a folder
// that is gone leaves the dialog where it would open anyway.
void RememberInDialog(TOpenDialog& dialog, const std::string& path) {
  if (path.empty()) return;
  const std::string folder = FolderOf(path);
  dialog.SetInitialDir(IsFolder(folder) ? folder : std::string());
  dialog.SetFileName(IsFolder(folder) ? path : NameOf(path));
}

}  // namespace

void TConfigFiles::UseSettingsFile(const std::string& path) {
  settingsFile_ = path;
  if (path.empty()) return;
  RememberInDialog(*c_.OpenDialogConfig, ReadUserSetting(path, kLoadFileSetting));
  RememberInDialog(*c_.OpenDialogTemplate, ReadUserSetting(path, kTemplateFileSetting));
}

std::string TConfigFiles::ChooseFile(TOpenDialog& dialog, std::string_view setting) {
  if (!dialog.Execute()) return "";
  const std::string chosen = dialog.FileName();
  if (!IsExistingFile(chosen)) return "";
  // Next time, in this window and at the next start, this dialog opens here.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(chosen, error);
  const std::string whole = error ? chosen : absolute.lexically_normal().string();
  RememberInDialog(dialog, whole);
  if (!settingsFile_.empty()) WriteUserSetting(settingsFile_, setting, whole);  // a failed write only forgets it
  return chosen;
}

void TConfigFiles::ShowApplied(const std::string& path, const XmlResult& result,
                               std::string_view textKey, const char* fallback) {
  // A file that could not be read, or whose values were refused, has said so already.
  if (result.Failed() || !refused_.empty()) return;
  const std::string name = NameOf(path);
  std::string text = shell_.TextOr(textKey, fallback);
  for (std::size_t at = text.find("%1"); at != std::string::npos; at = text.find("%1", at + name.size())) {
    text.replace(at, 2, name);
  }
  shell_.ShowStatus(text, clWhite);
  trace_.AppendTrace(text + " (" + path + ")\n");
  form_.SetCaption(TShell::TitleWithFile(TShell::TitleWithoutFile(form_.Caption(), state_.LoadedFile), name));
  state_.LoadedFile = name;
}

void TConfigFiles::KonfigLadenClick(TComponent*) {
  const std::string path = ChooseFile(*c_.OpenDialogConfig, kLoadFileSetting);
  if (path.empty()) return;
  ShowApplied(path, Load(path), text_key::labelConfigLoaded,
              "Configuration %1 loaded into the window; not written to the handset yet.");
}

void TConfigFiles::TemplateLadenClick(TComponent*) {
  const std::string path = ChooseFile(*c_.OpenDialogTemplate, kTemplateFileSetting);
  if (path.empty()) return;
  ShowApplied(path, ApplyTemplate(path), text_key::labelTemplateApplied,
              "Template %1 applied to the window; not written to the handset yet.");
}

XmlResult TConfigFiles::Load(const std::string& path) { return Apply(path, TApply::All); }

XmlResult TConfigFiles::ApplyTemplate(const std::string& path) {
  const XmlResult result = Apply(path, TApply::Template);
  c_.ButtonOffHook_W->SetEnabled(true);
  c_.ButtonShocksMorvan_W->SetEnabled(true);
  return result;
}

std::span<const TNumberRule> NumberRules() {
  using namespace editor_limits;
  static constexpr TNumberRule kRules[] = {
      {"lsvol", 1, kLsVolMax + 1, 1},
      {"sigvol", 1, kSigVolMax + 1, 1},
      {"beep_volume", 0, kBeepMax, 1},
      {"mic_gain", 0, 2 * kMicMax, 2},
      {"spkr_gain", kNiveauMin, kNiveauMax, 1},
      {"dtmf_volume", kTkDtmfVolumeMin, kTkDtmfVolumeMax, 1},
      {"dtmf_pulse", kTkDtmfMin, kTkDtmfMax, kTkDtmfStep},
      {"dtmf_pause", kTkDtmfMin, kTkDtmfMax, kTkDtmfStep},
      {"BS_quantity", kTkBaseStationsMin, kTkBaseStationsMax, 1},
      {"BS_width", kTkParkLengthMin, kTkParkLengthMax, 1},
      {"shockssecMorvan", kShockSecMin, kShockSecMax, 2},
      {"pre_alarm", 0, kPreAlarmMax, 1},
      {"horizontalsec", kHorizontalSecMin, kHorizontalSecMax, 1},
      {"busytimer", kBusyTimerMin, kBusyTimerMax, kBusyTimerStep},
      {"rangeal", 0, kRangeAlarmMax, 1},
      {"rangerssi", 0, kRangeRssiMax, 1},
  };
  return kRules;
}

namespace {

// The dialling numbers: the characters the number editors take, at most 30.
constexpr const char* kDialNumbers[] = {"alarmnr", "busynoone", "busynotwo", "busynothree",
                                        "busynofour"};
constexpr std::size_t kDialNumberLength = 30;

std::string Blanks(const std::string& value) {
  const std::size_t first = value.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return value.substr(first, value.find_last_not_of(' ') - first + 1);
}

// Why the editor of `element` would not take `value` as it stands; "" when it would.
std::string RefusalOf(std::string_view element, const std::string& value) {
  const std::string text = Blanks(value);
  if (text.empty()) return "";  // an empty value leaves the editor empty
  for (const char* number : kDialNumbers) {
    if (element != number) continue;
    for (char c : text) {
      if (!editor_rules::PassesDialFilter(c) || static_cast<unsigned char>(c) < 32) {
        return "a dialling number holds only the digits 0 to 9, * and #";
      }
    }
    if (text.size() > kDialNumberLength) return "a dialling number has at most 30 digits";
    return "";
  }
  for (const TNumberRule& rule : NumberRules()) {
    if (element != rule.element) continue;
    const std::string range = "a whole number from " + std::to_string(rule.min) + " to " +
                              std::to_string(rule.max) +
                              (rule.step > 1 ? " in steps of " + std::to_string(rule.step) : "");
    if (text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return range;
    const long number = std::stol(text);
    if (number < rule.min || number > rule.max || (number - rule.min) % rule.step != 0) {
      return range;
    }
    return "";
  }
  return "";
}

}  // namespace

XmlResult TConfigFiles::Apply(const std::string& path, TApply mode) {
  XmlResult result;
  const CXmlNode root = XmlParseFile(path, kConfigRootElement, result);
  // A file that cannot be read applies nothing; the steps that read the editors still
  // run. The technician is told, so that an unreadable file is not taken for loaded.
  if (result.Failed()) ReportFileError(result.code);

  // A value an editor would refuse typed, or clamp, is refused with the file: nothing of
  // it is applied, so nothing of it can be written.
  refused_.clear();
  if (!result.Failed()) {
    for (const TConfigElement& element : kConfigElements) {
      if (mode == TApply::Template && !element.inTemplate) continue;
      if (std::holds_alternative<std::monostate>(ControlOf(element, state_.VyxLayout))) continue;
      const std::optional<std::string> value = root.Child(element.name).Attribute("value");
      if (!value) continue;
      const std::string why = RefusalOf(element.name, *value);
      if (!why.empty()) {
        refused_.push_back(std::string(element.name) + ": '" + ShownElementValue(element.name, *value) +
                           "' refused – " + why);
      }
    }
  }
  if (!refused_.empty()) {
    std::string text;
    for (const std::string& refusal : refused_) text += (text.empty() ? "" : "; ") + refusal;
    shell_.ShowStatus(" NOTE: config file: " + text, clRed);
    trace_.AppendTrace("NOTE: config file not applied: " + text + "\n");
    return result;
  }

  // The editors take the file's values as they are: no editor's rule changes another
  // setting meanwhile (a time bar choosing a sensor mode, a sensor switching the
  // hospital option off), so what the file holds is what write all writes.
  const TFillingEditors filling(state_);
  for (const TLoadStep& step : LoadSteps()) {
    switch (step.kind) {
      case TLoadStep::Kind::Element: {
        const TConfigElement& element = *FindConfigElement(step.element);
        if (mode == TApply::All || element.inTemplate) ApplyElement(root, element);
        break;
      }
      case TLoadStep::Kind::FeaturePack:
        if (mode == TApply::All) FeaturePackStep();
        break;
      case TLoadStep::Kind::OptionBoxes:
        OptionBoxesStep();
        break;
    }
  }
  return result;
}

void TConfigFiles::ApplyElement(const CXmlNode& root, const TConfigElement& element) {
  const TConfigControl& control = ControlOf(element, state_.VyxLayout);
  if (std::holds_alternative<std::monostate>(control)) return;
  // The first element of that name counts; without it, or without its value, the
  // editor keeps what it holds.
  const std::optional<std::string> value = root.Child(element.name).Attribute("value");
  const bool connected = state_.LinkState == TLinkState::Ready ||
                         state_.LinkState == TLinkState::AwaitingAnswer;
  if (value) ApplyValue(c_, control, *value, !connected);
}

void TConfigFiles::FeaturePackStep() {
  const long featurePack = editor_rules::ReadNumber(c_.EditFeaturePack->Text(), 16);
  if ((featurePack & 1) == 0) return;
  c_.TabSheetTramveko->SetTabVisible(true);
  state_.FeaturePackValue = featurePack;
}

void TConfigFiles::OptionBoxesStep() {
  SetOptionBoxes(c_, static_cast<unsigned long>(editor_rules::ReadNumber(c_.EditOptionsMorvan->Text(), 16)));
}
