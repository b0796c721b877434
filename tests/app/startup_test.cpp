// Start-up: the constructor's sequence, the command-line words and the start view.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "xml/xml_access.h"

namespace {

struct CommandLineCase {
  const char* title;
  std::vector<std::string> arguments;
  const char* languageCode;
  const char* checkedItem;
  const char* variantName;
  bool vyxLayout;
  bool logFile;
};

// Lets GoogleTest print a case by its title instead of dumping the bytes of the struct. It must
// stay in the namespace of the struct to be found.
std::ostream& operator<<(std::ostream& out, const CommandLineCase& c) { return out << c.title; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, SetsTheProgramWideState) {
  const CommandLineCase& c = GetParam();
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm(c.arguments, nullptr);
  EXPECT_EQ(form->State().LanguageCode, c.languageCode);
  EXPECT_EQ(form->State().VariantName, c.variantName);
  EXPECT_EQ(form->State().VyxLayout, c.vyxLayout);
  EXPECT_EQ(form->State().LogFileFlag, c.logFile);
  EXPECT_TRUE(form->State().MiniMode);
  // Every checked item is collected, not just the expected one, so the comparison also fails when
  // a second language stays checked beside it.
  std::vector<std::string> checked;
  for (int i = 0; i < form->Sprache->ItemCount(); ++i) {
    if (form->Sprache->Items(i)->Checked()) checked.push_back(form->Sprache->Items(i)->Name());
  }
  EXPECT_EQ(checked, std::vector<std::string>{c.checkedItem});
  // The layout follows the flag, the log-file box too.
  EXPECT_EQ(form->CheckBoxEasy->Checked(), !c.vyxLayout);
  EXPECT_EQ(form->CheckBoxLogfile->Visible(), c.logFile);
  EXPECT_EQ(form->CheckBoxLogfile->Checked(), c.logFile);
  EXPECT_EQ(form->GroupBoxAudioSpecial->Visible(), c.logFile);
}

// Words match whole and in any case, and unknown ones are skipped. The variant name keeps the
// spelling typed, and of several languages the last one wins. In all_together, "en" is replaced by
// "i", "Test" becomes the variant, "advanced" clears the VYX layout and "LogFile" sets the flag,
// while "junk" has no effect. A DE after EN changes the language code but leaves the English menu
// item checked.
const CommandLineCase kCommandLineCases[] = {
    {"none", {}, "DE", "Deutsch1", "Kavelin VYX", true, false},
    {"advanced_lower", {"advanced"}, "DE", "Deutsch1", "Kavelin VYX", false, false},
    {"advanced_mixed", {"AdVaNcEd"}, "DE", "Deutsch1", "Kavelin VYX", false, false},
    {"test_as_typed", {"test"}, "DE", "Deutsch1", "test", true, false},
    {"test_mixed", {"TeSt"}, "DE", "Deutsch1", "TeSt", true, false},
    {"logfile", {"logfile"}, "DE", "Deutsch1", "Kavelin VYX", true, true},
    {"en_then_ru", {"EN", "RU"}, "RU", "Russisch1", "Kavelin VYX", true, false},
    {"en_then_de_keeps_menu", {"EN", "DE"}, "DE", "Englisch1", "Kavelin VYX", true, false},
    {"sp", {"sp"}, "SP", "Spanisch1", "Kavelin VYX", true, false},
    {"f", {"f"}, "F", "Franzsisch1", "Kavelin VYX", true, false},
    {"i", {"I"}, "I", "Italienisch1", "Kavelin VYX", true, false},
    {"whole_language_name", {"ENGLISH"}, "DE", "Deutsch1", "Kavelin VYX", true, false},
    {"one_letter_more", {"ENX", "TESTS", "LOGFILES", "ADVANCEDX", "FF"},
     "DE", "Deutsch1", "Kavelin VYX", true, false},
    {"empty_and_unknown", {"", "-x", "/EN"}, "DE", "Deutsch1", "Kavelin VYX", true, false},
    {"all_together", {"advanced", "Test", "LogFile", "en", "junk", "i"},
     "I", "Italienisch1", "Test", false, true},
};

INSTANTIATE_TEST_SUITE_P(Words, CommandLine, ::testing::ValuesIn(kCommandLineCases),
                         [](const auto& info) { return std::string(info.param.title); });

TEST(StartUp, ItalianItemIsBroughtBackAndTimerRunsAtHundredMs) {
  apptest::TempWorkDir dir;
  auto form = apptest::MakeForm({}, nullptr);
  EXPECT_TRUE(form->Italienisch1->Enabled());
  EXPECT_TRUE(form->Italienisch1->Visible());
  EXPECT_FALSE(form->Italienisch1->Checked());
  EXPECT_TRUE(form->Deutsch1->Checked());
  // The interval is already set while the timer is still off, so nothing ticks right after
  // construction.
  EXPECT_EQ(form->TimerTick->Interval(), 100);
  EXPECT_FALSE(form->TimerTick->Enabled());
}

// Two windows in one process (the batch tool drives one per cradle) keep their own
// state: language, layout, link state and controls.
TEST(StartUp, TwoWindowsInOneProcessKeepSeparateState) {
  apptest::TempWorkDir dir;
  // Must be written before the windows are made, because they load their texts while being
  // constructed. Both read this one file, so their captions differ only through the language each
  // was started with.
  dir.Write("languages.xml",
            apptest::LanguageFile({{"DE", "<labelTitel>Programmierer</labelTitel>"
                                         "<labelStatus17>Gesperrt</labelStatus17>"},
                                   {"EN", "<labelTitel>Programmer</labelTitel>"
                                         "<labelStatus17>Locked</labelStatus17>"}}));
  auto german = apptest::MakeForm({}, nullptr);
  auto english = apptest::MakeForm({"EN", "ADVANCED"}, nullptr);

  EXPECT_EQ(german->State().LanguageCode, "DE");
  EXPECT_EQ(english->State().LanguageCode, "EN");
  EXPECT_EQ(german->Caption(), "Programmierer");
  EXPECT_EQ(english->Caption(), "Programmer");
  EXPECT_TRUE(german->State().VyxLayout);
  EXPECT_FALSE(english->State().VyxLayout);

  // Changing one window leaves the other as it was.
  english->State().LinkState = TLinkState::Ready;
  // The German window starts in the VYX layout, so one click on the box turns it off. Its link
  // state must stay Disconnected although the other window was just set to Ready.
  german->CheckBoxEasy->UserClick();
  german->Franzsisch1->Click();
  EXPECT_EQ(german->State().LanguageCode, "F");
  EXPECT_EQ(english->State().LanguageCode, "EN");
  EXPECT_EQ(english->Caption(), "Programmer");
  EXPECT_FALSE(german->State().VyxLayout);
  EXPECT_EQ(german->State().LinkState, TLinkState::Disconnected);
  EXPECT_EQ(english->State().LinkState, TLinkState::Ready);

  // A handler runs on its own window's controls and texts only.
  english->CheckBoxTKProtokoll->SetChecked(true);
  // With the protocol box checked, entering 1 here makes the handler show labelStatus17 on a red
  // status bar. The box is therefore set first.
  english->EditFeaturePack->SetText("1");
  EXPECT_EQ(english->EditStatusBar->Text(), "Locked");
  EXPECT_EQ(english->EditStatusBar->Color(), clRed);
  EXPECT_NE(german->EditStatusBar->Text(), "Locked");
  EXPECT_NE(german->EditStatusBar->Color(), clRed);

  // The other window outlives the first.
  english.reset();
  german->CheckBoxTKProtokoll->SetChecked(true);
  german->EditFeaturePack->SetText("1");
  // The language is F by now, but the file has no F section, so the German text loaded at the
  // start is still the one shown.
  EXPECT_EQ(german->EditStatusBar->Text(), "Gesperrt");
}

TEST(StartUp, TestVariantShowsInTheRevisionCaption) {
  apptest::TempWorkDir dir;
  dir.Write("languages.xml",
            apptest::LanguageFile({{"DE", "<labelVersion>Version</labelVersion>"}}));
  auto form = apptest::MakeForm({"test"}, nullptr);
  // The caption is the variant name, the labelVersion text and the version, each followed by a
  // blank. When the label text is missing, two blanks stand side by side, as the test without a
  // language file expects.
  EXPECT_EQ(form->Revision->Caption(), "test Version " KAVO_VERSION " ");
}

TEST(StartUp, StartViewShowsThePortPage) {
  apptest::TempWorkDir dir;
  dir.Write("languages.xml", apptest::LanguageFile({{"DE", "<labelStatus1>Bereit</labelStatus1>"}}));
  auto form = apptest::MakeForm({"advanced"}, nullptr);
  EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
  EXPECT_EQ(form->PageControlMain->ActivePage(), form->TabSheetPC_COM);
  EXPECT_TRUE(form->ComboBoxComPort->Enabled());
  EXPECT_FALSE(form->SpeedButtonStart->Enabled());
  EXPECT_FALSE(form->SpeedButtonStart->Down());
  EXPECT_TRUE(form->ButtonCOMRefresh->Enabled());
  EXPECT_TRUE(form->ButtonNext->Enabled());
  EXPECT_TRUE(form->ButtonPrev->Enabled());
  // Enabled and visible are separate here: both page buttons are enabled at the start but hidden.
  EXPECT_FALSE(form->ButtonNext->Visible());
  EXPECT_FALSE(form->ButtonPrev->Visible());
  EXPECT_EQ(form->RichEditManualAnswer->Text(), "");
  EXPECT_EQ(form->EditStatusBar->Color(), clWhite);
  EXPECT_EQ(form->EditStatusBar->Text(), "Bereit");
  EXPECT_EQ(form->RichEditDebug->Text(), "");
  EXPECT_EQ(form->State().LinkState, TLinkState::Disconnected);
  EXPECT_EQ(form->State().IdentifiedSerialNumber, 0);
}

TEST(StartUp, MissingLanguageFileShowsTheRedNoteAndKeepsTheDescriptionTexts) {
  apptest::TempWorkDir dir;
  // No languages.xml is written to the folder, so the parse ends with XML_FILE_NOT_FOUND, yet the
  // constructor still has to deliver a complete window.
  auto form = apptest::MakeForm({}, nullptr);
  EXPECT_EQ(form->State().XmlErrorLatch, XML_FILE_NOT_FOUND);
  EXPECT_EQ(form->EditStatusBar->Color(), clRed);
  // The note says that the texts are missing and where the file was looked for.
  const std::string note = "NOTE: languages.xml: Error: File not found. The program's texts are missing; it "
                           "was looked for in: " + (dir.Path() / "languages.xml").string();
  // The same note goes to two places in slightly different form: with a blank in front in the
  // status bar, and with a line end in the debug box.
  EXPECT_EQ(form->EditStatusBar->Text(), " " + note);
  EXPECT_EQ(form->RichEditDebug->Text(), note + "\n");
  // Without texts a control keeps the caption it was created with: for these two that is their own
  // name, while the window title and the Datei menu stay empty.
  EXPECT_EQ(form->LabelAc->Caption(), "LabelAc");
  EXPECT_EQ(form->ButtonAc_R->Caption(), "ButtonAc_R");
  EXPECT_EQ(form->Caption(), "");
  EXPECT_EQ(form->Datei->Caption(), "");
  EXPECT_EQ(form->Revision->Caption(), "Kavelin VYX  " KAVO_VERSION " ");
  // The window still works: the layout switch runs.
  ASSERT_TRUE(form->CheckBoxEasy->UserClick());
  EXPECT_FALSE(form->State().VyxLayout);
}

}  // namespace
