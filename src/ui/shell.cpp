/*
 * Turns the command line and the remembered language into program state, then puts the window into
 * its first visible state. ReadCommandLine and ChooseStartLanguage write to the shared
 * TProgramState and mark the language menu, while StartView reads the XML error and note from that
 * state, so the language load must have stored them before it runs. The title helpers are static
 * and work on strings alone, independent of the window.
 */
#include "ui/shell.h"

#include <cctype>
#include <string_view>

#include "xml/xml_access.h"

namespace {

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TShell::TShell(TMainControls& controls, TProgramState& state, IDialogs& dialogs,
               ITraceSink& trace)
    : c_(controls), state_(state), dialogs_(dialogs), trace_(trace) {}

bool TShell::ReadCommandLine(const std::vector<std::string>& arguments) {
  bool languageGiven = false;
  struct LanguageWord {
    const char* word;
    TMenuItem* item;  // nullptr: the menu stays as it is
  };
  const LanguageWord languages[] = {
      {"DE", nullptr},      {"EN", c_.Englisch1},  {"RU", c_.Russisch1},
      {"SP", c_.Spanisch1}, {"F", c_.Franzsisch1}, {"I", c_.Italienisch1},
  };
  // Words are applied in order, so a later language word overrides the code set by an earlier one;
  // a word that matches nothing is ignored.
  for (const std::string& argument : arguments) {
    const std::string word = UpperAscii(argument);
    if (word == "TEST") {
      state_.VariantName = argument;  // as typed: "test" stays lower case
    } else if (word == "LOGFILE") {
      state_.LogFileFlag = true;
    } else if (word == "ADVANCED") {
      state_.VyxLayout = false;
    } else if (word == "SIMULATE" || word.rfind("SIMULATE=", 0) == 0) {
      state_.SimulateHandset = true;
      // Cut from argument, not from the upper-case word, so the profile keeps its letter case.
      // "SIMULATE=" has 9 characters: "simulate=gap" gives "gap", while "SIMULATE" and "SIMULATE="
      // both give "".
      state_.SimulatedProfile = argument.size() > 9 ? argument.substr(9) : std::string();
    } else {
      for (const LanguageWord& language : languages) {
        if (word != language.word) continue;
        state_.LanguageCode = language.word;
        languageGiven = true;
        if (language.item) {
          language.item->SetEnabled(true);
          language.item->SetVisible(true);
          language.item->SetChecked(true);
        }
        break;
      }
    }
  }
  return languageGiven;
}

void TShell::ChooseStartLanguage(const std::string& code) {
  const struct {
    const char* code;
    TMenuItem* item;
  } items[] = {
      {"DE", c_.Deutsch1},  {"EN", c_.Englisch1},   {"RU", c_.Russisch1},
      {"SP", c_.Spanisch1}, {"F", c_.Franzsisch1}, {"I", c_.Italienisch1},
  };
  for (const auto& entry : items) {
    // The comparison is exact: "en" matches nothing, and an unknown code leaves both the state and
    // the menu as they were.
    if (code != entry.code) continue;
    state_.LanguageCode = entry.code;
    entry.item->SetEnabled(true);
    entry.item->SetVisible(true);
    entry.item->SetChecked(true);
    return;
  }
}

void TShell::StartView() {
  if (state_.XmlErrorLatch != XML_OK) {
    const std::string note = state_.LanguageNote.empty()
                                 ? "languages.xml: " + std::string(XmlErrorText(state_.XmlErrorLatch))
                                 : state_.LanguageNote;
    ShowStatus(" NOTE: " + note, clRed);
    trace_.AppendTrace("NOTE: " + note + "\n");
  }
  c_.PageControlMain->SetActivePage(c_.TabSheetPC_COM);
  c_.ComboBoxComPort->SetEnabled(true);
  c_.SpeedButtonStart->SetEnabled(false);
  c_.ButtonCOMRefresh->SetEnabled(true);
  c_.ButtonNext->SetEnabled(true);
  c_.ButtonPrev->SetEnabled(true);
  c_.RichEditManualAnswer->Clear();
  // Only after a good load, because white would otherwise cover the red that ShowStatus has just
  // set for the note.
  if (state_.XmlErrorLatch == XML_OK) c_.EditStatusBar->SetColor(clWhite);
}

std::string TShell::TextOr(std::string_view key, std::string_view fallback) const {
  // texts_ is null until SetTexts is called; an empty text counts as missing, so both cases end in
  // the fallback.
  const std::string text = texts_ ? texts_->Text(key) : std::string();
  return text.empty() ? std::string(fallback) : text;
}

namespace {
constexpr std::string_view kTitleFileMark = " \xe2\x80\x93 ";  // " – "
}  // namespace

std::string TShell::TitleWithFile(const std::string& title, const std::string& file) {
  if (file.empty()) return title;
  return title + std::string(kTitleFileMark) + file;
}

std::string TShell::TitleWithoutFile(const std::string& title, const std::string& file) {
  if (file.empty()) return title;
  const std::string end = std::string(kTitleFileMark) + file;
  // The length test comes first because the unsigned subtraction would wrap for a title shorter
  // than the ending. With file "a.xml" the ending is 10 bytes (5 for the mark), so an 11-byte "T –
  // a.xml" is cut back to "T".
  if (title.size() < end.size() || title.compare(title.size() - end.size(), end.size(), end) != 0) {
    return title;
  }
  return title.substr(0, title.size() - end.size());
}

void TShell::ShowStatus(const std::string& text, TColor color) {
  c_.EditStatusBar->SetColor(color);
  c_.EditStatusBar->SetText(text);
}
