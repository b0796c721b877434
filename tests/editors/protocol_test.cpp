// The Tramveko protocol, range alarm, dial pause and feature-pack editors.
#include <gtest/gtest.h>

#include <string>

#include "editor_test_support.h"
#include "editors/editor_limits.h"
#include "editors/editor_rules.h"

namespace {

// Stations are kept within 1 to 5, the park length within 1 to 6 and the tone times within 60 to
// 300, so "6" is cut to 5 in the first column only. Tone times are also rounded down, 125 to 120
// and 209 to 200. Empty or negative text gives the minimum, not an empty result as with the sensor
// times.
TEST(ProtocolRules, TramvekoValuesAreReadLenientlyAndClamped) {
  const struct {
    const char* text;
    int stations;
    int park;
    int dtmf;
  } cases[] = {
      {"0", 1, 1, 60},     {"9", 5, 6, 60},       {"3", 3, 3, 60},     {"125", 5, 6, 120},
      {"310", 5, 6, 300},  {"55", 5, 6, 60},      {"", 1, 1, 60},      {"-4", 1, 1, 60},
      {" 209x", 5, 6, 200}, {"6", 5, 6, 60},      {"300", 5, 6, 300},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(editor_rules::TkBaseStations(c.text), c.stations);
    EXPECT_EQ(editor_rules::TkParkLength(c.text), c.park);
    EXPECT_EQ(editor_rules::TkDtmfMilliseconds(c.text), c.dtmf);
  }
}

// "GAP" is matched exactly, including its case, so "gap" falls through to F0FF like any unknown
// entry. The other three names are arguments, because the window takes them from its translated
// texts.
TEST(ProtocolRules, FeaturePackOfAListEntry) {
  const struct {
    const char* entry;
    const char* text;
  } cases[] = {{"GAP", "72FF"},   {"Tram", "7FDF"}, {"Brel", "7F7F"},
               {"Osk", "7EFF"},   {"gap", "F0FF"},  {"BASIC", "F0FF"}, {"", "F0FF"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    EXPECT_EQ(editor_rules::FeaturePackText(
                  editor_rules::FeaturePackValue(c.entry, "Tram", "Brel", "Osk")),
              c.text);
  }
}

class Protocol : public EditorWindowTest {
protected:
  // These texts feed the expectations below. The three pack names must equal the entries put into
  // the combo box, and the text of labelStatus17 is what the status bar has to show on a refusal.
  // Change them together.
  std::string Texts() const override {
    return "<labelStatus9>nicht gesetzt</labelStatus9>"
           "<labelStatus17>Tramveko aktiv!</labelStatus17>"
           "<TabSheetTramveko>TramvekoPack</TabSheetTramveko>"
           "<labelBrelquin>BrelquinPack</labelBrelquin>"
           "<labelOSKUR>OskurPack</labelOSKUR>";
  }
  void UnmarkTk() {
    form_->ButtonTK_R->SetEnabled(false);
    form_->ButtonTK_W->SetEnabled(false);
  }
};

struct TkCase {
  const char* title;
  TEdit* TFormMain::*edit;
  TScrollBar* TFormMain::*bar;
  const char* text;
  // One number serves both checks: the bar stands at it and the edit shows it.
  int position;
};

std::ostream& operator<<(std::ostream& out, const TkCase& c) { return out << c.title; }

class Tramveko : public Protocol, public ::testing::WithParamInterface<TkCase> {};

TEST_P(Tramveko, EditMovesTheBarAndTheBarShowsAndMarks) {
  const TkCase& c = GetParam();
  TEdit* edit = (*form_).*(c.edit);
  TScrollBar* bar = (*form_).*(c.bar);
  // Bar and edit both start at the maximum, so the typed text is always a change for the edit but
  // not always for the bar. "9" stations is cut to 5, where the bar already stands. The edit is
  // still corrected to "5", but nothing is marked.
  bar->SetPosition(bar->Max());
  edit->SetText(std::to_string(bar->Max()));
  UnmarkTk();
  edit->SetText(c.text);
  EXPECT_EQ(bar->Position(), c.position);
  EXPECT_EQ(edit->Text(), std::to_string(c.position));
  EXPECT_EQ(form_->ButtonTK_W->Enabled(), c.position != bar->Max()) << "only the bar marks";
  // A moved bar shows its position and marks.
  form_->CheckBoxTKProtokoll->SetChecked(true);
  UnmarkTk();
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetTramveko));
  bar->SetEnabled(true);
  // The bar is sent to whichever end it is not at, so the move is real in every case.
  const int target = bar->Position() == bar->Max() ? bar->Min() : bar->Max();
  bar->SetPosition(target);
  EXPECT_EQ(edit->Text(), std::to_string(target));
  EXPECT_TRUE(form_->ButtonTK_W->Enabled());
  EXPECT_TRUE(form_->ButtonTK_R->Enabled());
}

