// The configuration files: save the editors to a file, load a file into the editors
// (identity included), and apply a file as a template (the settings without the
// handset's identity, so that one file programs many handsets in turn). None of this
// talks to the handset; the technician writes the loaded values with the write
// actions.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_elements.h"
#include "ui/event_table.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"
#include "ui/trace_sink.h"
#include "xml/xml_access.h"

/// What an editor takes of a number typed into it: whole numbers from min to max, in
/// steps of step from min. A file's value beyond that would be clamped or rounded by
/// the editor and written as another value; loading refuses the file instead.
struct TNumberRule {
  const char* element;
  long min;
  long max;
  long step;
};

/// The rule of each numeric element, from the editors' limits.
std::span<const TNumberRule> NumberRules();

/// The settings keys under which the load and the template dialog remember their last
/// file (the whole path).
inline constexpr std::string_view kLoadFileSetting = "loadFile";
inline constexpr std::string_view kTemplateFileSetting = "templateFile";

/// The top element of every configuration file.
inline constexpr const char* kConfigRootElement = "wurzelKAVELIN";

class TConfigFiles {
public:
  TConfigFiles(TForm& form, TMainControls& controls, TProgramState& state, TShell& shell,
               ITraceSink& trace);

  /// File menu: apply a file as a template, load a file, save to a file. Each asks
  /// for the file with its dialog first; a cancelled dialog changes nothing. Load
  /// (OpenDialogConfig) and template (OpenDialogTemplate) have a dialog each, which
  /// opens in the folder of the file last chosen in it and proposes that file.
  /// A file that was applied names itself in the status line and in the window's
  /// title (TProgramState::LoadedFile).
  void TemplateLadenClick(TComponent* Sender);
  void KonfigLadenClick(TComponent* Sender);
  void SpeichernunterClick(TComponent* Sender);

  /// The per-user settings file (ui/user_settings.h) in which both dialogs remember
  /// their last file for the next start; reads what it remembers into the dialogs.
  /// "" = nothing is remembered beyond this window.
  void UseSettingsFile(const std::string& path);

  // ---- The same without dialogs (the headless session, tests). ----

  /// The file name the save dialog proposes for a serial number: config_%07d.xml.
  static std::string ProposedFileName(long serialNumber);
  /// The configuration document of the editors as they stand (after putting the
  /// options word into its hidden edit), for the active layout.
  CXmlNode BuildDocument();
  /// Saves the editors to path, owner-only (a replaced file that others could read is
  /// said so in the trace), and reports a failure (see SpeichernunterClick).
  /// Returns the writer's result.
  TXmlResultCode Save(const std::string& path);
  /// Loads path into the editors: every element, with the feature-pack and
  /// options-box steps. Returns the parse result; the steps that do not depend on
  /// the file run whatever it is.
  XmlResult Load(const std::string& path);
  /// Applies path as a template: the settings without the identity, then enables the
  /// off-hook and shock write buttons. Returns the parse result.
  XmlResult ApplyTemplate(const std::string& path);
  /// The values the last load or template refused, one "element: 'value' – rule" each;
  /// a file with any of them applies nothing (its parse result is still returned).
  const std::vector<std::string>& Refused() const { return refused_; }

private:
  /// Runs dialog (opening where its last file was); the existing file chosen, or "".
  std::string ChooseFile(TOpenDialog& dialog, std::string_view setting);
  /// After a load or template from the menu: the status line and the title say which
  /// file the editors now show (nothing when the file was not applied).
  void ShowApplied(const std::string& path, const XmlResult& result, std::string_view textKey,
                   const char* fallback);

  std::vector<std::string> refused_;
  std::string settingsFile_;
  enum class TApply { All, Template };
  XmlResult Apply(const std::string& path, TApply mode);
  void ApplyElement(const CXmlNode& root, const TConfigElement& element);
  void FeaturePackStep();
  void OptionBoxesStep();
  void ReportFileError(int code);

  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  TShell& shell_;
  ITraceSink& trace_;
};

inline constexpr TEventRow<TConfigFiles> kConfigFileEvents[] = {
    {"TemplateLaden",  TEventKind::OnClick, &TConfigFiles::TemplateLadenClick},
    {"KonfigLaden",    TEventKind::OnClick, &TConfigFiles::KonfigLadenClick},
    {"Speichernunter", TEventKind::OnClick, &TConfigFiles::SpeichernunterClick},
};
