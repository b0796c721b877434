// The two layouts, the layout reset, the Easy switch and the pending-changes guard.
#include <gtest/gtest.h>

#include "app_test_support.h"

namespace {

using apptest::VisibleTabs;

// Checks which pages and controls the form shows in its Vyx and standard layouts, what a layout
// reset leaves behind, and when the guard asks about unwritten values. SetUp writes the language
// file first, because the form built by Make reads it while starting; without arguments Make
// starts in the Vyx layout, with "advanced" in the standard one. The reset tests bring the form
// out of its initial state, call LayoutReset directly and compare. The guard cases set the enabled
// state of the write buttons, the link state and the scripted answers before they call
// PendingChangesGuard.
class Layout : public ::testing::Test {
protected:
  void SetUp() override {
    // Only two texts are needed: labelStatus16 is the guard's question, and labelStatus9 is the
    // hint that emptied editors show.
    dir_.Write("languages.xml",
               apptest::LanguageFile({{"DE", "<labelStatus16>Ungeschriebene Werte!</labelStatus16>"
                                             "<labelStatus9>nicht gesetzt</labelStatus9>"}}));
  }
  std::unique_ptr<TFormMain> Make(const std::vector<std::string>& arguments = {}) {
    return apptest::MakeForm(arguments, &dialogs_);
  }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
};

// VisibleTabs is compared with these lists as whole vectors, so the order of the tabs counts as
// well as their names.
const std::vector<std::string> kVyxTabs = {"TabSheetPC_COM", "TabSheetVyx"};
const std::vector<std::string> kStandardTabs = {
    "TabSheetPC_COM", "TabSheetSubscription", "TabSheetConfiguration_1", "TabSheetMORVAN",
    "TabSheetTAG",    "TabSheetReset",        "TabSheetManual"};

TEST_F(Layout, StartWithoutArgumentsShowsTheVyxLayout) {
  auto form = Make();
  EXPECT_EQ(VisibleTabs(*form), kVyxTabs);
  EXPECT_FALSE(form->CheckBoxEasy->Checked());
  EXPECT_FALSE(form->ButtonAll_W->Visible());
}

TEST_F(Layout, EasySwitchesBetweenTheLayouts) {
  auto form = Make();
  ASSERT_TRUE(form->CheckBoxEasy->UserClick());
  EXPECT_FALSE(form->State().VyxLayout);
  EXPECT_EQ(VisibleTabs(*form), kStandardTabs);
  EXPECT_EQ(form->PageControlMain->ActivePage(), form->TabSheetConfiguration_1);
  EXPECT_EQ(form->EditParkLen->Text(), "31");
  EXPECT_TRUE(form->ButtonAll_W->Visible());
  // The Morvan page's tab shows, but the page stays disabled until the port search.
  EXPECT_FALSE(form->TabSheetMORVAN->Enabled());

  // The second click has to lead back to the exact start state, including the active page.
  ASSERT_TRUE(form->CheckBoxEasy->UserClick());
  EXPECT_TRUE(form->State().VyxLayout);
  EXPECT_EQ(VisibleTabs(*form), kVyxTabs);
  EXPECT_EQ(form->PageControlMain->ActivePage(), form->TabSheetVyx);
}

TEST_F(Layout, RingTypesAreRefilledWithFourEntries) {
  auto form = Make({"advanced"});
  form->ComboBoxRingType->AddItem("left over");
  // Selects the fifth entry, index 4, which no longer exists once the list has four. The reset
  // therefore has to set the index back to 0 as well as replace the entries.
  form->ComboBoxRingType->SetItemIndex(4);
  form->Layouts().LayoutReset();
  const std::vector<std::string> expected = {"Beep, 2 kHz, once", "Beep, 1 kHz, slow",
                                             "Beep, 1 kHz, medium", "Beep, 1 kHz, quick"};
  EXPECT_EQ(form->ComboBoxRingType->Items(), expected);
  EXPECT_EQ(form->ComboBoxRingType->ItemIndex(), 0);
  EXPECT_FALSE(form->ComboBoxRingType->Enabled());
}

// Write markers after a reset: steps 8, 9 and 14 disable, the walk enables the rest,
// and EditConfirmation's change in step 12 marks the busy-number pair again.
struct MarkerCase {
  const char* title;
  bool vyx;
};

std::ostream& operator<<(std::ostream& out, const MarkerCase& c) { return out << c.title; }

// Inherits the language file and Make from Layout and adds the case as parameter, so the same
// checks run once for each layout.
class ResetMarkers : public Layout, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(ResetMarkers, WriteButtonsEndInTheStateTheirEditorsLeave) {
  auto form = Make(GetParam().vyx ? std::vector<std::string>{} : std::vector<std::string>{"advanced"});
  // Leave traces of earlier work: values, marks and checked boxes.
  form->EditPhrase->SetText("12");
  form->EditConfirmation->SetText("1");
  form->CheckBoxSariOff->SetChecked(true);
  form->CheckBoxTKProtokoll->SetChecked(true);
  form->CheckBoxRangeOff->SetChecked(true);
  form->CheckBoxSpecLocReq->SetChecked(true);
  // With every button disabled beforehand, a button found enabled after the reset was enabled by
  // the reset itself and is not a leftover.
  for (TComponent* c : form->ComponentList()) {
    if (c->Kind() == TComponentKind::Button) static_cast<TButton*>(c)->SetEnabled(false);
  }
  form->Layouts().LayoutReset();

