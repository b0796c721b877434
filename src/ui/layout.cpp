// The two layouts of the window, the layout reset, the Easy switch and the
// pending-changes guard.
#include "ui/layout.h"

#include <initializer_list>
#include <vector>

#include "ui/shell.h"
#include "ui/text_keys.h"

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

TLayouts::TLayouts(TForm& form, TMainControls& controls, TProgramState& state,
                   const TLanguageCatalogue& language, IDialogs& dialogs)
    : form_(form), c_(controls), state_(state), language_(language), dialogs_(dialogs) {}

void TLayouts::LayoutReset() {
  // The editors are emptied: no loaded file's values are shown any more.
  if (!state_.LoadedFile.empty()) {
    form_.SetCaption(TShell::TitleWithoutFile(form_.Caption(), state_.LoadedFile));
    state_.LoadedFile.clear();
  }
  // 1. Connection mode.
  state_.MiniMode = true;

  // 2. Log-file switch and the audio details that only service work needs.
  c_.CheckBoxLogfile->SetVisible(state_.LogFileFlag);
  c_.CheckBoxLogfile->SetChecked(state_.LogFileFlag);
  c_.GroupBoxAudioSpecial->SetVisible(state_.LogFileFlag);

  if (state_.VyxLayout) {
    // 3. The single Vyx page. Unchecking the box runs CheckBoxEasyClick, whose nested
    // reset finds the box already unchecked.
    if (c_.CheckBoxEasy->Checked()) c_.CheckBoxEasy->SetChecked(false);
    SetTabs({c_.TabSheetVyx, c_.TabSheetPC_COM}, true);
    SetTabs({c_.TabSheetTramveko, c_.TabSheetSubscription, c_.TabSheetConfiguration_1,
             c_.TabSheetConfiguration_2, c_.TabSheetMORVAN, c_.TabSheetTAG, c_.TabSheetReset,
             c_.TabSheetManual},
            false);
    c_.ButtonAll_W->SetVisible(false);
    c_.LabelPhraseVyx->SetCaption(c_.LabelPhrase->Caption());
    c_.ButtonBatteryVyx_R->SetCaption(c_.ButtonBattery_R->Caption());
    c_.LabelBatteryVyx->SetCaption("");
    c_.LabelBattLevelVyxHint->SetCaption("");
    c_.EditBatteryVyx->SetColor(clWindow);
  } else {
    // 4. The standard layout with the full page set.
    if (!c_.CheckBoxEasy->Checked()) c_.CheckBoxEasy->SetChecked(true);
    SetTabs({c_.TabSheetPC_COM, c_.TabSheetSubscription, c_.TabSheetConfiguration_1,
             c_.TabSheetMORVAN, c_.TabSheetTAG, c_.TabSheetReset, c_.TabSheetManual},
            true);
    SetTabs({c_.TabSheetVyx, c_.TabSheetTramveko, c_.TabSheetConfiguration_2}, false);
    c_.ButtonAll_W->SetVisible(true);
    c_.LabelBattery->SetCaption("");
    c_.LabelBatteryLevel->SetCaption("");
    c_.LabelBattLevelHint->SetCaption("");
    c_.EditBattery->SetColor(clWindow);
    ShowAll({c_.LabelTemperature, c_.EditTemperature, c_.ButtonTemperature_R, c_.LabelFeaturePack,
             c_.EditFeaturePack, c_.ComboBoxFeaturePack, c_.ButtonFeaturePack_R,
             c_.ButtonFeaturePack_W},
            true);
    EnableAll(
        {c_.EditNiveau, c_.ScrollBarNiveau, c_.LabelNiveau, c_.LabelNiveauMin, c_.LabelNiveauMax},
        false);
  }
  // The ring types, in both layouts: the Vyx page shows none, but its files hold the
  // handset's ring type, and a file of either layout applies in the other.
  c_.ComboBoxRingType->SetItems(language_.RingTypeTexts());
  c_.ComboBoxRingType->SetItemIndex(0);

  // 5. Port page.
  c_.EditComPortConfig->SetText("19200/8N1");
  ShowAll({c_.Image5, c_.Image6}, false);
  c_.pictureKVVyx->SetVisible(true);

  // 6. Every list, push button, check box and edit back to its initial state. The
  // handlers that these changes run act as after a technician's change. A copy of the
  // list: handlers must not be able to disturb the walk.
  const std::vector<TComponent*> components = form_.ComponentList();
  for (TComponent* component : components) {
    switch (component->Kind()) {
      case TComponentKind::ComboBox:
        static_cast<TComboBox*>(component)->SetEnabled(false);
        break;
      case TComponentKind::Button:
        static_cast<TButton*>(component)->SetEnabled(true);
        break;
      case TComponentKind::CheckBox:
        if (component != c_.CheckBoxLogfile && component != c_.CheckBoxEasy) {
          static_cast<TCheckBox*>(component)->SetChecked(false);
        }
        break;
      case TComponentKind::Edit:
        if (component != c_.EditComPortConfig && component != c_.EditStatusBar) {
          static_cast<TEdit*>(component)->SetText("");
        }
        break;
      default:
        break;
    }
  }

  // 7. Audio scroll bars to their minimum.
  for (TScrollBar* bar :
       {c_.ScrollBarLSVol, c_.ScrollBarSigVol, c_.ScrollBarMic, c_.ScrollBarBeep}) {
    bar->SetPosition(bar->Min());
  }

  // 8. No unwritten changes.
  EnableAll({c_.ButtonAlarmNr_W, c_.ButtonPin_W, c_.ButtonAc_W, c_.ButtonPark_W, c_.ButtonLsVol_W,
             c_.ButtonSari_W, c_.ButtonRangeAl_W, c_.ButtonOptionsMorvan_W, c_.ButtonBusyNo_W,
             c_.ButtonShocksMorvan_W},
            false);

  // 9. Shock and timer editors. The range first: moving a bar into a new range enables it.
  c_.ScrollBarShocksSecMorvan->SetEnabled(false);
  c_.EditShocksSecMorvan->SetText("");
  c_.EditHorizontalSec->SetText("");
  c_.ScrollBarHorizontalSec->SetRange(20, 85);
  c_.ScrollBarHorizontalSec->SetEnabled(false);
  c_.EditBusyTimer->SetText("");
  c_.ScrollBarBusyTimer->SetRange(25, 1280);
  c_.ScrollBarBusyTimer->SetEnabled(false);
  c_.ButtonOffHook_W->SetEnabled(false);

  // 10. PARK length indicator, SARI length, cradle reset.
  c_.EditParkLen->SetText("31");
  c_.EditSariLen->SetText("");
  c_.ButtonProgrammerRes->SetEnabled(false);

  // 11. Options and off-hook controls.
  c_.CheckBoxMicOffMorvan->SetVisible(false);
  c_.CheckBoxHospitalKavoSoS->SetVisible(true);
  ShowAll({c_.GroupBoxOffHook, c_.ButtonOffHook_R, c_.ButtonOffHook_W, c_.RadioButtonOffHook_0,
           c_.RadioButtonOffHook_1, c_.RadioButtonOffHook_2, c_.RadioButtonOffHook_3},
          true);

  // 12. Call confirmation; the change of c_.EditConfirmation marks the busy-number pair.
  c_.EditConfirmation->SetText("0");
  c_.EditConfirmation->SetVisible(false);
  c_.EditConfirmation->SetEnabled(false);
  c_.CheckBoxConfirmation->SetEnabled(true);
  c_.CheckBoxConfirmation->SetVisible(true);
  ShowAll({c_.CheckBoxBatLowKavoSoS, c_.CheckBoxSilentAlarmKavoSoS}, true);

  // 13. Logo.
  c_.Image3->SetEnabled(false);
  c_.Image3->SetVisible(false);
  c_.Image1->SetEnabled(true);
  c_.Image1->SetVisible(true);

  // 14. Write buttons no editor above has a say in.
  EnableAll({c_.ButtonGroupRing_W, c_.ButtonDialPause_W, c_.ButtonBusyNoVyx_W}, false);
  if (!state_.VyxLayout) c_.ButtonFeaturePack_W->SetEnabled(false);

  // 15. Configuration file commands.
  c_.TemplateLaden->SetEnabled(true);
  c_.KonfigLaden->SetEnabled(true);
  c_.Speichernunter->SetEnabled(true);
}

