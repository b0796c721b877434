// The two layouts of the window (Vyx: one page for the common model; standard: the full
// page set), the layout reset, the Easy switch and the pending-changes guard.
#pragma once

#include "ui/dialogs.h"
#include "ui/event_table.h"
#include "ui/language.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"

class TLayouts {
public:
  TLayouts(TForm& form, TMainControls& controls, TProgramState& state,
           const TLanguageCatalogue& language, IDialogs& dialogs);

  /// Puts every page and editor into its initial state for the current layout.
  void LayoutReset();
  /// Before disconnecting or quitting: true when the technician chose to stay.
  bool PendingChangesGuard();

  void CheckBoxEasyClick(TComponent* Sender);

private:
  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  const TLanguageCatalogue& language_;
  IDialogs& dialogs_;
};

inline constexpr TEventRow<TLayouts> kLayoutEvents[] = {
    {"CheckBoxEasy", TEventKind::OnClick, &TLayouts::CheckBoxEasyClick},
};
