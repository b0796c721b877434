// The Hilfe menu: opening the program's HTML guide in the language in force.
#include "ui/help_page.h"
#include "ui/shell.h"

void TShell::HilfeExecute(TComponent*) {
  // The menu runs this whenever it is opened, like the help key of the platform; the
  // guide opens on its contents, in the window's language (English where that
  // language has no guide yet).
  dialogs_.OpenHelp(HelpPageForLanguage(dialogs_.HelpFilePath(), state_.LanguageCode));
}