  for (TButton* b : {form->ButtonAlarmNr_W, form->ButtonPin_W, form->ButtonAc_W,
                     form->ButtonPark_W, form->ButtonLsVol_W, form->ButtonSari_W,
                     form->ButtonRangeAl_W, form->ButtonOptionsMorvan_W,
                     form->ButtonShocksMorvan_W, form->ButtonOffHook_W, form->ButtonGroupRing_W,
                     form->ButtonDialPause_W, form->ButtonBusyNoVyx_W, form->ButtonProgrammerRes}) {
    EXPECT_FALSE(b->Enabled()) << b->Name();
  }
  // ButtonBusyNo_W ends enabled although its Vyx counterpart in the list above ends disabled; the
  // two are separate marks for separate layouts.
  for (TButton* b : {form->ButtonOptions_W, form->ButtonShocks_W, form->ButtonPCNr_W,
                     form->ButtonPhrase_W, form->ButtonTK_W, form->ButtonBusyNo_W,
                     form->ButtonBusyNo_R, form->ButtonAc_R}) {
    EXPECT_TRUE(b->Enabled()) << b->Name();
  }
  // The one write button here whose final state depends on the layout: enabled after a Vyx reset,
  // disabled after a standard one.
  EXPECT_EQ(form->ButtonFeaturePack_W->Enabled(), GetParam().vyx);
  EXPECT_EQ(form->EditConfirmation->Text(), "0");
  EXPECT_FALSE(form->EditConfirmation->Visible());
  EXPECT_FALSE(form->EditConfirmation->Enabled());
  // The boxes' own handlers ran when the walk unchecked them.
  EXPECT_TRUE(form->EditSari->Enabled());
  EXPECT_FALSE(form->GroupBoxTK->Enabled());
  EXPECT_TRUE(form->EditRangeAl->Enabled());
  EXPECT_TRUE(form->EditRangeRssi->Enabled());
  EXPECT_FALSE(form->GroupBoxPCNummer->Enabled());
  // Emptied editors show the "not set" hint of the edit-change rule.
  EXPECT_EQ(form->EditPhrase->Hint(), "nicht gesetzt");
}

INSTANTIATE_TEST_SUITE_P(BothLayouts, ResetMarkers,
                         ::testing::Values(MarkerCase{"vyx", true}, MarkerCase{"standard", false}),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Layout, ResetPutsEditorsBoxesAndBarsIntoTheirInitialState) {
  // The lines up to the reset give each control a value that differs from its initial one, so a
  // control the reset forgot shows up in the checks below.
  auto form = Make({"advanced"});
  form->EditAc->SetText("1234");
  form->EditStatusBar->SetText("status");
  form->CheckBoxGroupRing->SetChecked(true);
  form->CheckBoxACFactory->SetChecked(true);
  form->ComboBoxFeaturePack->SetEnabled(true);
  form->ScrollBarLSVol->SetPosition(5);
  form->ScrollBarMic->SetPosition(9);
  // Widens the range so that 150 is a legal position. After the reset the range is 20 to 85 and
  // the position 85, which shows that limits and position are both restored.
  form->ScrollBarHorizontalSec->SetRange(0, 200);
  form->ScrollBarHorizontalSec->SetPosition(150);
  form->CheckBoxMicOffMorvan->SetVisible(true);
  form->Image3->SetVisible(true);
  form->TemplateLaden->SetEnabled(false);
  form->State().MiniMode = false;
  form->Layouts().LayoutReset();

  EXPECT_TRUE(form->State().MiniMode);
  EXPECT_EQ(form->EditAc->Text(), "");
  // The status line is the exception among the editors: its text must survive the reset, while
  // EditAc is emptied and others get fixed texts.
  EXPECT_EQ(form->EditStatusBar->Text(), "status");
  EXPECT_EQ(form->EditComPortConfig->Text(), "19200/8N1");
  EXPECT_EQ(form->EditParkLen->Text(), "31");
  EXPECT_FALSE(form->CheckBoxGroupRing->Checked());
  EXPECT_FALSE(form->CheckBoxACFactory->Checked());
  EXPECT_FALSE(form->ComboBoxFeaturePack->Enabled());
  EXPECT_EQ(form->ScrollBarLSVol->Position(), 0);
  EXPECT_EQ(form->ScrollBarMic->Position(), 0);
  EXPECT_EQ(form->ScrollBarHorizontalSec->Min(), 20);
  EXPECT_EQ(form->ScrollBarHorizontalSec->Max(), 85);
  // This bar starts at its maximum, unlike ScrollBarLSVol and ScrollBarMic, which go back to 0.
  EXPECT_EQ(form->ScrollBarHorizontalSec->Position(), 85);
  EXPECT_FALSE(form->ScrollBarHorizontalSec->Enabled());
  EXPECT_EQ(form->ScrollBarBusyTimer->Min(), 25);
  EXPECT_EQ(form->ScrollBarBusyTimer->Max(), 1280);
  EXPECT_FALSE(form->ScrollBarBusyTimer->Enabled());
  EXPECT_FALSE(form->ScrollBarShocksSecMorvan->Enabled());
  EXPECT_FALSE(form->CheckBoxMicOffMorvan->Visible());
  EXPECT_TRUE(form->CheckBoxHospitalKavoSoS->Visible());
  EXPECT_TRUE(form->GroupBoxOffHook->Visible());
  EXPECT_FALSE(form->Image3->Visible());
  EXPECT_TRUE(form->Image1->Visible());
  EXPECT_TRUE(form->pictureKVVyx->Visible());
  EXPECT_TRUE(form->TemplateLaden->Enabled());
  EXPECT_FALSE(form->EditNiveau->Enabled());
  EXPECT_FALSE(form->ScrollBarNiveau->Enabled());
  EXPECT_TRUE(form->ButtonFeaturePack_W->Visible());
  EXPECT_TRUE(form->EditTemperature->Visible());
}

TEST_F(Layout, VyxResetCopiesCaptionsAndClearsTheBatteryDisplay) {
  auto form = Make();
  // The changed captions sit on the standard page's controls. The reset copies them to their Vyx
  // counterparts, so a text set in one place reaches both pages.
  form->LabelPhrase->SetCaption("Ansage");
  form->ButtonBattery_R->SetCaption("Lesen");
  form->LabelBatteryVyx->SetCaption("Akku gut");
  form->EditBatteryVyx->SetColor(clLime);
  form->Layouts().LayoutReset();
  EXPECT_EQ(form->LabelPhraseVyx->Caption(), "Ansage");
  EXPECT_EQ(form->ButtonBatteryVyx_R->Caption(), "Lesen");
  EXPECT_EQ(form->LabelBatteryVyx->Caption(), "");
  // The colour has to be reset together with the caption, or the lime field would go on showing a
  // battery state without its text.
  EXPECT_EQ(form->EditBatteryVyx->Color(), clWindow);
}

// In answers, true means that the user cancels the question. expectStay is the guard's return
// value: true keeps the user where he is. markedButton must not be null, because its first
// character is read.
struct GuardCase {
  const char* title;
  TLinkState link;
  bool vyx;
  const char* markedButton;  // "" = none
  std::vector<bool> answers;
  bool expectQuestion;
  bool expectStay;
};

std::ostream& operator<<(std::ostream& out, const GuardCase& c) { return out << c.title; }

class Guard : public Layout, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(Guard, AsksOnlyWithAConnectionAndAMark) {
  const GuardCase& c = GetParam();
  auto form = Make(c.vyx ? std::vector<std::string>{} : std::vector<std::string>{"advanced"});
  // Every write button of the other layout is marked; only the case's one counts.
  for (TComponent* component : form->ComponentList()) {
    if (component->Kind() == TComponentKind::Button) {
      static_cast<TButton*>(component)->SetEnabled(false);
    }
  }
  // Marks buttons that belong to the layout not in use. A guard that looked at the wrong set would
  // then ask in the "nothing pending" cases.
  if (c.vyx) {
    form->ButtonAc_W->SetEnabled(true);
    form->ButtonBusyNo_W->SetEnabled(true);
  } else {
    form->ButtonBusyNoVyx_W->SetEnabled(true);
  }
  // An empty name leaves the loop's state as it is. Any other name must be that of a button on the
  // form, since the result of FindComponent is cast and used without a check.
  if (*c.markedButton) {
    static_cast<TButton*>(form->FindComponent(c.markedButton))->SetEnabled(true);
  }
  form->State().LinkState = c.link;
  // Cases that expect no question still carry an answer. If the guard did ask, the recorded
  // question would make the case fail.
  dialogs_.cancelAnswers.assign(c.answers.begin(), c.answers.end());
  EXPECT_EQ(form->Layouts().PendingChangesGuard(), c.expectStay);
  if (c.expectQuestion) {
    // Compares the whole list, so the question must come exactly once and with the labelStatus16
    // text.
    EXPECT_EQ(dialogs_.questions, std::vector<std::string>{"Ungeschriebene Werte!"});
  } else {
    EXPECT_TRUE(dialogs_.questions.empty());
  }
}

// In ready_cancel the link is Ready and ButtonFeaturePack_W is enabled, so the question appears;
// the answer true cancels and the guard returns true. In ready_ok the answer is false and the
// guard returns false, although the question was asked. Both Disconnected cases have a marked
// button and still expect no question.
const GuardCase kGuardCases[] = {
    {"disconnected_standard", TLinkState::Disconnected, false, "ButtonPin_W", {true}, false, false},
    {"disconnected_vyx", TLinkState::Disconnected, true, "ButtonBusyNoVyx_W", {true}, false, false},
    {"ready_nothing_pending_standard", TLinkState::Ready, false, "", {true}, false, false},
    {"ready_nothing_pending_vyx", TLinkState::Ready, true, "", {true}, false, false},
    {"ready_cancel", TLinkState::Ready, false, "ButtonFeaturePack_W", {true}, true, true},
    {"ready_ok", TLinkState::Ready, false, "ButtonBusyNo_W", {false}, true, false},
    {"awaiting_cancel", TLinkState::AwaitingAnswer, false, "ButtonAc_W", {true}, true, true},
    {"vyx_cancel", TLinkState::Ready, true, "ButtonBusyNoVyx_W", {true}, true, true},
    {"vyx_ok", TLinkState::Ready, true, "ButtonBusyNoVyx_W", {false}, true, false},
    // Write buttons the guard does not look at.
    {"dial_pause_not_asked", TLinkState::Ready, false, "ButtonDialPause_W", {true}, false, false},
    {"options_not_asked", TLinkState::Ready, false, "ButtonOptions_W", {true}, false, false},
};

// The titles become part of the test names, so each must be unique and free of blanks and hyphens.
INSTANTIATE_TEST_SUITE_P(Cases, Guard, ::testing::ValuesIn(kGuardCases),
                         [](const auto& info) { return std::string(info.param.title); });

}  // namespace
