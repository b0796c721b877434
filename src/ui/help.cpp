// The Hilfe menu: opening the program's HTML help.
#include "ui/form_main.h"

void TFormMain::HilfeExecute(TComponent*) {
  // The menu runs this whenever it is opened, like the help key of the platform; the
  // help page opens on its contents.
  Dialogs().OpenHelp(Dialogs().HelpFilePath());
}
