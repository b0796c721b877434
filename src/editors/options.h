// Options and alarm sensors: the option boxes and the sensors with their times.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

class TOptionEditors {
public:
  explicit TOptionEditors(const TEditorContext& context);

  void CheckBoxSpecLocReqChange(TComponent* Sender);

private:
  TEditorContext context_;
  TMainControls& c_;
};

inline constexpr TEventRow<TOptionEditors> kOptionEditorEvents[] = {
    {"CheckBoxSpecLocReq", TEventKind::OnClick, &TOptionEditors::CheckBoxSpecLocReqChange},
};
