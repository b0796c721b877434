// The window's components by name: a struct of typed pointers generated from the form
// description (form_*.inc), as a form compiler generates one for a designed form. It
// holds no behaviour; the features add the handlers (see app/form_main.h).
#pragma once

#include "controls/controls.h"

struct TMainControls {
#define KAVO_CONTROL(Kind, Name, ...) Kind* Name = nullptr;
#define KAVO_MENU(Name, ...) TMenuItem* Name = nullptr;
#define KAVO_TIMER(Name, ...) TTimer* Name = nullptr;
#define KAVO_FILEDIALOG(Kind, Name, ...) Kind* Name = nullptr;
#define KAVO_BAR_STEPS(...)
#include "ui/form_main_layout.inc"
#undef KAVO_BAR_STEPS
#undef KAVO_CONTROL
#undef KAVO_MENU
#undef KAVO_TIMER
#undef KAVO_FILEDIALOG
};

/// Creates every component of the description in component order, owned by form (the
/// parent "FormMain" of a row is form itself), with its stored design, and points the
/// members of controls at them. No handler is wired.
void BuildMainControls(TForm& form, TMainControls& controls);
