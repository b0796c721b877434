// The language catalogue: loading one language of languages.xml into the window's
// captions, hints and dialog titles and into the text table; the language menu.
#include "ui/language.h"

#include <cctype>
#include <filesystem>
#include <system_error>
#include <utility>

#include "xml/xml_access.h"
#include "ui/shell.h"
#include "ui/text_keys.h"

namespace {

constexpr const char* kLanguageFile = "languages.xml";
// The program version the Revision menu item shows: the version of the build, which
// the package carries too (CMake's project version).
constexpr const char* kVersion = KAVO_VERSION;

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Captions of the menus, set from the text table at every load (even when empty).
struct MenuCaption {
  TMenuItem* TMainControls::*item;
  std::string_view key;
};

const MenuCaption kMenuCaptions[] = {
    {&TMainControls::Datei, text_key::labelDatei},
    {&TMainControls::TemplateLaden, text_key::labelDatei1},
    {&TMainControls::KonfigLaden, text_key::labelDatei2},
    {&TMainControls::Speichernunter, text_key::labelDatei3},
    {&TMainControls::AenderungenZeigen, text_key::labelMenuWriteList},
    {&TMainControls::AntwortTakt, text_key::labelMenuAnswerPacing},
    {&TMainControls::BackupOrdner, text_key::labelMenuBackups},
    {&TMainControls::Verlauf, text_key::labelMenuHistory},
    {&TMainControls::Beenden, text_key::labelDatei4},
    {&TMainControls::Sprache, text_key::labelSprache},
    {&TMainControls::Deutsch1, text_key::labelSprache1},
    {&TMainControls::Englisch1, text_key::labelSprache2},
    {&TMainControls::Russisch1, text_key::labelSprache3},
    {&TMainControls::Spanisch1, text_key::labelSprache4},
    {&TMainControls::Franzsisch1, text_key::labelSprache5},
    {&TMainControls::Italienisch1, text_key::labelSprache6},
    {&TMainControls::Hilfe, text_key::labelHilfe},
    {&TMainControls::Anleitung, text_key::labelAnleitung},
    {&TMainControls::About, text_key::labelAbout},
    {&TMainControls::homepage1, text_key::labelHomepage},
    {&TMainControls::URL1, text_key::labelURL1},
    {&TMainControls::URL2, text_key::labelURL2},
};

// Applies a component element to its component (the element exists and has text, or
// only a hint).
void ApplyComponentElement(TComponent* component, const CXmlNode& element) {
  if (component->IsControl()) {
    auto* control = static_cast<TControl*>(component);
    const CXmlNode hint = element.Child("Hint");
    if (!hint.IsEmpty()) {
      control->SetHint(hint.JoinedFragments());
      control->SetShowHint(true);
    } else if (!element.IsEmpty()) {
      control->SetShowHint(false);
    }
  }
  if (element.IsEmpty() || element.FragmentCount() == 0) return;

  switch (component->Kind()) {
    case TComponentKind::Label:
      static_cast<TControl*>(component)->SetCaption(element.JoinedFragments());
      break;
    case TComponentKind::Button:
    case TComponentKind::SpeedButton:
    case TComponentKind::GroupBox:
    case TComponentKind::CheckBox:
    case TComponentKind::RadioButton:
    case TComponentKind::TabSheet:
      static_cast<TControl*>(component)->SetCaption(element.Fragment(0));
      break;
    case TComponentKind::Edit:
      // An edit's element describes the edit: it becomes the hint, never the content.
      static_cast<TControl*>(component)->SetHint(element.Fragment(0));
      break;
    case TComponentKind::OpenDialog:
    case TComponentKind::SaveDialog:
      static_cast<TOpenDialog*>(component)->SetTitle(element.Fragment(0));
      break;
    default:
      break;
  }
}

// The items of the language menu: each language's code and the key of its name.
struct LanguageItem {
  TMenuItem* TMainControls::*item;
  const char* code;
  std::string_view key;
};

const LanguageItem kLanguageItems[] = {
    {&TMainControls::Deutsch1, "DE", text_key::labelSprache1},
    {&TMainControls::Englisch1, "EN", text_key::labelSprache2},
    {&TMainControls::Russisch1, "RU", text_key::labelSprache3},
    {&TMainControls::Spanisch1, "SP", text_key::labelSprache4},
    {&TMainControls::Franzsisch1, "F", text_key::labelSprache5},
    {&TMainControls::Italienisch1, "I", text_key::labelSprache6},
};

// Texts the dialogue puts into lists and edits: on a language switch each is replaced
// by the same key's text in the new language.
const std::string_view kListTextKeys[] = {
    text_key::TabSheetTramveko, text_key::labelBrelquin,       text_key::labelOSKUR,
    text_key::labelNoFeatures,  text_key::labelFeatureUnknown,
};

}  // namespace

