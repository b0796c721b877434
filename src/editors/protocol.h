// Protocol, range and feature pack: the Tramveko protocol, the range alarm and the
// feature pack.
#pragma once

#include "editors/editor_group.h"
#include "ui/event_table.h"

// Keeps the Tramveko, range-alarm, dial-pause and feature-pack controls in step and enables their
// read and write buttons when a value changes. Each Tramveko value is a bar and an edit that
// update each other: the bar writes its position as text, the edit moves the bar, and this stops
// once both agree. A pack chosen in the list is only written into its edit as text, and the edit's
// own change method then deals with the buttons.
class TProtocolEditors {
public:
  explicit TProtocolEditors(const TEditorContext& context);

  void CheckBoxTKProtokollClick(TComponent* Sender);
  void ScrollBarTK_BS_AnzahlChange(TComponent* Sender);
  void EditTK_BS_AnzahlChange(TComponent* Sender);
  void ScrollBarTK_BS_LaengeChange(TComponent* Sender);
  void EditTK_BS_LaengeChange(TComponent* Sender);
  void ScrollBarTK_DTMF_OnChange(TComponent* Sender);
  void EditTK_DTMF_OnChange(TComponent* Sender);
  void ScrollBarTK_DTMF_OffChange(TComponent* Sender);
  void EditTK_DTMF_OffChange(TComponent* Sender);
  void ScrollBarTK_DTMF_VolChange(TComponent* Sender);
  void EditTK_DTMF_VolChange(TComponent* Sender);
  // A checked box means off, so it disables both range edits, while the buttons are enabled for
  // either state.
  void CheckBoxRangeOffClick(TComponent* Sender);
  // Typing 0 while the off box is checked first unchecks it, then checks it again once the number
  // has been read.
  void EditRangeAlChange(TComponent* Sender);
  void EditRangeRssiChange(TComponent* Sender);
  void CheckBoxDialPauseClick(TComponent* Sender);
  void ComboBoxFeaturePackChange(TComponent* Sender);
  void EditFeaturePackChange(TComponent* Sender);

private:
  void TramvekoBarChange(TScrollBar* bar, TEdit* edit);
  // The position is read back from the bar because the bar may limit value further; the DTMF
  // volume depends on this.
  void TramvekoEditChange(TScrollBar* bar, TEdit* edit, int value);

  TEditorContext context_;
  TMainControls& c_;
};

inline constexpr TEventRow<TProtocolEditors> kProtocolEditorEvents[] = {
    {"CheckBoxTKProtokoll", TEventKind::OnClick,  &TProtocolEditors::CheckBoxTKProtokollClick},
    {"ScrollBarTK_BS_Anzahl", TEventKind::OnChange, &TProtocolEditors::ScrollBarTK_BS_AnzahlChange},
    {"EditTK_BS_Anzahl",      TEventKind::OnChange, &TProtocolEditors::EditTK_BS_AnzahlChange},
    {"ScrollBarTK_BS_Laenge", TEventKind::OnChange, &TProtocolEditors::ScrollBarTK_BS_LaengeChange},
    {"EditTK_BS_Laenge",      TEventKind::OnChange, &TProtocolEditors::EditTK_BS_LaengeChange},
    {"ScrollBarTK_DTMF_On",   TEventKind::OnChange, &TProtocolEditors::ScrollBarTK_DTMF_OnChange},
    {"EditTK_DTMF_On",        TEventKind::OnChange, &TProtocolEditors::EditTK_DTMF_OnChange},
    {"ScrollBarTK_DTMF_Off",  TEventKind::OnChange, &TProtocolEditors::ScrollBarTK_DTMF_OffChange},
    {"EditTK_DTMF_Off",       TEventKind::OnChange, &TProtocolEditors::EditTK_DTMF_OffChange},
    {"ScrollBarTK_DTMF_Vol",  TEventKind::OnChange, &TProtocolEditors::ScrollBarTK_DTMF_VolChange},
    {"EditTK_DTMF_Vol",       TEventKind::OnChange, &TProtocolEditors::EditTK_DTMF_VolChange},
    {"CheckBoxRangeOff",    TEventKind::OnClick,  &TProtocolEditors::CheckBoxRangeOffClick},
    {"EditRangeAl",         TEventKind::OnChange, &TProtocolEditors::EditRangeAlChange},
    {"EditRangeRssi",       TEventKind::OnChange, &TProtocolEditors::EditRangeRssiChange},
    {"CheckBoxDialPause",   TEventKind::OnClick,  &TProtocolEditors::CheckBoxDialPauseClick},
    {"ComboBoxFeaturePack", TEventKind::OnChange, &TProtocolEditors::ComboBoxFeaturePackChange},
    {"EditFeaturePack",     TEventKind::OnChange, &TProtocolEditors::EditFeaturePackChange},
};