// "on_empty" shows that a cleared tone time falls to 60, where the sensor bars would stay put. The
// volume has no rule test above, so its range of 1 to 7 is covered only here.
const TkCase kTkCases[] = {
    {"stations_0", &TFormMain::EditTK_BS_Anzahl, &TFormMain::ScrollBarTK_BS_Anzahl, "0", 1},
    {"stations_9", &TFormMain::EditTK_BS_Anzahl, &TFormMain::ScrollBarTK_BS_Anzahl, "9", 5},
    {"stations_3", &TFormMain::EditTK_BS_Anzahl, &TFormMain::ScrollBarTK_BS_Anzahl, "3", 3},
    {"park_0", &TFormMain::EditTK_BS_Laenge, &TFormMain::ScrollBarTK_BS_Laenge, "0", 1},
    {"park_8", &TFormMain::EditTK_BS_Laenge, &TFormMain::ScrollBarTK_BS_Laenge, "8", 6},
    {"on_125", &TFormMain::EditTK_DTMF_On, &TFormMain::ScrollBarTK_DTMF_On, "125", 120},
    {"on_310", &TFormMain::EditTK_DTMF_On, &TFormMain::ScrollBarTK_DTMF_On, "310", 300},
    {"on_55", &TFormMain::EditTK_DTMF_On, &TFormMain::ScrollBarTK_DTMF_On, "55", 60},
    {"on_empty", &TFormMain::EditTK_DTMF_On, &TFormMain::ScrollBarTK_DTMF_On, "", 60},
    {"off_209", &TFormMain::EditTK_DTMF_Off, &TFormMain::ScrollBarTK_DTMF_Off, "209", 200},
    {"vol_0", &TFormMain::EditTK_DTMF_Vol, &TFormMain::ScrollBarTK_DTMF_Vol, "0", 1},
    {"vol_9", &TFormMain::EditTK_DTMF_Vol, &TFormMain::ScrollBarTK_DTMF_Vol, "9", 7},
    {"vol_4", &TFormMain::EditTK_DTMF_Vol, &TFormMain::ScrollBarTK_DTMF_Vol, "4", 4},
};

INSTANTIATE_TEST_SUITE_P(Cases, Tramveko, ::testing::ValuesIn(kTkCases),
                         [](const auto& info) { return std::string(info.param.title); });

// Switching the protocol off disables the group but does not reset it: the 4 is still there when
// it is switched on again. Switching off is itself a change to write, so the button is marked.
TEST_F(Protocol, TheProtocolBoxEnablesTheGroupAndKeepsTheValues) {
  form_->CheckBoxTKProtokoll->SetChecked(true);
  EXPECT_TRUE(form_->GroupBoxTK->Enabled());
  form_->EditTK_BS_Anzahl->SetText("4");
  UnmarkTk();
  form_->CheckBoxTKProtokoll->SetChecked(false);
  EXPECT_FALSE(form_->GroupBoxTK->Enabled());
  EXPECT_EQ(form_->ScrollBarTK_BS_Anzahl->Position(), 4);
  EXPECT_TRUE(form_->ButtonTK_W->Enabled());
}

TEST_F(Protocol, RangeOffDisablesTheEditsAndMarks) {
  form_->CheckBoxRangeOff->SetChecked(true);
  EXPECT_FALSE(form_->EditRangeAl->Enabled());
  EXPECT_FALSE(form_->EditRangeRssi->Enabled());
  EXPECT_TRUE(form_->ButtonRangeAl_W->Enabled());
  form_->CheckBoxRangeOff->SetChecked(false);
  EXPECT_TRUE(form_->EditRangeAl->Enabled());
}

