// The configuration file format on the bare controls: the exact bytes a save writes,
// the reading rule of each kind, and the order in which load and template apply the
// elements.
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "config_test_support.h"
#include "editors/option_word.h"

namespace {

using configtest::BareWindow;
using configtest::ConfigFile;
using configtest::ReadFile;

// Reads an expected file from the source tree rather than the build or work directory, so the
// comparison runs against the checked-in bytes.
std::string Golden(const char* name) {
  return ReadFile(std::filesystem::path(KAVO_SOURCE_DIR) / "tests/config/golden" / name);
}

// GoogleTest builds a new fixture object for each test, so dir_ is fresh per test. Within one test
// the same file name is simply written again.
class ConfigFormat : public ::testing::Test {
protected:
  std::filesystem::path File(const std::string& name) const { return dir_.Path() / name; }
  // Returns the full path as a string, so a call can stand directly as the argument of Load or
  // ApplyTemplate.
  std::string Write(const std::string& name, const std::string& bytes) const {
    dir_.Write(name, bytes);
    return File(name).string();
  }
  apptest::TempWorkDir dir_;
};

// ---- Save ----

TEST_F(ConfigFormat, EmptyEditorsSaveExactlyTheFormatsBytesInEachLayout) {
  for (const bool vyx : {false, true}) {
    SCOPED_TRACE(vyx ? "Vyx layout" : "standard layout");
    BareWindow window(vyx);
    const std::string path = File(vyx ? "vyx.xml" : "standard.xml").string();
    ASSERT_EQ(window.files.Save(path), XML_OK);
    const std::string golden = Golden(vyx ? "empty_vyx.xml" : "empty_standard.xml");
    // Without this check, a golden file read as empty could match an equally empty save and the
    // test would pass on nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFile(path), golden);
    // With no option box checked the word is still 0010: bit 4 belongs to no box and is set
    // regardless. The save also leaves this text in the hidden edit, not just in the file.
    EXPECT_EQ(window.c.EditOptionsMorvan->Text(), "0010");
    EXPECT_EQ(window.state.XmlErrorLatch, XML_OK);
  }
}

TEST_F(ConfigFormat, SavedValuesComeFromTheEditorsOfTheActiveLayout) {
  for (const bool vyx : {false, true}) {
    SCOPED_TRACE(vyx ? "Vyx layout" : "standard layout");
    BareWindow window(vyx);
    // The two alarm number editors get different texts, and just the Vyx check box is set, so the
    // saved values reveal which layout's controls were read.
    window.c.EditAlarmNr->SetText("112");
    window.c.EditAlarmNrVyx->SetText("0815");
    window.c.CheckBoxAlarmNrVyx->SetChecked(true);
    window.c.ComboBoxRingType->SetItemIndex(3);
    window.c.RadioButtonOffHook_2->SetChecked(true);
    // The nine boxes stand for bits 1, 2, 7, 8, 9, 10, 12, 14 and 15. Together with the fixed bit
    // 4 they give D796, the value expected below.
    for (const TOptionBit& option : kOptionBits) (window.c.*option.box)->SetChecked(true);
    const std::string path = File("values.xml").string();
    ASSERT_EQ(window.files.Save(path), XML_OK);
    const std::string file = ReadFile(path);
    EXPECT_NE(file.find(vyx ? "\t<alarmnr value=\"0815\"/>\n" : "\t<alarmnr value=\"112\"/>\n"),
              std::string::npos);
    EXPECT_NE(file.find(vyx ? "\t<cb_alarm_no value=\"true\"/>\n"
                            : "\t<cb_alarm_no value=\"false\"/>\n"),
              std::string::npos);
    EXPECT_NE(file.find("\t<ring_type value=\"3\"/>\n"), std::string::npos);
    EXPECT_NE(file.find("\t<rb_offhook_2 value=\"true\"/>\n"), std::string::npos);
    EXPECT_NE(file.find("\t<optionsMorvan value=\"D796\"/>\n"), std::string::npos);
    // The dial pause element must be absent in the Vyx layout and present in the standard one.
    // Comparing the search result with vyx checks both directions in one line.
    EXPECT_EQ(file.find("cb_dial_pause") == std::string::npos, vyx);
  }
}

TEST_F(ConfigFormat, TheFivePredefinedEntitiesAreEscapedAndReadBack) {
  BareWindow window;
  const std::string text = "a&b<c>d\"e'f";
  window.c.EditPCNummer->SetText(text);
  const std::string path = File("escaped.xml").string();
  ASSERT_EQ(window.files.Save(path), XML_OK);
  // The ampersand has to be escaped first or in a single pass. Replaced last, it would turn an
  // already written &lt; into &amp;lt; and the text would not read back.
  EXPECT_NE(ReadFile(path).find("\t<pcnummer value=\"a&amp;b&lt;c&gt;d&quot;e&apos;f\"/>\n"),
            std::string::npos);

  // A second window starts with an empty editor, so the text found there can have come from the
  // file alone.
  BareWindow other;
  other.files.Load(path);
  EXPECT_EQ(other.c.EditPCNummer->Text(), text);
}

TEST_F(ConfigFormat, TextOutsideAsciiIsWrittenAsUtf8AndReadBack) {
  BareWindow window;
  window.c.EditAc->SetText("Größe ✓");
  const std::string path = File("utf8.xml").string();
  ASSERT_EQ(window.files.Save(path), XML_OK);
  // The literal is split after \x9F because a hex escape takes as many hex digits as follow.
  // Unsplit, the letter e would be read as part of the escape.
  EXPECT_NE(ReadFile(path).find("\t<ac value=\"Gr\xC3\xB6\xC3\x9F" "e \xE2\x9C\x93\"/>\n"),
            std::string::npos);
  BareWindow other;
  other.files.Load(path);
  EXPECT_EQ(other.c.EditAc->Text(), "Größe ✓");
}

TEST_F(ConfigFormat, SaveLoadSaveGivesTheSameBytes) {
  BareWindow window;
  window.c.EditSerialNumber->SetText("1234567");
  window.c.EditPin->SetText("0000");
  window.c.CheckBoxShocks1->SetChecked(true);
  window.c.ComboBoxRingType->SetItemIndex(1);
  window.c.RadioButtonOffHook_1->SetChecked(true);
  // This box has no element of its own in the file. It travels as a bit of the options word, so
  // the round trip covers the hex conversion as well.
  window.c.CheckBoxHospitalKavoSoS->SetChecked(true);
  const std::string first = File("first.xml").string();
  ASSERT_EQ(window.files.Save(first), XML_OK);

  BareWindow other;
  other.files.Load(first);
  const std::string second = File("second.xml").string();
  ASSERT_EQ(other.files.Save(second), XML_OK);
  // Comparing the bytes of both files covers the elements that were left at their defaults too,
  // which checks on single controls would miss.
  EXPECT_EQ(ReadFile(second), ReadFile(first));
}

// ---- Reading rules ----

struct ReadCase {
  // Shown as the trace text when a check fails, since the rows share one loop and the line number
  // alone would not tell them apart.
  const char* title;
  // Just the inner elements; ConfigFile supplies the rest of the document around them.
  std::string elements;
  // What the controls show afterwards.
  std::function<void(const TMainControls&)> check;
};

TEST_F(ConfigFormat, ReadingRules) {
  // The ring type rows show number parsing that never fails: "  +2x" gives 2, "x" gives 0, and
  // 99999999999, too large for a 32-bit integer, ends as no selection instead of wrapping to some
  // valid entry.
  const ReadCase cases[] = {
      {"a flag is set by exactly \"true\"",
       "<cb_shocks1 value=\"true\"/><cb_shocks2 value=\"TRUE\"/><group_ring value=\"1\"/>"
       "<cb_confirmation value=\"\"/>",
       [](const TMainControls& c) {
         EXPECT_TRUE(c.CheckBoxShocks1->Checked());
         EXPECT_FALSE(c.CheckBoxShocks2->Checked());
         EXPECT_FALSE(c.CheckBoxGroupRing->Checked());
         EXPECT_FALSE(c.CheckBoxConfirmation->Checked());
       }},
      {"element and attribute names in capitals are found",
       "<PIN VALUE=\"4711\"/><Busynoone Value=\"0301\"/>",
       [](const TMainControls& c) {
         EXPECT_EQ(c.EditPin->Text(), "4711");
         EXPECT_EQ(c.EditBusyNoOne->Text(), "0301");
       }},
      {"the first of duplicate elements counts",
       "<alarmnr value=\"112\"/><alarmnr value=\"999\"/>",
       [](const TMainControls& c) { EXPECT_EQ(c.EditAlarmNr->Text(), "112"); }},
      {"text is taken exactly, blanks included", "<ac value=\" 12 34 \"/>",
       [](const TMainControls& c) { EXPECT_EQ(c.EditAc->Text(), " 12 34 "); }},
      {"ring type: leading blanks and sign, stops at a letter", "<ring_type value=\"  +2x\"/>",
       [](const TMainControls& c) { EXPECT_EQ(c.ComboBoxRingType->ItemIndex(), 2); }},
      {"ring type without digits selects entry 0", "<ring_type value=\"x\"/>",
       [](const TMainControls& c) { EXPECT_EQ(c.ComboBoxRingType->ItemIndex(), 0); }},
      {"ring type -1 clears the selection", "<ring_type value=\"-1\"/>",
       [](const TMainControls& c) { EXPECT_EQ(c.ComboBoxRingType->ItemIndex(), -1); }},
      {"ring type beyond the list selects nothing", "<ring_type value=\"99999999999\"/>",
       [](const TMainControls& c) { EXPECT_EQ(c.ComboBoxRingType->ItemIndex(), -1); }},
      {"options 0 clears every option box", "<optionsMorvan value=\"0\"/>",
       [](const TMainControls& c) {
         // The fixed bit 4 remains when every box is cleared, so the word computed from the boxes
         // is 0x0010, while the hidden edit keeps the file's text "0" as it was written.
         EXPECT_EQ(OptionsWordOf(c), 0x0010);
         EXPECT_EQ(c.EditOptionsMorvan->Text(), "0");
       }},
      {"options FFFF sets every option box", "<optionsMorvan value=\"FFFF\"/>",
       [](const TMainControls& c) { EXPECT_EQ(OptionsWordOf(c), 0xD796); }},
      {"options read as hex in either case, up to the first other character",
       "<optionsMorvan value=\" 8004zz\"/>",
       [](const TMainControls& c) {
         // The blank is skipped and reading stops at the first z, leaving 8004. Bit 15 sets the
         // mic delay box and bit 2 the hospital box; the fixed bit 4 makes the computed word 8014.
         EXPECT_EQ(OptionsWordOf(c), 0x8014);
         EXPECT_TRUE(c.CheckBoxMicDelay->Checked());
         EXPECT_TRUE(c.CheckBoxHospitalKavoSoS->Checked());
       }},
      {"several off-hook buttons true: the last one stays",
       "<rb_offhook_0 value=\"true\"/><rb_offhook_2 value=\"true\"/><rb_offhook_1 value=\"true\"/>",
       [](const TMainControls& c) {
         // Last means last in the order of application, not in the file. The file names button 1
         // at the end, but the buttons are applied from 0 to 3, so button 2 is set after button 1
         // and wins.
         EXPECT_FALSE(c.RadioButtonOffHook_0->Checked());
         EXPECT_FALSE(c.RadioButtonOffHook_1->Checked());
         EXPECT_TRUE(c.RadioButtonOffHook_2->Checked());
         EXPECT_FALSE(c.RadioButtonOffHook_3->Checked());
       }},
      {"unknown elements, extra attributes and text are ignored",
       "<unknown value=\"1\"/>text<pin other=\"x\" value=\"12\">inner</pin><group><pin value=\"9\"/></group>",
       [](const TMainControls& c) { EXPECT_EQ(c.EditPin->Text(), "12"); }},
  };
  // A new window per row keeps one row's values from leaking into the next. The checks depend on
  // starting from the bare state, as an element missing from the file would leave an earlier value
  // standing.
  for (const ReadCase& test : cases) {
    SCOPED_TRACE(test.title);
    BareWindow window;
    window.files.Load(Write("case.xml", ConfigFile(test.elements)));
    test.check(window.c);
    // Even malformed values must pass without leaving anything in the window's trace.
    EXPECT_EQ(window.trace.Text(), "");
  }
}

TEST_F(ConfigFormat, AMissingAttributeKeepsTheEditorAndAnEmptyOneEmptiesIt) {
  BareWindow window;
  // The preset values differ from what a wrongly applied default would leave: text instead of
  // empty, checked instead of unchecked, entry 2 instead of 0 or 1.
  window.c.EditPin->SetText("1234");
  window.c.EditAc->SetText("99");
  window.c.CheckBoxGroupRing->SetChecked(true);
  window.c.ComboBoxRingType->SetItemIndex(2);
  // Having other attributes does not help: group_ring carries other="true" and ring_type carries
  // val="1", and both count as having no value. Only ac has the attribute, with empty text, and is
  // therefore emptied.
  window.files.Load(Write("attributes.xml",
                          ConfigFile("<pin/><ac value=\"\"/><group_ring other=\"true\"/>"
                                     "<ring_type val=\"1\"/>")));
  EXPECT_EQ(window.c.EditPin->Text(), "1234");
  EXPECT_EQ(window.c.EditAc->Text(), "");
  EXPECT_TRUE(window.c.CheckBoxGroupRing->Checked());
  EXPECT_EQ(window.c.ComboBoxRingType->ItemIndex(), 2);
}

TEST_F(ConfigFormat, WithoutTheOptionsElementTheHiddenWordIsAppliedAgain) {
  BareWindow window;
  // The hidden word and the boxes are made to disagree on purpose. The word 0004 has just bit 2
  // set, the hospital box, while the box checked by hand is bit 15.
  window.c.EditOptionsMorvan->SetText("0004");
  window.c.CheckBoxMicDelay->SetChecked(true);
  window.files.Load(Write("no_options.xml", ConfigFile("<pin value=\"1\"/>")));
  EXPECT_TRUE(window.c.CheckBoxHospitalKavoSoS->Checked());
  // The options step runs even when the file lacks the element, taking the word from the hidden
  // edit. A box changed since that text was last updated therefore falls back to the state in the
  // word.
  EXPECT_FALSE(window.c.CheckBoxMicDelay->Checked());
}

TEST_F(ConfigFormat, AVyxFileFillsTheStandardEditorsAndKeepsTheDialPause) {
  BareWindow vyx(true);
  vyx.c.EditSerialNumberVyx->SetText("7654321");
  vyx.c.EditPhraseVyx->SetText("3");
  vyx.c.EditBusyNoFourVyx->SetText("44");
  const std::string path = File("vyx.xml").string();
  ASSERT_EQ(vyx.files.Save(path), XML_OK);

  BareWindow standard;
  // Checked beforehand because a Vyx save writes no cb_dial_pause. The box must keep its state,
  // and an unchecked one could not show the difference between kept and cleared.
  standard.c.CheckBoxDialPause->SetChecked(true);
  standard.files.Load(path);
  EXPECT_EQ(standard.c.EditSerialNumber->Text(), "7654321");
  EXPECT_EQ(standard.c.EditPhrase->Text(), "3");
  EXPECT_EQ(standard.c.EditBusyNoFour->Text(), "44");
  EXPECT_TRUE(standard.c.CheckBoxDialPause->Checked());
  // Both layouts share the element names; the layout of the loading window, not that of the saving
  // one, decides which editors are filled.
  EXPECT_EQ(standard.c.EditSerialNumberVyx->Text(), "");
}

TEST_F(ConfigFormat, TheVyxLayoutFillsTheVyxEditorsAndIgnoresTheDialPause) {
  BareWindow vyx(true);
  vyx.files.Load(Write("standard.xml",
                       ConfigFile("<firmware value=\"V1\"/><alarmnr value=\"112\"/>"
                                  "<busynotwo value=\"22\"/><cb_dial_pause value=\"true\"/>")));
  EXPECT_EQ(vyx.c.EditFirmwareVyx->Text(), "V1");
  EXPECT_EQ(vyx.c.EditAlarmNrVyx->Text(), "112");
  EXPECT_EQ(vyx.c.EditBusyNoTwoVyx->Text(), "22");
  EXPECT_EQ(vyx.c.EditFirmware->Text(), "");
  EXPECT_EQ(vyx.c.EditAlarmNr->Text(), "");
  // The file says true, yet the box stays unchecked: the Vyx layout skips this element on load
  // just as it leaves it out on save.
  EXPECT_FALSE(vyx.c.CheckBoxDialPause->Checked());
}

// ---- Order of application ----

// A file in which every element changes its control from the bare window's state.
std::string EveryElementChanged() {
  std::string elements;
  // Walking the element table itself means that a newly added element enters the file without a
  // change here. The order lists below must then be extended, or the order tests fail.
  for (const TConfigElement& element : kConfigElements) {
    // A value each editor takes as it stands: the numbers within their editors' limits,
    // the dialling numbers in digits.
    static const std::map<std::string, std::string> kTaken = {
        {"lsvol", "2"},       {"sigvol", "2"},        {"beep_volume", "1"},  {"mic_gain", "2"},
        {"spkr_gain", "2"},   {"dtmf_volume", "2"},   {"dtmf_pulse", "70"},  {"dtmf_pause", "70"},
        {"BS_quantity", "2"}, {"BS_width", "2"},      {"shockssecMorvan", "22"},
        {"pre_alarm", "2"},   {"horizontalsec", "21"}, {"busytimer", "30"},  {"rangeal", "1"},
        {"rangerssi", "1"},   {"alarmnr", "1"},       {"busynoone", "1"},    {"busynotwo", "1"},
        {"busynothree", "1"}, {"busynofour", "1"}};
    const auto taken = kTaken.find(element.name);
    // Elements missing from the table above get "x", which suits free text editors. A new editor
    // with a numeric limit or a digits-only rule needs an entry there.
    std::string value = taken != kTaken.end() ? taken->second : "x";
    // The kind overrides the text chosen above, since "x" would not set a flag, would select entry
    // 0 in a list and would carry no option bits.
    if (element.kind == TConfigKind::Flag) value = "true";
    if (element.kind == TConfigKind::Index) value = "1";
    if (element.kind == TConfigKind::Word) value = "FFFF";
    // The value must have bit 0 set, otherwise the load ignores the feature pack. This line stays
    // after the choices by kind so that it has the last word.
    if (std::string(element.name) == "feature_package") value = "1";
    elements += "<" + std::string(element.name) + " value=\"" + value + "\"/>\n";
  }
  return ConfigFile(elements);
}

// Records, in order, whose change or click handling runs.
class OrderRecorder {
public:
  // Attach it after the window is built and before the load, so that just the load's own changes
  // are recorded. Assigning the handlers replaces any already set on these controls.
  explicit OrderRecorder(BareWindow& window) {
    for (int i = 0; i < window.form.ComponentCount(); ++i) {
      TComponent* component = window.form.Components(i);
      // The handler holds a pointer to this recorder, so the recorder must not be copied or moved
      // and must be alive whenever a control changes.
      const auto record = [this](TComponent* sender) { order_.push_back(sender->Name()); };
      // At most one of these casts is expected to match a component; buttons, tab sheets and other
      // kinds match none and are passed over.
      if (auto* edit = dynamic_cast<TEdit*>(component)) edit->OnChange = record;
      if (auto* box = dynamic_cast<TCheckBox*>(component)) box->OnClick = record;
      if (auto* radio = dynamic_cast<TRadioButton*>(component)) radio->OnClick = record;
      if (auto* list = dynamic_cast<TComboBox*>(component)) list->OnChange = record;
    }
  }
  // A control whose handler runs twice appears twice, so comparing with this list also catches
  // repeated application.
  const std::vector<std::string>& Order() const { return order_; }

private:
  std::vector<std::string> order_;
};

// The option boxes in the order of their bits; the options step sets them after the
// hidden edit of the options word.
const std::vector<std::string> kOptionBoxes = {
    "CheckBoxDECTinChargeMorvan", "CheckBoxHospitalKavoSoS",    "CheckBoxBatLowKavoSoS",
    "CheckBoxIndToneOffMorvan",   "CheckBoxPersonalAlarmKV",    "CheckBoxQuickAlarm",
    "CheckBoxIcCMicOffMorvan",    "CheckBoxSilentAlarmKavoSoS", "CheckBoxMicDelay"};

// Concatenates the groups in the given order, which lets the load and template tests share them
// and differ only in the groups they name.
std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The controls in the order the load command changes them (the ring-type list runs its
// change handling when the file's choice differs), standard layout.
const std::vector<std::string> kIdentity = {"EditSerialNumber", "EditFirmware", "EditFeaturePack"};
// The order inside these groups is part of the expectation. Moving a name here means that the load
// itself has changed its order.
const std::vector<std::string> kAudioAndProtocol = {
    "EditPreAlarm", "EditNiveau", "EditBeep", "CheckBoxMic", "EditMic", "ComboBoxRingType",
    "CheckBoxGroupRing", "CheckBoxTKProtokoll", "EditTK_BS_Anzahl", "EditTK_BS_Laenge", "EditTK_DTMF_On",
    "EditTK_DTMF_Off", "EditTK_DTMF_Vol"};
const std::vector<std::string> kSubscriptionAndNumbers = {
    "EditPin", "EditAc", "CheckBoxACFactory", "EditLsVol", "EditSigVol", "CheckBoxRangeOff",
    "EditRangeAl", "EditRangeRssi", "EditPhrase", "EditAlarmNr", "CheckBoxAlarmNr",
    "CheckBoxDialPause", "CheckBoxSariOff", "ShowSARI"};
// Kept as a group of its own because a load applies it and a template does not.
const std::vector<std::string> kPark = {"EditPark", "EditParkLen", "EditParkCS"};
// Each off-hook button appears once, although setting one clears the one before it: the button
// that is cleared this way runs no click handling.
const std::vector<std::string> kSensorsAndOffHook = {
    "EditShocksSecMorvan", "EditHorizontalSec", "EditBusyNoOne", "EditBusyNoTwo",
    "EditBusyNoThree", "EditBusyNoFour", "EditBusyTimer", "CheckBoxShocks1", "CheckBoxShocks2",
    "CheckBoxHorizontal", "CheckBoxAccelerometer", "EditPCNummer", "RadioButtonOffHook_0",
    "RadioButtonOffHook_1", "RadioButtonOffHook_2", "RadioButtonOffHook_3",
    "CheckBoxConfirmation", "EditOnHook"};

TEST_F(ConfigFormat, LoadAppliesEveryElementInItsOrder) {
  BareWindow window;
  // Disabled first so that the check at the end can tell whether the load touched it. A load
  // leaves it disabled, whereas a template enables it.
  window.c.ButtonOffHook_W->SetEnabled(false);
  OrderRecorder recorder(window);
  window.files.Load(Write("all.xml", EveryElementChanged()));
  EXPECT_EQ(recorder.Order(),
            Joined({kIdentity, kAudioAndProtocol, kSubscriptionAndNumbers, kPark,
                    {"EditOptionsMorvan"}, kOptionBoxes, kSensorsAndOffHook}));
  // The feature pack 1 has bit 0: the Tramveko page shows and the value is taken.
  EXPECT_TRUE(window.c.TabSheetTramveko->TabVisible());
  EXPECT_EQ(window.state.FeaturePackValue, 1);
  // Every off-hook element in the file is true, so the last button applied stays checked.
  EXPECT_TRUE(window.c.RadioButtonOffHook_3->Checked());
  EXPECT_FALSE(window.c.ButtonOffHook_W->Enabled());
}

TEST_F(ConfigFormat, ATemplateLeavesTheIdentityAndTheFeaturePackAlone) {
  BareWindow window;
  // Hidden first, because the file carries feature pack 1, which would show the page if the
  // template applied it.
  window.c.TabSheetTramveko->SetTabVisible(false);
  window.c.ButtonOffHook_W->SetEnabled(false);
  window.c.ButtonShocksMorvan_W->SetEnabled(false);
  OrderRecorder recorder(window);
  window.files.ApplyTemplate(Write("all.xml", EveryElementChanged()));
  // Compared with a load, the identity group with the feature pack and the park group are missing;
  // the remaining groups keep their order.
  EXPECT_EQ(recorder.Order(),
            Joined({kAudioAndProtocol, kSubscriptionAndNumbers, {"EditOptionsMorvan"},
                    kOptionBoxes, kSensorsAndOffHook}));
  EXPECT_FALSE(window.c.TabSheetTramveko->TabVisible());
  EXPECT_EQ(window.state.FeaturePackValue, 0);
  // The SARI is not among the values a template spares, even though the park fields are.
  EXPECT_EQ(window.c.ShowSARI->Text(), "x");
  // Applying a template enables both write buttons, which were disabled above to make this
  // visible.
  EXPECT_TRUE(window.c.ButtonOffHook_W->Enabled());
  EXPECT_TRUE(window.c.ButtonShocksMorvan_W->Enabled());
}

TEST_F(ConfigFormat, TheVyxLayoutAppliesTheVyxEditorsInTheSameOrder) {
  BareWindow window(true);
  OrderRecorder recorder(window);
  window.files.Load(Write("all.xml", EveryElementChanged()));
  // The Vyx expectation is derived from the standard order, so a change to the lists above carries
  // over to both layouts.
  std::vector<std::string> expected =
      Joined({kIdentity, kAudioAndProtocol, kSubscriptionAndNumbers, kPark,
              {"EditOptionsMorvan"}, kOptionBoxes, kSensorsAndOffHook});
  std::vector<std::string> vyx;
  for (const std::string& name : expected) {
    if (name == "CheckBoxDialPause") continue;
    // The rfind call with position 0 tests for a prefix. It matches EditBusyNoOne to
    // EditBusyNoFour but not EditBusyTimer, which both layouts share.
    const bool own = name == "EditSerialNumber" || name == "EditFirmware" ||
                     name == "EditPhrase" || name == "EditAlarmNr" ||
                     name == "CheckBoxAlarmNr" || name.rfind("EditBusyNo", 0) == 0;
    vyx.push_back(own ? name + "Vyx" : name);
  }
  EXPECT_EQ(recorder.Order(), vyx);
}

TEST_F(ConfigFormat, AFeaturePackWithBitZeroClearChangesNeitherThePageNorTheValue) {
  // FFFE has every bit but bit 0, while "x" and the empty text yield no bits at all; the three
  // must behave alike.
  for (const char* pack : {"FFFE", "x", ""}) {
    SCOPED_TRACE(pack);
    BareWindow window;
    window.c.TabSheetTramveko->SetTabVisible(false);
    // A nonzero start value shows that the old value is kept, not reset to 0 or overwritten with
    // FFFE.
    window.state.FeaturePackValue = 0x7FDF;
    window.files.Load(
        Write("pack.xml", ConfigFile(std::string("<feature_package value=\"") + pack + "\"/>")));
    EXPECT_FALSE(window.c.TabSheetTramveko->TabVisible());
    EXPECT_EQ(window.state.FeaturePackValue, 0x7FDF);
  }
  // The counterpart starts from a fresh window, whose value is 0. The lower-case 7fdf ends in f,
  // so bit 0 is set: the page shows and the whole word is stored, not just that bit.
  BareWindow window;
  window.c.TabSheetTramveko->SetTabVisible(false);
  window.files.Load(Write("pack.xml", ConfigFile("<feature_package value=\"7fdf\"/>")));
  EXPECT_TRUE(window.c.TabSheetTramveko->TabVisible());
  EXPECT_EQ(window.state.FeaturePackValue, 0x7FDF);
}

}  // namespace