std::vector<std::string> TLanguageCatalogue::RingTypeTexts() const {
  // Without a language file the list still names the four signals.
  return {TextOr(text_key::labelRing1, "Beep, 2 kHz, once"),
          TextOr(text_key::labelRing2, "Beep, 1 kHz, slow"),
          TextOr(text_key::labelRing3, "Beep, 1 kHz, medium"),
          TextOr(text_key::labelRing4, "Beep, 1 kHz, quick")};
}

void TLanguageCatalogue::RetranslateShownTexts(const TTextTable& before) {
  // The ring types, by their place in the list (the layout reset fills all four).
  if (c_.ComboBoxRingType->ItemCount() == 4) {
    const int index = c_.ComboBoxRingType->ItemIndex();
    c_.ComboBoxRingType->SetItems(RingTypeTexts());
    c_.ComboBoxRingType->SetItemIndex(index);
  }
  // The feature packs: an entry that is a text of the previous language becomes the
  // new one; names (GAP, BASIC, VIRMA) stay.
  const auto translate = [&](const std::string& text) -> std::string {
    if (text.empty()) return text;
    for (std::string_view key : kListTextKeys) {
      if (before.Text(key) == text && !Text(key).empty()) return Text(key);
    }
    return text;
  };
  std::vector<std::string> packs = c_.ComboBoxFeaturePack->Items();
  for (std::string& pack : packs) pack = translate(pack);
  if (packs != c_.ComboBoxFeaturePack->Items()) {
    const int index = c_.ComboBoxFeaturePack->ItemIndex();
    c_.ComboBoxFeaturePack->SetItems(packs);
    c_.ComboBoxFeaturePack->SetItemIndex(index);
  }
  c_.EditFPVyx->SetText(translate(c_.EditFPVyx->Text()));

  // The battery display, from the keys of the level shown (empty captions: none shown).
  const TBatteryShown& battery = state_.BatteryShown;
  if (battery.wordKey.empty()) return;
  const std::string& word = Text(battery.wordKey);
  const std::string& level = Text(battery.levelKey);
  const std::string& hint = Text(battery.hintKey);
  if (!c_.LabelBatteryVyx->Caption().empty()) {
    c_.LabelBatteryVyx->SetCaption(word + " " + level);
    c_.LabelBattLevelVyxHint->SetCaption(hint);
  }
  if (!c_.LabelBattery->Caption().empty()) {
    c_.LabelBattery->SetCaption(word);
    c_.LabelBatteryLevel->SetCaption(level);
    c_.LabelBattLevelHint->SetCaption(hint);
  }
}

std::string TLanguageCatalogue::LanguageFilePath() const {
  // The current directory first; an installed program keeps its data in a folder of
  // its own, which the program entry passes in.
  if (IsFile(kLanguageFile)) return kLanguageFile;
  for (const std::string& folder : dataFolders_) {
    const std::string candidate = (std::filesystem::path(folder) / kLanguageFile).string();
    if (IsFile(candidate)) return candidate;
  }
  return kLanguageFile;
}

std::vector<std::string> TLanguageCatalogue::LanguageFileCandidates() const {
  std::vector<std::string> paths;
  const auto add = [&paths](const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    const std::string text = (error ? path : absolute).lexically_normal().string();
    for (const std::string& known : paths) {
      if (known == text) return;
    }
    paths.push_back(text);
  };
  add(kLanguageFile);
  for (const std::string& folder : dataFolders_) add(std::filesystem::path(folder) / kLanguageFile);
  return paths;
}

TLanguageCatalogue::TLanguageCatalogue(TForm& form, TMainControls& controls, TProgramState& state,
                                       std::vector<std::string> dataFolders)
    : form_(form), c_(controls), state_(state), dataFolders_(std::move(dataFolders)) {}

