// What the parts of the dialogue (connection, actions, answers, tick) are built from:
// the window's controls and state, the language, the shell, the layouts, the trace, the
// link and the clock. Each part keeps the same references under the same names.
#pragma once

#include "dialogue/clock.h"
#include "dialogue/link.h"
#include "dialogue/trace.h"
#include "ui/language.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

/// The references a part of the dialogue is built from.
struct TDialogueContext {
  TForm& form;
  TMainControls& controls;
  TProgramState& state;
  const TLanguageCatalogue& language;
  TShell& shell;
  TLayouts& layouts;
  TTrace& trace;
  TLink& link;
  IClock& clock;
};

/// The base of a dialogue part: the context's references as members.
class TDialoguePart {
protected:
  explicit TDialoguePart(const TDialogueContext& context)
      : form_(context.form),
        c_(context.controls),
        state_(context.state),
        language_(context.language),
        shell_(context.shell),
        layouts_(context.layouts),
        trace_(context.trace),
        link_(context.link),
        clock_(context.clock) {}

  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TLayouts& layouts_;
  TTrace& trace_;
  TLink& link_;
  IClock& clock_;
};
