// The language catalogue: loads one language of languages.xml into the window's
// captions, hints and dialog titles and into the text table; the language menu.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/event_table.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/text_table.h"

class TLanguageCatalogue {
public:
  /// dataFolders: where languages.xml is searched after the current directory, in order.
  TLanguageCatalogue(TForm& form, TMainControls& controls, TProgramState& state,
                     std::vector<std::string> dataFolders);

  /// Loads the language with this code (see language.cpp for the steps).
  void LoadLanguage(const std::string& code);
  /// Path of the language file the next load reads: "languages.xml" in the current
  /// directory when present, else the first data folder that holds one.
  std::string LanguageFilePath() const;
  /// Every path the load looks at, in order, as absolute paths: languages.xml in the
  /// current directory, then in each data folder.
  std::vector<std::string> LanguageFileCandidates() const;

  /// The text table.
  const TTextTable& Texts() const { return texts_; }
  /// The text of one key of the text table (text_keys.h).
  const std::string& Text(std::string_view key) const { return texts_.Text(key); }
  /// The same, or fallback while the language file has no text for the key.
  std::string TextOr(std::string_view key, std::string_view fallback) const {
    const std::string& text = texts_.Text(key);
    return text.empty() ? std::string(fallback) : text;
  }
  /// Captions kept by the last load for the dialogue: TabSheetTAG and SpeedButtonStart
  /// after the component walk.
  const std::string& KeptTagCaption() const { return keptTagCaption_; }
  const std::string& KeptStartCaption() const { return keptStartCaption_; }
  /// The four ring types of ComboBoxRingType in the loaded language.
  std::vector<std::string> RingTypeTexts() const;
  /// The error text of the last load that failed ("" after a good one).
  const std::string& LanguageErrorText() const { return languageErrorText_; }

  /// Called with the code after the technician chose a language in the menu (the
  /// window remembers it for the next start).
  std::function<void(const std::string&)> OnLanguageChosen;

  /// Where texts for the platform debugger go (the language file's parse result).
  std::function<void(const std::string&)> OnDebugOutput;

  // The language menu.
  void SpracheDeClick(TComponent* Sender);
  void SpracheEnClick(TComponent* Sender);
  void SpracheRuClick(TComponent* Sender);
  void Spanisch1Click(TComponent* Sender);
  void Franzsisch1Click(TComponent* Sender);
  void Italienisch1Click(TComponent* Sender);

private:
  void SelectLanguage(TMenuItem* item, const char* code);
  /// After a switch: the list items, the feature pack's name and the battery display
  /// that the dialogue filled get the new language's texts (before: the old table).
  void RetranslateShownTexts(const TTextTable& before);

  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  std::vector<std::string> dataFolders_;
  TTextTable texts_;
  std::string keptTagCaption_;
  std::string keptStartCaption_;
  std::string languageErrorText_;
};

inline constexpr TEventRow<TLanguageCatalogue> kLanguageCatalogueEvents[] = {
    {"Deutsch1",     TEventKind::OnClick, &TLanguageCatalogue::SpracheDeClick},
    {"Englisch1",    TEventKind::OnClick, &TLanguageCatalogue::SpracheEnClick},
    {"Russisch1",    TEventKind::OnClick, &TLanguageCatalogue::SpracheRuClick},
    {"Spanisch1",    TEventKind::OnClick, &TLanguageCatalogue::Spanisch1Click},
    {"Franzsisch1",  TEventKind::OnClick, &TLanguageCatalogue::Franzsisch1Click},
    {"Italienisch1", TEventKind::OnClick, &TLanguageCatalogue::Italienisch1Click},
};
