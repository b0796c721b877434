// Protocol, range and feature pack: the Tramveko protocol, the range alarm and the
// feature pack.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

class TProtocolEditors {
public:
  explicit TProtocolEditors(const TEditorContext& context);

  void CheckBoxTKProtokollClick(TComponent* Sender);
  void CheckBoxRangeOffClick(TComponent* Sender);
  void EditRangeAlChange(TComponent* Sender);
  void EditRangeRssiChange(TComponent* Sender);
  void EditFeaturePackChange(TComponent* Sender);

private:
  TEditorContext context_;
  TMainControls& c_;
};

inline constexpr TEventRow<TProtocolEditors> kProtocolEditorEvents[] = {
    {"CheckBoxTKProtokoll", TEventKind::OnClick,  &TProtocolEditors::CheckBoxTKProtokollClick},
    {"CheckBoxRangeOff",    TEventKind::OnClick,  &TProtocolEditors::CheckBoxRangeOffClick},
    {"EditRangeAl",         TEventKind::OnChange, &TProtocolEditors::EditRangeAlChange},
    {"EditRangeRssi",       TEventKind::OnChange, &TProtocolEditors::EditRangeRssiChange},
    {"EditFeaturePack",     TEventKind::OnChange, &TProtocolEditors::EditFeaturePackChange},
};
