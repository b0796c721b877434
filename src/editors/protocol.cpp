#include "editors/protocol.h"

#include <optional>
#include <string>

#include "editors/editor_limits.h"
#include "editors/editor_rules.h"
#include "editors/editor_limits.h"
#include "editors/editor_rules.h"
#include "ui/text_keys.h"

TProtocolEditors::TProtocolEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

void TProtocolEditors::CheckBoxTKProtokollClick(TComponent*) {
  c_.ButtonTK_R->SetEnabled(true);
  c_.ButtonTK_W->SetEnabled(true);
  c_.GroupBoxTK->SetEnabled(c_.CheckBoxTKProtokoll->Checked());
}

// The Tramveko values are set with the bars; the read-only edits show them and move the
// bars when the dialogue or a configuration load fills them. Only the bars mark.
void TProtocolEditors::TramvekoBarChange(TScrollBar* bar, TEdit* edit) {
  edit->SetText(std::to_string(bar->Position()));
  c_.ButtonTK_R->SetEnabled(true);
  c_.ButtonTK_W->SetEnabled(true);
}

// The protocol write sends the bar positions: when the bar already holds the clamped
// value (and so runs nothing), the read-only edit is set to it, so that it never shows
// a value other than the one written.
void TProtocolEditors::TramvekoEditChange(TScrollBar* bar, TEdit* edit, int value) {
  bar->SetPosition(value);
  const std::string shown = std::to_string(bar->Position());
  if (edit->Text() != shown) edit->SetText(shown);
}

void TProtocolEditors::ScrollBarTK_BS_AnzahlChange(TComponent*) {
  TramvekoBarChange(c_.ScrollBarTK_BS_Anzahl, c_.EditTK_BS_Anzahl);
}
void TProtocolEditors::EditTK_BS_AnzahlChange(TComponent*) {
  TramvekoEditChange(c_.ScrollBarTK_BS_Anzahl, c_.EditTK_BS_Anzahl, editor_rules::TkBaseStations(c_.EditTK_BS_Anzahl->Text()));
}

void TProtocolEditors::ScrollBarTK_BS_LaengeChange(TComponent*) {
  TramvekoBarChange(c_.ScrollBarTK_BS_Laenge, c_.EditTK_BS_Laenge);
}
void TProtocolEditors::EditTK_BS_LaengeChange(TComponent*) {
  TramvekoEditChange(c_.ScrollBarTK_BS_Laenge, c_.EditTK_BS_Laenge, editor_rules::TkParkLength(c_.EditTK_BS_Laenge->Text()));
}

void TProtocolEditors::ScrollBarTK_DTMF_OnChange(TComponent*) {
  TramvekoBarChange(c_.ScrollBarTK_DTMF_On, c_.EditTK_DTMF_On);
}
void TProtocolEditors::EditTK_DTMF_OnChange(TComponent*) {
  TramvekoEditChange(c_.ScrollBarTK_DTMF_On, c_.EditTK_DTMF_On,
                     editor_rules::TkDtmfMilliseconds(c_.EditTK_DTMF_On->Text()));
}

void TProtocolEditors::ScrollBarTK_DTMF_OffChange(TComponent*) {
  TramvekoBarChange(c_.ScrollBarTK_DTMF_Off, c_.EditTK_DTMF_Off);
}
void TProtocolEditors::EditTK_DTMF_OffChange(TComponent*) {
  TramvekoEditChange(c_.ScrollBarTK_DTMF_Off, c_.EditTK_DTMF_Off,
                     editor_rules::TkDtmfMilliseconds(c_.EditTK_DTMF_Off->Text()));
}

void TProtocolEditors::ScrollBarTK_DTMF_VolChange(TComponent*) {
  TramvekoBarChange(c_.ScrollBarTK_DTMF_Vol, c_.EditTK_DTMF_Vol);
}
void TProtocolEditors::EditTK_DTMF_VolChange(TComponent*) {
  // The bar keeps the volume within its range.
  TramvekoEditChange(c_.ScrollBarTK_DTMF_Vol, c_.EditTK_DTMF_Vol,
                     static_cast<int>(editor_rules::ReadNumber(c_.EditTK_DTMF_Vol->Text())));
}

