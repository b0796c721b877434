// Every text the window shows comes from the language catalogue, in the language the
// technician chose: the shipped languages.xml loaded in each of the six languages, and
// every caption, hint, list item, dialog title and text-table text compared with the
// same place in the other languages. A text that is the same as another language's is
// one that was not translated, unless it is made only of names that every language
// writes alike (product and protocol names, abbreviations, units, numbers).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "ui/text_table.h"

namespace {

const std::string kShippedFile = std::string(KAVO_SOURCE_DIR) + "/data/languages.xml";

struct Language {
  const char* code;
  const char* item;  // the item of the language menu
};
const Language kLanguages[] = {{"DE", "Deutsch1"},  {"EN", "Englisch1"},
                               {"RU", "Russisch1"}, {"SP", "Spanisch1"},
                               {"F", "Franzsisch1"}, {"I", "Italienisch1"}};

// Words every language writes alike: names of the product, its protocols and feature
// packs, the languages' own names, standard abbreviations and units, and the few
// technical words these languages share (checked to be correct in each).
const std::set<std::string> kSameInEveryLanguage = {
    "Programmer", "Deutsch", "English", "Русский", "Español", "Français", "Italiano",
    "Audio", "Firmware", "Version", "File", "Options", "Mode", "Modo", "Temperatura", "Pila",
    "Easy", "DECT", "GAP",  "PIN", "SARI", "PARK", "PLI", "RSSI", "IPEI", "AC",  "DTMF",
    "Tramveko", "Brelquin", "OSKUR", "VIRMA", "BASIC", "Vyx", "VYX", "Kavelin", "kavo",
    "Morvan", "MORVAN", "ms", "s", "N", "USB", "PC", "COM", "Hz", "kHz", "mV", "dB", "ID",
    "OK", "SOS", "SMS", "LED", "XML", "URL", "www", "kavelin", "com", "de", "http", "https"};

// Whether every word of the text (runs of letters) is one of kSameInEveryLanguage.
bool OnlyNames(const std::string& text) {
  std::string word;
  const auto wordOk = [&] { return word.empty() || kSameInEveryLanguage.count(word) > 0; };
  for (unsigned char c : text) {
    if (std::isalpha(c) || c >= 0x80) {
      word += static_cast<char>(c);
      continue;
    }
    if (!wordOk()) return false;
    word.clear();
  }
  return wordOk();
}

using TTexts = std::map<std::string, std::string>;  // place -> text

// Every text the window shows now, by its place.
TTexts ShownTexts(TFormMain& form) {
  TTexts texts;
  texts["window"] = form.Caption();
  for (TComponent* component : form.ComponentList()) {
    const std::string name = component->Name();
    if (component->Kind() == TComponentKind::MenuItem) {
      const auto* item = static_cast<TMenuItem*>(component);
      texts[name + " caption"] = item->Caption();
      continue;
    }
    if (component->Kind() == TComponentKind::OpenDialog ||
        component->Kind() == TComponentKind::SaveDialog) {
      texts[name + " title"] = static_cast<TOpenDialog*>(component)->Title();
      continue;
    }
    if (!component->IsControl()) continue;
    const auto* control = static_cast<TControl*>(component);
    if (KindShowsCaption(component->Kind())) texts[name + " caption"] = control->Caption();
    if (control->ShowHint()) texts[name + " hint"] = control->Hint();
    if (component->Kind() == TComponentKind::ComboBox && component != form.ComboBoxComPort) {
      const auto& items = static_cast<TComboBox*>(component)->Items();
      for (std::size_t i = 0; i < items.size(); ++i) {
        texts[name + " item " + std::to_string(i)] = items[i];
      }
    }
  }
  texts["status line"] = form.EditStatusBar->Text();
  for (std::string_view key : TTextTable::Keys()) {
    texts["key " + std::string(key)] = form.Language().Text(key);
  }
  return texts;
}

TEST(LanguageWalk, EveryShownTextIsInTheWindowsOwnLanguage) {
  ASSERT_TRUE(std::filesystem::exists(kShippedFile));
  apptest::TempWorkDir dir;
  std::filesystem::copy_file(kShippedFile, dir.Path() / "languages.xml");
  apptest::ScriptedDialogs dialogs;
  // The standard layout shows every page, the Vyx layout its own: both are walked.
  for (const char* layout : {"ADVANCED", ""}) {
    SCOPED_TRACE(layout);
    auto form = apptest::MakeForm({layout}, &dialogs);
    std::map<std::string, TTexts> byLanguage;
    for (const Language& language : kLanguages) {
      static_cast<TMenuItem*>(form->FindComponent(language.item))->Click();
      ASSERT_EQ(form->State().LanguageCode, language.code);
      byLanguage[language.code] = ShownTexts(*form);
    }
    std::string found;
    int count = 0;
    for (const auto& [place, text] : byLanguage["DE"]) {
      (void)text;
      for (std::size_t a = 0; a < std::size(kLanguages); ++a) {
        for (std::size_t b = a + 1; b < std::size(kLanguages); ++b) {
          const std::string& left = byLanguage[kLanguages[a].code][place];
          const std::string& right = byLanguage[kLanguages[b].code][place];
          if (left.empty() || left != right || OnlyNames(left)) continue;
          ++count;
          found += "\n  " + place + ": " + kLanguages[a].code + " = " + kLanguages[b].code +
                   " = \"" + left + "\"";
        }
      }
    }
    EXPECT_EQ(count, 0) << "texts the same in two languages:" << found;
    // Every place shows a text in every language (none left empty by the catalogue).
    for (const Language& language : kLanguages) {
      for (std::string_view key : TTextTable::Keys()) {
        EXPECT_FALSE(byLanguage[language.code]["key " + std::string(key)].empty())
            << language.code << ": " << key;
      }
    }
  }
}

// Texts the dialogue put into the lists and the Vyx page's feature-pack field follow a
// switch; an entry that is a name (GAP) stays, and so does the chosen entry.
TEST(LanguageWalk, ListTextsTheDialogueFilledInFollowASwitch) {
  apptest::TempWorkDir dir;
  std::filesystem::copy_file(kShippedFile, dir.Path() / "languages.xml");
  apptest::ScriptedDialogs dialogs;
  auto form = apptest::MakeForm({"ADVANCED"}, &dialogs);
  const auto text = [&](std::string_view key) { return form->Language().Text(key); };
  form->ComboBoxFeaturePack->SetItems({"GAP", text("labelNoFeatures"), text("labelFeatureUnknown")});
  form->ComboBoxFeaturePack->SetItemIndex(2);
  form->EditFPVyx->SetText(text("labelFeatureUnknown"));
  form->ComboBoxRingType->SetItemIndex(3);
  for (const Language& language : kLanguages) {
    SCOPED_TRACE(language.code);
    static_cast<TMenuItem*>(form->FindComponent(language.item))->Click();
    const std::vector<std::string> packs = {"GAP", text("labelNoFeatures"), text("labelFeatureUnknown")};
    EXPECT_EQ(form->ComboBoxFeaturePack->Items(), packs);
    EXPECT_EQ(form->ComboBoxFeaturePack->ItemIndex(), 2);
    EXPECT_EQ(form->EditFPVyx->Text(), text("labelFeatureUnknown"));
    EXPECT_EQ(form->ComboBoxRingType->Item(3), text("labelRing4"));
    EXPECT_EQ(form->ComboBoxRingType->ItemIndex(), 3);
  }
}

// The exception list is only for names: a sentence that contains one is still checked.
TEST(LanguageWalk, OnlyNamesAreExempt) {
  EXPECT_TRUE(OnlyNames("Easy"));
  EXPECT_TRUE(OnlyNames("PARK (PLI)"));
  EXPECT_TRUE(OnlyNames("19200/8N1"));
  EXPECT_TRUE(OnlyNames("<"));
  EXPECT_FALSE(OnlyNames("Read"));
  EXPECT_FALSE(OnlyNames("GAP protocol"));
  EXPECT_FALSE(OnlyNames("Protocol DECT"));
}

}  // namespace
