// The Hilfe menu: opening the program's HTML help.
#include "ui/shell.h"

void TShell::HilfeExecute(TComponent*) {
  // The menu runs this whenever it is opened, like the help key of the platform; the
  // help page opens on its contents.
  dialogs_.OpenHelp(dialogs_.HelpFilePath());
}
