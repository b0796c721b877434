// The language catalogue: loading one language of languages.xml into the window's
// captions, hints and dialog titles and into the text table; the language menu.
#include <cctype>
#include <filesystem>
#include <system_error>

#include "config/xml_access.h"
#include "ui/form_main.h"

namespace {

constexpr const char* kLanguageFile = "languages.xml";
// The program version the Revision menu item shows.
constexpr const char* kVersion = "3.2";

bool IsFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Captions of the menus, set from the text table at every load (even when empty).
struct MenuCaption {
  TMenuItem* TFormMain::*item;
  const char* key;
};

const MenuCaption kMenuCaptions[] = {
    {&TFormMain::Datei, "labelDatei"},          {&TFormMain::TemplateLaden, "labelDatei1"},
    {&TFormMain::KonfigLaden, "labelDatei2"},   {&TFormMain::Speichernunter, "labelDatei3"},
    {&TFormMain::Beenden, "labelDatei4"},       {&TFormMain::Sprache, "labelSprache"},
    {&TFormMain::Deutsch1, "labelSprache1"},    {&TFormMain::Englisch1, "labelSprache2"},
    {&TFormMain::Russisch1, "labelSprache3"},   {&TFormMain::Spanisch1, "labelSprache4"},
    {&TFormMain::Franzsisch1, "labelSprache5"}, {&TFormMain::Italienisch1, "labelSprache6"},
    {&TFormMain::Hilfe, "labelHilfe"},          {&TFormMain::About, "labelAbout"},
    {&TFormMain::homepage1, "labelHomepage"},   {&TFormMain::URL1, "labelURL1"},
    {&TFormMain::URL2, "labelURL2"},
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

}  // namespace

std::string TFormMain::LanguageFilePath() const {
  // The current directory first; an installed program keeps its data in a folder of
  // its own, which the program entry passes in.
  if (IsFile(kLanguageFile)) return kLanguageFile;
  for (const std::string& folder : dataFolders_) {
    const std::string candidate = (std::filesystem::path(folder) / kLanguageFile).string();
    if (IsFile(candidate)) return candidate;
  }
  return kLanguageFile;
}

void TFormMain::LoadLanguage(const std::string& code) {
  // 1. Read the file; a failure leaves an empty document, on which every lookup fails.
  XmlResult result;
  const CXmlNode root = XmlParseFile(LanguageFilePath(), "languages", result);
  DebugOutput(XmlErrorText(result.code));
  XmlErrorLatch = result.code;
  languageErrorText_ = result.code != 0 ? XmlErrorText(result.code) : "";

  // 2. The chosen language.
  const CXmlNode language = root.ChildWith("language", "name", code);

  // 3. Captions, hints and titles of the components, in component order.
  const std::vector<TComponent*> components = ComponentList();
  for (TComponent* component : components) {
    ApplyComponentElement(component, language.Child(component->Name()));
  }

  // 4. Captions the dialogue restores later.
  keptTagCaption_ = TabSheetTAG->Caption();
  keptStartCaption_ = SpeedButtonStart->Caption();

  // 5. The text table; a missing key keeps the previous language's text.
  for (std::string_view key : TTextTable::Keys()) {
    const CXmlNode element = language.Child(std::string(key));
    if (!element.IsEmpty()) texts_.SetText(key, element.Fragment(0));
  }

  // 6. Window and menu captions, set even when empty.
  SetCaption(Text("labelTitel"));
  for (const MenuCaption& menu : kMenuCaptions) (this->*menu.item)->SetCaption(Text(menu.key));

  // 7. The Tramveko page carries the name of the variant's protocol family.
  std::string variant = VariantName;
  for (char& c : variant) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (variant == "BRELQUIN") {
    TabSheetTramveko->SetCaption(Text("labelBrelquin"));
  } else if (variant == "OSKUR") {
    TabSheetTramveko->SetCaption(Text("labelOSKUR"));
  }

  // 8., 9. Status line and the identified handset.
  EditStatusBar->SetText(Text("labelStatus1"));
  IdentifiedSerialNumber = 0;

  // 10. Version item: variant, version word, version number, each followed by a blank.
  Revision->SetCaption(VariantName + " " + Text("labelVersion") + " " + kVersion + " ");

  // (11. The help items got their texts with the menus in step 6.)
  // 12. The caption the blinking write buttons return to.
  SavedWriteCaption = ButtonAc_W->Caption();
}

void TFormMain::SelectLanguage(TMenuItem* item, const char* code) {
  item->SetChecked(true);
  LanguageCode = code;
  LoadLanguage(LanguageCode);
}

void TFormMain::SpracheDeClick(TComponent*) { SelectLanguage(Deutsch1, "DE"); }
void TFormMain::SpracheEnClick(TComponent*) { SelectLanguage(Englisch1, "EN"); }
void TFormMain::SpracheRuClick(TComponent*) { SelectLanguage(Russisch1, "RU"); }
void TFormMain::Spanisch1Click(TComponent*) { SelectLanguage(Spanisch1, "SP"); }
void TFormMain::Franzsisch1Click(TComponent*) { SelectLanguage(Franzsisch1, "F"); }
void TFormMain::Italienisch1Click(TComponent*) { SelectLanguage(Italienisch1, "I"); }
