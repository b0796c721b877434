#include "editors/options.h"

TOptionEditors::TOptionEditors(const TEditorContext& context)
    : context_(context), c_(context.controls) {}

void TOptionEditors::CheckBoxSpecLocReqChange(TComponent*) {
  // A location request goes to the PC number, so the number is only editable with it.
  c_.GroupBoxPCNummer->SetEnabled(c_.CheckBoxSpecLocReq->Checked());
  c_.ButtonOptions_R->SetEnabled(true);
  c_.ButtonOptions_W->SetEnabled(true);
}
