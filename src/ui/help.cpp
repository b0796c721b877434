// The guide: the Hilfe menu's item Anleitung (F1) opens the program's HTML guide in the
// language in force.
#include <string>

#include "ui/help_page.h"
#include "ui/shell.h"
#include "ui/text_keys.h"

void TShell::HilfeExecute(TComponent*) {
  // The guide of the window's language (English where that language has none). The
  // menu Hilfe itself only opens; its item runs this.
  const std::string page = HelpPageForLanguage(dialogs_.HelpFilePath(), state_.LanguageCode);
  if (dialogs_.OpenHelp(page)) return;
  // No browser took the page (none installed, none the desktop can start) or there is
  // no guide at all: the status line says so, with the page to open by hand.
  std::string text = texts_ ? texts_->Text(text_key::labelNoBrowser) : std::string();
  const std::string::size_type mark = text.find("%1");
  if (mark != std::string::npos) text.replace(mark, 2, page.empty() ? std::string("-") : page);
  ShowStatus(text, clRed);
}