void TLanguageCatalogue::LoadLanguage(const std::string& code) {
  // 1. Read the file; a failure leaves an empty document, on which every lookup fails.
  XmlResult result;
  const std::string path = LanguageFilePath();
  const CXmlNode root = XmlParseFile(path, "languages", result);
  if (OnDebugOutput) OnDebugOutput(result.Text());
  state_.XmlErrorLatch = result.code;
  languageErrorText_ = result.Ok() ? "" : result.Text();
  // Without the file every text of the window would be empty: the note says so and
  // where the file was looked for, in English, since no other language is at hand.
  state_.LanguageNote.clear();
  if (result.code == XML_FILE_NOT_FOUND) {
    std::string tried;
    for (const std::string& candidate : LanguageFileCandidates()) {
      tried += (tried.empty() ? "" : ", ") + candidate;
    }
    state_.LanguageNote = std::string(kLanguageFile) + ": " + result.Text() +
                          ". The program's texts are missing; it was looked for in: " + tried;
  } else if (!result.Ok()) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    state_.LanguageNote = std::string(kLanguageFile) + ": " + result.Text() +
                          ". The program's texts are missing or incomplete; the file read was " +
                          (error ? path : absolute.lexically_normal().string());
  }

  // 2. The chosen language.
  const CXmlNode language = root.ChildWith("language", "name", code);

  // 3. Captions, hints and titles of the components, in component order.
  const std::vector<TComponent*> components = form_.ComponentList();
  for (TComponent* component : components) {
    ApplyComponentElement(component, language.Child(component->Name()));
  }

  // 4. Captions the dialogue restores later.
  keptTagCaption_ = c_.TabSheetTAG->Caption();
  keptStartCaption_ = c_.SpeedButtonStart->Caption();

  // 5. The text table; a missing key keeps the previous language's text.
  const TTextTable before = texts_;
  for (std::string_view key : TTextTable::Keys()) {
    const CXmlNode element = language.Child(std::string(key));
    if (!element.IsEmpty()) texts_.SetText(key, element.Fragment(0));
  }

  // 6. Window and menu captions, set even when empty.
  form_.SetCaption(TShell::TitleWithFile(Text(text_key::labelTitel), state_.LoadedFile));
  for (const MenuCaption& menu : kMenuCaptions) (c_.*menu.item)->SetCaption(Text(menu.key));
  // Each language is also named in its own words, so that a technician who cannot read
  // the window's language finds their own: "Deutsch (German)" in the English window.
  for (const LanguageItem& entry : kLanguageItems) {
    const std::string& here = Text(entry.key);
    const CXmlNode own = root.ChildWith("language", "name", entry.code).Child(std::string(entry.key));
    const std::string ownName = own.IsEmpty() ? std::string() : own.Fragment(0);
    if (!ownName.empty() && ownName != here) {
      (c_.*entry.item)->SetCaption(here.empty() ? ownName : ownName + " (" + here + ")");
    }
  }
  RetranslateShownTexts(before);

  // 7. The Tramveko page carries the name of the variant's protocol family.
  std::string variant = state_.VariantName;
  for (char& c : variant) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (variant == "BRELQUIN") {
    c_.TabSheetTramveko->SetCaption(Text(text_key::labelBrelquin));
  } else if (variant == "OSKUR") {
    c_.TabSheetTramveko->SetCaption(Text(text_key::labelOSKUR));
  }

  // 8., 9. Status line and the identified handset.
  c_.EditStatusBar->SetText(Text(text_key::labelStatus1));
  state_.IdentifiedSerialNumber = 0;

  // 10. Version item: variant, version word, version number, each followed by a blank.
  c_.Revision->SetCaption(state_.VariantName + " " + Text(text_key::labelVersion) + " " + kVersion +
                          " ");

  // (11. The help items got their texts with the menus in step 6.)
  // 12. The caption the blinking write buttons return to.
  state_.SavedWriteCaption = c_.ButtonAc_W->Caption();
}

void TLanguageCatalogue::SelectLanguage(TMenuItem* item, const char* code) {
  item->SetChecked(true);
  state_.LanguageCode = code;
  LoadLanguage(state_.LanguageCode);
  if (OnLanguageChosen) OnLanguageChosen(state_.LanguageCode);
}

void TLanguageCatalogue::SpracheDeClick(TComponent*) { SelectLanguage(c_.Deutsch1, "DE"); }
void TLanguageCatalogue::SpracheEnClick(TComponent*) { SelectLanguage(c_.Englisch1, "EN"); }
void TLanguageCatalogue::SpracheRuClick(TComponent*) { SelectLanguage(c_.Russisch1, "RU"); }
void TLanguageCatalogue::Spanisch1Click(TComponent*) { SelectLanguage(c_.Spanisch1, "SP"); }
void TLanguageCatalogue::Franzsisch1Click(TComponent*) { SelectLanguage(c_.Franzsisch1, "F"); }
void TLanguageCatalogue::Italienisch1Click(TComponent*) { SelectLanguage(c_.Italienisch1, "I"); }
