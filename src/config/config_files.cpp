#include "config/config_files.h"

#include <sys/stat.h>

#include <cstdio>

#include "config/config_elements.h"
#include "editors/editor_rules.h"
#include "editors/option_word.h"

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
// or click handling runs as after the technician's input (a list's selection runs
// none). A flag is set only by exactly "true".
//
// A value that the control already shows runs the same handling as a changed one:
// the editors may show a value the handset does not hold (after a factory reset, or
// with another handset in the cradle), and write all has to write what the file
// holds, not only what differs from the editors.
void ApplyValue(TMainControls& c, const TConfigControl& control, const std::string& value) {
  struct Visitor {
    TMainControls& c;
    const std::string& value;
    void operator()(std::monostate) const {}
    void operator()(TEdit* TMainControls::*member) const {
      TEdit* edit = c.*member;
      if (edit->Text() == value) {
        FireEvent(edit->OnChange, edit);
      } else {
        edit->SetText(value);
      }
    }
    void operator()(TCheckBox* TMainControls::*member) const {
      TCheckBox* box = c.*member;
      if (box->Checked() == (value == "true")) {
        FireEvent(box->OnClick, box);
      } else {
        box->SetChecked(value == "true");
      }
    }
    void operator()(TRadioButton* TMainControls::*member) const {
      // Unchecking by program runs nothing, changed or not.
      TRadioButton* button = c.*member;
      if (button->Checked() && value == "true") {
        FireEvent(button->OnClick, button);
      } else {
        button->SetChecked(value == "true");
      }
    }
    void operator()(TComboBox* TMainControls::*list) const {
      (c.*list)->SetItemIndex(static_cast<int>(editor_rules::ReadNumber(value)));
    }
  };
  std::visit(Visitor{c, value}, control);
}

bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return !path.empty() && stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

TConfigFiles::TConfigFiles(TMainControls& controls, TProgramState& state, TShell& shell,
                           ITraceSink& trace)
    : c_(controls), state_(state), shell_(shell), trace_(trace) {}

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
  // The file holds the authentication code and the PIN: a new file is the owner's only.
  const TXmlResultCode result = XmlWriteFile(BuildDocument(), path, TNewFileAccess::OwnerOnly);
  // Only the first failure is reported until the latch is cleared (a language load).
  if (state_.XmlErrorLatch == XML_OK) {
    state_.XmlErrorLatch = result;
    if (XmlFailed(result)) ReportFileError(result);
  }
  return result;
}

void TConfigFiles::ReportFileError(int code) {
  shell_.ShowStatus(std::string(" NOTE: config file: ") + XmlErrorText(code), clRed);
  trace_.AppendTrace(std::string("NOTE: config file: ") + XmlErrorText(code) + "\n");
}

// ---- Load and template ----

void TConfigFiles::KonfigLadenClick(TComponent*) {
  if (!c_.OpenDialogConfig->Execute()) return;
  if (!IsExistingFile(c_.OpenDialogConfig->FileName())) return;
  Load(c_.OpenDialogConfig->FileName());
}

void TConfigFiles::TemplateLadenClick(TComponent*) {
  if (!c_.OpenDialogConfig->Execute()) return;
  if (!IsExistingFile(c_.OpenDialogConfig->FileName())) return;
  ApplyTemplate(c_.OpenDialogConfig->FileName());
}

XmlResult TConfigFiles::Load(const std::string& path) { return Apply(path, TApply::All); }

XmlResult TConfigFiles::ApplyTemplate(const std::string& path) {
  const XmlResult result = Apply(path, TApply::Template);
  c_.ButtonOffHook_W->SetEnabled(true);
  c_.ButtonShocksMorvan_W->SetEnabled(true);
  return result;
}

XmlResult TConfigFiles::Apply(const std::string& path, TApply mode) {
  XmlResult result;
  const CXmlNode root = XmlParseFile(path, kConfigRootElement, result);
  // A file that cannot be read applies nothing; the steps that read the editors still
  // run. The technician is told, so that an unreadable file is not taken for loaded.
  if (result.Failed()) ReportFileError(result.code);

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
  if (value) ApplyValue(c_, control, *value);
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