void TProtocolEditors::CheckBoxRangeOffClick(TComponent*) {
  const bool off = c_.CheckBoxRangeOff->Checked();
  c_.EditRangeAl->SetEnabled(!off);
  c_.EditRangeRssi->SetEnabled(!off);
  c_.ButtonRangeAl_R->SetEnabled(true);
  c_.ButtonRangeAl_W->SetEnabled(true);
}

void TProtocolEditors::EditRangeAlChange(TComponent*) {
  // A threshold typed switches the range alarm on (0 switches it off). Filled in from
  // the handset or a file, the off box is given its own value instead.
  const bool filling = context_.state.FillingEditors;
  if (c_.CheckBoxRangeOff->Checked() && !filling) c_.CheckBoxRangeOff->SetChecked(false);
  const std::string text = c_.EditRangeAl->Text();
  if (!text.empty()) {
    const std::optional<long> threshold = StrictIntegerOrError(context_, text);
    if (!threshold) {
      // Unchecking the off box above marked the range alarm; a text that is no number
      // must not be written.
      c_.ButtonRangeAl_W->SetEnabled(false);
      return;
    }
    if (*threshold == 0 && !filling) {
      c_.CheckBoxRangeOff->SetChecked(true);
    } else if (*threshold > editor_limits::kRangeAlarmMax) {
      c_.EditRangeAl->SetText(std::to_string(editor_limits::kRangeAlarmMax));
    }
  }
  ApplyEditChangeRule(context_, c_.EditRangeAl, editor_limits::kRangeMinLength, c_.ButtonRangeAl_W);
  c_.ButtonRangeAl_R->SetEnabled(true);
}

void TProtocolEditors::EditRangeRssiChange(TComponent*) {
  if (!c_.EditRangeAl->Text().empty()) {
    const std::optional<long> limit = StrictIntegerOrError(context_, c_.EditRangeRssi->Text());
    if (!limit) {
      c_.ButtonRangeAl_W->SetEnabled(false);  // a text that is no number is not written
      return;
    }
    if (*limit > editor_limits::kRangeRssiMax) {
      c_.EditRangeRssi->SetText(std::to_string(editor_limits::kRangeRssiMax));
    }
  }
  ApplyEditChangeRule(context_, c_.EditRangeRssi, editor_limits::kRangeMinLength,
                      c_.ButtonRangeAl_W);
  c_.ButtonRangeAl_R->SetEnabled(true);
}

void TProtocolEditors::CheckBoxDialPauseClick(TComponent*) {
  if (context_.state.VyxLayout) return;  // the Vyx page has no dial pause
  c_.ButtonDialPause_R->SetEnabled(true);
  c_.ButtonDialPause_W->SetEnabled(true);
}

// The technician's choice of a pack; the names are those of the current language.
void TProtocolEditors::ComboBoxFeaturePackChange(TComponent*) {
  const int value = editor_rules::FeaturePackValue(
      c_.ComboBoxFeaturePack->Text(), context_.texts.Text(text_key::TabSheetTramveko),
      context_.texts.Text(text_key::labelBrelquin), context_.texts.Text(text_key::labelOSKUR));
  c_.EditFeaturePack->SetText(editor_rules::FeaturePackText(value));
}

void TProtocolEditors::EditFeaturePackChange(TComponent*) {
  if (c_.CheckBoxTKProtokoll->Checked()) {
    // The feature pack cannot be changed under the Tramveko protocol.
    c_.ButtonFeaturePack_W->SetVisible(true);
    c_.ButtonFeaturePack_W->SetEnabled(false);
    context_.shell.ShowStatus(context_.texts.Text(text_key::labelStatus17), clRed);
    return;
  }
  ApplyEditChangeRule(context_, c_.EditFeaturePack, editor_limits::kFeaturePackLength,
                      c_.ButtonFeaturePack_W);
  c_.ButtonFeaturePack_R->SetEnabled(true);
}