// The refused text also unchecks the range-off box, and that side effect must not leave the write
// button enabled for a threshold that was never accepted. The button is cleared by hand first
// because checking the box had marked it.
TEST_F(Protocol, AnInvalidThresholdAfterRangeOffLeavesNothingMarkedForWriting) {
  Connect();
  form_->CheckBoxRangeOff->SetChecked(true);
  form_->ButtonRangeAl_W->SetEnabled(false);
  form_->EditRangeAl->SetText("x");
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_FALSE(form_->CheckBoxRangeOff->Checked());
  EXPECT_FALSE(form_->ButtonRangeAl_W->Enabled());
  // A valid threshold marks again.
  form_->EditRangeAl->SetText("20");
  EXPECT_TRUE(form_->ButtonRangeAl_W->Enabled());
  // Thresholds are read strictly: trailing characters are an error here, while the Tramveko edits
  // accept " 209x". The refusal also takes back the mark set by the valid 20.
  form_->EditRangeRssi->SetText("7z");
  EXPECT_EQ(dialogs_.errors.size(), 2u);
  EXPECT_FALSE(form_->ButtonRangeAl_W->Enabled());
}

TEST_F(Protocol, DialPauseMarksOnlyInTheStandardLayout) {
  form_->CheckBoxDialPause->SetChecked(true);
  EXPECT_TRUE(form_->ButtonDialPause_W->Enabled());
  EXPECT_TRUE(form_->ButtonDialPause_R->Enabled());

  // A second window with the other layout gets the same click. Its buttons are disabled by hand,
  // so an enabled one would have to come from the handler.
  auto vyx = apptest::MakeForm({}, &dialogs_);
  vyx->ButtonDialPause_R->SetEnabled(false);
  vyx->ButtonDialPause_W->SetEnabled(false);
  vyx->CheckBoxDialPause->SetChecked(true);
  EXPECT_FALSE(vyx->ButtonDialPause_W->Enabled());
  EXPECT_FALSE(vyx->ButtonDialPause_R->Enabled());
}

TEST_F(Protocol, ChoosingAPackShowsItsValue) {
  Connect();
  form_->ComboBoxFeaturePack->SetItems({"GAP", "TramvekoPack", "BrelquinPack", "OskurPack", "Other"});
  form_->ComboBoxFeaturePack->SetEnabled(true);
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetTAG));
  const char* expected[] = {"72FF", "7FDF", "7F7F", "7EFF", "F0FF"};
  // Counting down makes GAP the last choice, so the edit ends at 72FF. Selecting entry 3 by
  // program would turn that into 7EFF if it ran the handler.
  for (int i = 4; i >= 0; --i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(form_->ComboBoxFeaturePack->UserSelect(i));
    EXPECT_EQ(form_->EditFeaturePack->Text(), expected[i]);
    EXPECT_TRUE(form_->ButtonFeaturePack_W->Enabled());
  }
  // A selection by program runs nothing.
  form_->ComboBoxFeaturePack->SetItemIndex(3);
  EXPECT_EQ(form_->EditFeaturePack->Text(), "72FF");
}

TEST_F(Protocol, ChoosingAPackUnderTheTramvekoProtocolIsRefused) {
  Connect();
  form_->CheckBoxTKProtokoll->SetChecked(true);
  form_->ComboBoxFeaturePack->SetItems({"GAP", "Other"});
  form_->ComboBoxFeaturePack->SetEnabled(true);
  ASSERT_TRUE(form_->PageControlMain->SetActivePage(form_->TabSheetTAG));
  // The selection itself succeeds. The refusal comes from the handler, which turns the status bar
  // red and leaves the write button disabled.
  ASSERT_TRUE(form_->ComboBoxFeaturePack->UserSelect(0));
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->EditStatusBar->Text(), "Tramveko aktiv!");
  EXPECT_FALSE(form_->ButtonFeaturePack_W->Enabled());
}

}  // namespace
