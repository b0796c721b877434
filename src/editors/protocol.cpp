#include "editors/protocol.h"

#include <optional>
#include <string>

#include "editors/editor_limits.h"
#include "ui/text_keys.h"

TProtocolEditors::TProtocolEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

void TProtocolEditors::CheckBoxTKProtokollClick(TComponent*) {
  c_.ButtonTK_R->SetEnabled(true);
  c_.ButtonTK_W->SetEnabled(true);
  c_.GroupBoxTK->SetEnabled(c_.CheckBoxTKProtokoll->Checked());
}

void TProtocolEditors::CheckBoxRangeOffClick(TComponent*) {
  const bool off = c_.CheckBoxRangeOff->Checked();
  c_.EditRangeAl->SetEnabled(!off);
  c_.EditRangeRssi->SetEnabled(!off);
  c_.ButtonRangeAl_R->SetEnabled(true);
  c_.ButtonRangeAl_W->SetEnabled(true);
}

void TProtocolEditors::EditRangeAlChange(TComponent*) {
  if (c_.CheckBoxRangeOff->Checked()) c_.CheckBoxRangeOff->SetChecked(false);
  const std::string text = c_.EditRangeAl->Text();
  if (!text.empty()) {
    const std::optional<long> threshold = StrictIntegerOrError(context_, text);
    if (!threshold) return;
    if (*threshold == 0) {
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
    if (!limit) return;
    if (*limit > editor_limits::kRangeRssiMax) {
      c_.EditRangeRssi->SetText(std::to_string(editor_limits::kRangeRssiMax));
    }
  }
  ApplyEditChangeRule(context_, c_.EditRangeRssi, editor_limits::kRangeMinLength,
                      c_.ButtonRangeAl_W);
  c_.ButtonRangeAl_R->SetEnabled(true);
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
