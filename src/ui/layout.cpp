// The two layouts of the window, the layout reset, the Easy switch and the
// pending-changes guard.
#include <initializer_list>
#include <vector>

#include "ui/form_main.h"

namespace {

void SetTabs(std::initializer_list<TTabSheet*> pages, bool visible) {
  for (TTabSheet* page : pages) page->SetTabVisible(visible);
}

void ShowAll(std::initializer_list<TControl*> controls, bool visible) {
  for (TControl* control : controls) control->SetVisible(visible);
}

void EnableAll(std::initializer_list<TControl*> controls, bool enabled) {
  for (TControl* control : controls) control->SetEnabled(enabled);
}

bool AnyEnabled(std::initializer_list<const TControl*> controls) {
  for (const TControl* control : controls) {
    if (control->Enabled()) return true;
  }
  return false;
}

}  // namespace

void TFormMain::LayoutReset() {
  // 1. Connection mode.
  MiniMode = true;

  // 2. Log-file switch and the audio details that only service work needs.
  CheckBoxLogfile->SetVisible(LogFileFlag);
  CheckBoxLogfile->SetChecked(LogFileFlag);
  GroupBoxAudioSpecial->SetVisible(LogFileFlag);

  if (VyxLayout) {
    // 3. The single Vyx page. Unchecking the box runs CheckBoxEasyClick, whose nested
    // reset finds the box already unchecked.
    if (CheckBoxEasy->Checked()) CheckBoxEasy->SetChecked(false);
    SetTabs({TabSheetVyx, TabSheetPC_COM}, true);
    SetTabs({TabSheetTramveko, TabSheetSubscription, TabSheetConfiguration_1,
             TabSheetConfiguration_2, TabSheetMORVAN, TabSheetTAG, TabSheetReset, TabSheetManual},
            false);
    ButtonAll_W->SetVisible(false);
    LabelPhraseVyx->SetCaption(LabelPhrase->Caption());
    ButtonBatteryVyx_R->SetCaption(ButtonBattery_R->Caption());
    LabelBatteryVyx->SetCaption("");
    LabelBattLevelVyxHint->SetCaption("");
    EditBatteryVyx->SetColor(clWindow);
  } else {
    // 4. The standard layout with the full page set.
    if (!CheckBoxEasy->Checked()) CheckBoxEasy->SetChecked(true);
    SetTabs({TabSheetPC_COM, TabSheetSubscription, TabSheetConfiguration_1, TabSheetMORVAN,
             TabSheetTAG, TabSheetReset, TabSheetManual},
            true);
    SetTabs({TabSheetVyx, TabSheetTramveko, TabSheetConfiguration_2}, false);
    ButtonAll_W->SetVisible(true);
    LabelBattery->SetCaption("");
    LabelBatteryLevel->SetCaption("");
    LabelBattLevelHint->SetCaption("");
    EditBattery->SetColor(clWindow);
    ShowAll({LabelTemperature, EditTemperature, ButtonTemperature_R, LabelFeaturePack,
                EditFeaturePack, ComboBoxFeaturePack, ButtonFeaturePack_R, ButtonFeaturePack_W},
               true);
    EnableAll({EditNiveau, ScrollBarNiveau, LabelNiveau, LabelNiveauMin, LabelNiveauMax}, false);
    ComboBoxRingType->Clear();
    for (const char* entry : {"Beep, 2 kHz, once", "Beep, 1 kHz, slow", "Beep, 1 kHz, medium",
                              "Beep, 1 kHz, quick"}) {
      ComboBoxRingType->AddItem(entry);
    }
    ComboBoxRingType->SetItemIndex(0);
  }

  // 5. Port page.
  EditComPortConfig->SetText("19200/8N1");
  ShowAll({Image5, Image6}, false);
  pictureKVVyx->SetVisible(true);

  // 6. Every list, push button, check box and edit back to its initial state. The
  // handlers that these changes run act as after a technician's change. A copy of the
  // list: handlers must not be able to disturb the walk.
  const std::vector<TComponent*> components = ComponentList();
  for (TComponent* component : components) {
    switch (component->Kind()) {
      case TComponentKind::ComboBox:
        static_cast<TComboBox*>(component)->SetEnabled(false);
        break;
      case TComponentKind::Button:
        static_cast<TButton*>(component)->SetEnabled(true);
        break;
      case TComponentKind::CheckBox:
        if (component != CheckBoxLogfile && component != CheckBoxEasy) {
          static_cast<TCheckBox*>(component)->SetChecked(false);
        }
        break;
      case TComponentKind::Edit:
        if (component != EditComPortConfig && component != EditStatusBar) {
          static_cast<TEdit*>(component)->SetText("");
        }
        break;
      default:
        break;
    }
  }

  // 7. Audio scroll bars to their minimum.
  for (TScrollBar* bar : {ScrollBarLSVol, ScrollBarSigVol, ScrollBarMic, ScrollBarBeep}) {
    bar->SetPosition(bar->Min());
  }

  // 8. No unwritten changes.
  EnableAll({ButtonAlarmNr_W, ButtonPin_W, ButtonAc_W, ButtonPark_W, ButtonLsVol_W, ButtonSari_W,
              ButtonRangeAl_W, ButtonOptionsMorvan_W, ButtonBusyNo_W, ButtonShocksMorvan_W},
             false);

  // 9. Shock and timer editors. The range first: moving a bar into a new range enables it.
  ScrollBarShocksSecMorvan->SetEnabled(false);
  EditShocksSecMorvan->SetText("");
  EditHorizontalSec->SetText("");
  ScrollBarHorizontalSec->SetRange(20, 85);
  ScrollBarHorizontalSec->SetEnabled(false);
  EditBusyTimer->SetText("");
  ScrollBarBusyTimer->SetRange(25, 1280);
  ScrollBarBusyTimer->SetEnabled(false);
  ButtonOffHook_W->SetEnabled(false);

  // 10. PARK length indicator, SARI length, cradle reset.
  EditParkLen->SetText("31");
  EditSariLen->SetText("");
  ButtonProgrammerRes->SetEnabled(false);

  // 11. Options and off-hook controls.
  CheckBoxMicOffMorvan->SetVisible(false);
  CheckBoxHospitalKavoSoS->SetVisible(true);
  ShowAll({GroupBoxOffHook, ButtonOffHook_R, ButtonOffHook_W, RadioButtonOffHook_0,
              RadioButtonOffHook_1, RadioButtonOffHook_2, RadioButtonOffHook_3},
             true);

  // 12. Call confirmation; the change of EditConfirmation marks the busy-number pair.
  EditConfirmation->SetText("0");
  EditConfirmation->SetVisible(false);
  EditConfirmation->SetEnabled(false);
  CheckBoxConfirmation->SetEnabled(true);
  CheckBoxConfirmation->SetVisible(true);
  ShowAll({CheckBoxBatLowKavoSoS, CheckBoxSilentAlarmKavoSoS}, true);

  // 13. Logo.
  Image3->SetEnabled(false);
  Image3->SetVisible(false);
  Image1->SetEnabled(true);
  Image1->SetVisible(true);

  // 14. Write buttons no editor above has a say in.
  EnableAll({ButtonGroupRing_W, ButtonDialPause_W, ButtonBusyNoVyx_W}, false);
  if (!VyxLayout) ButtonFeaturePack_W->SetEnabled(false);

  // 15. Configuration file commands.
  TemplateLaden->SetEnabled(true);
  KonfigLaden->SetEnabled(true);
  Speichernunter->SetEnabled(true);
}

void TFormMain::CheckBoxEasyClick(TComponent*) {
  VyxLayout = !CheckBoxEasy->Checked();
  LayoutReset();
  PageControlMain->SetActivePage(CheckBoxEasy->Checked() ? TabSheetConfiguration_1 : TabSheetVyx);
}

bool TFormMain::PendingChangesGuard() {
  if (LinkState == TLinkState::Disconnected) return false;
  const bool pending =
      VyxLayout ? ButtonBusyNoVyx_W->Enabled()
                : AnyEnabled({ButtonAc_W, ButtonSari_W, ButtonAlarmNr_W, ButtonPin_W, ButtonLsVol_W,
                              ButtonRangeAl_W, ButtonPhrase_W, ButtonOptionsMorvan_W,
                              ButtonOffHook_W, ButtonGroupRing_W, ButtonTK_W, ButtonShocksMorvan_W,
                              ButtonFeaturePack_W, ButtonBusyNo_W});
  if (!pending) return false;
  return Dialogs().AskPendingChanges(Text("labelStatus16"));
}