void TLayouts::CheckBoxEasyClick(TComponent*) {
  state_.VyxLayout = !c_.CheckBoxEasy->Checked();
  LayoutReset();
  c_.PageControlMain->SetActivePage(c_.CheckBoxEasy->Checked() ? c_.TabSheetConfiguration_1
                                                               : c_.TabSheetVyx);
}

bool TLayouts::PendingChangesGuard() {
  if (state_.LinkState == TLinkState::Disconnected) return false;
  // No handset has been identified on this connection yet (it is waking, or it never
  // answered): the write markers are not changes to it, and nothing is asked.
  if (state_.LinkState == TLinkState::Waking || state_.LinkState == TLinkState::Identifying) {
    return false;
  }
  const bool pending =
      state_.VyxLayout
          ? c_.ButtonBusyNoVyx_W->Enabled()
          : AnyEnabled({c_.ButtonAc_W, c_.ButtonSari_W, c_.ButtonAlarmNr_W, c_.ButtonPin_W,
                        c_.ButtonLsVol_W, c_.ButtonRangeAl_W, c_.ButtonPhrase_W,
                        c_.ButtonOptionsMorvan_W, c_.ButtonOffHook_W, c_.ButtonGroupRing_W,
                        c_.ButtonTK_W, c_.ButtonShocksMorvan_W, c_.ButtonFeaturePack_W,
                        c_.ButtonBusyNo_W});
  if (!pending) return false;
  return dialogs_.AskPendingChanges(language_.Text(text_key::labelStatus16));
}
