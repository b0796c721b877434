// The language catalogue on small language files.
#include <gtest/gtest.h>

#include "app_test_support.h"
#include "xml/xml_access.h"

namespace {

using apptest::LanguageFile;

// Drives the main window with small language files in a temporary working directory and checks
// which texts end up on which components. MakeWith writes languages.xml and builds a form, which
// loads the file while starting; a click on a language menu item loads it again, so a test can
// change the file between two clicks. The tests then read the components, the catalogue behind
// Language() and the form's State(), mainly XmlErrorLatch and LanguageCode. Later tests use
// absent, damaged or unusually encoded files and check that the window still starts and keeps
// working.
class Language : public ::testing::Test {
protected:
  std::unique_ptr<TFormMain> MakeWith(const std::string& file,
                                      const std::vector<std::string>& arguments = {}) {
    // The file has to exist before the form is built, because the form reads it during its start.
    // A second call in the same test overwrites the first file.
    dir_.Write("languages.xml", file);
    return apptest::MakeForm(arguments, &dialogs_);
  }

  apptest::TempWorkDir dir_;
  // The form gets a pointer to this member. Forms are locals of the test bodies and so are
  // destroyed before the fixture.
  apptest::ScriptedDialogs dialogs_;
};

// Holds one example of each shape the tests need: a text split by a line break, a text with a Hint
// child, an element with only a Hint, and plain text keys beside component names.
const char* const kGerman =
    "<labelTitel>Kavelin Programmierer</labelTitel>"
    "<labelVersion>Version</labelVersion>"
    "<labelStatus1>Bereit</labelStatus1>"
    "<labelDatei>Datei</labelDatei><labelDatei1>Vorlage laden</labelDatei1>"
    "<labelHomepage>Homepage</labelHomepage>"
    "<labelBrelquin>Brelquin-Protokoll</labelBrelquin>"
    "<LabelAc>Zugangscode<br/>(AC)</LabelAc>"
    "<ButtonAc_R>Lesen<Hint>Vom Handgerät lesen</Hint></ButtonAc_R>"
    "<ButtonAc_W>Schreiben</ButtonAc_W>"
    "<EditAc>Acht Ziffern</EditAc>"
    "<TabSheetTAG>Handgerät</TabSheetTAG>"
    "<SpeedButtonStart>Start</SpeedButtonStart>"
    "<OpenDialogConfig>Konfiguration öffnen</OpenDialogConfig>"
    "<CheckBoxEasy><Hint>Alle Seiten</Hint></CheckBoxEasy>";

// Smaller than kGerman: labelDatei1 and labelHomepage are absent and ButtonAc_R has no Hint child.
// The tests on kept texts and on the hint display depend on these gaps, so adding the entries here
// would break them.
const char* const kEnglish =
    "<labelTitel>Kavelin Programmer</labelTitel>"
    "<labelVersion>Release</labelVersion>"
    "<labelStatus1>Ready</labelStatus1>"
    "<labelDatei>File</labelDatei>"
    "<labelBrelquin>Brelquin protocol</labelBrelquin>"
    "<LabelAc>Access code</LabelAc>"
    "<ButtonAc_R>Read</ButtonAc_R>"
    "<ButtonAc_W>Write</ButtonAc_W>"
    "<TabSheetTAG>Handset</TabSheetTAG>";

TEST_F(Language, ComponentsGetTheirTextsByKind) {
  auto form = MakeWith(LanguageFile({{"DE", kGerman}}));
  EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
  // A label takes all fragments, one per line.
  EXPECT_EQ(form->LabelAc->Caption(), "Zugangscode\n(AC)");
  EXPECT_EQ(form->ButtonAc_R->Caption(), "Lesen");
  EXPECT_EQ(form->ButtonAc_R->Hint(), "Vom Handgerät lesen");
  // Nothing in the test switches the hint display on; the Hint child in the language file does.
  EXPECT_TRUE(form->ButtonAc_R->ShowHint());
  // An edit's element describes it: the text becomes the hint, never the content.
  EXPECT_EQ(form->EditAc->Text(), "");
  EXPECT_EQ(form->OpenDialogConfig->Title(), "Konfiguration öffnen");
  // Only a hint: the caption stays.
  EXPECT_EQ(form->CheckBoxEasy->Caption(), "Easy");
  EXPECT_EQ(form->CheckBoxEasy->Hint(), "Alle Seiten");
  // Window, menus, status line, version item.
  EXPECT_EQ(form->Caption(), "Kavelin Programmierer");
  EXPECT_EQ(form->Datei->Caption(), "Datei");
  EXPECT_EQ(form->TemplateLaden->Caption(), "Vorlage laden");
  // kGerman has no text for this item, and no earlier language was loaded whose text could remain.
  EXPECT_EQ(form->KonfigLaden->Caption(), "");
  EXPECT_EQ(form->homepage1->Caption(), "Homepage");
  EXPECT_EQ(form->EditStatusBar->Text(), "Bereit");
  // KAVO_VERSION must be a string literal, since it is joined to its neighbours at compile time.
  // The word before it is the labelVersion text, and the trailing blank is part of the caption.
  EXPECT_EQ(form->Revision->Caption(), "Kavelin VYX Version " KAVO_VERSION " ");
  // Kept for the dialogue.
  EXPECT_EQ(form->Language().KeptTagCaption(), "Handgerät");
  EXPECT_EQ(form->Language().KeptStartCaption(), "Start");
  // This is the text of ButtonAc_W, the one element in kGerman that reads "Schreiben".
  EXPECT_EQ(form->State().SavedWriteCaption, "Schreiben");
  EXPECT_EQ(form->Language().Text("labelBrelquin"), "Brelquin-Protokoll");
}

TEST_F(Language, EditElementTextBecomesTheHintWithoutTouchingHintDisplay) {
  auto form = MakeWith(LanguageFile({{"DE", kGerman}}));
  EXPECT_EQ(form->EditAc->Hint(), "Acht Ziffern");
  // The edit's element has no Hint child: the hint display is switched off, then the
  // text sets the hint itself.
  EXPECT_FALSE(form->EditAc->ShowHint());
}

TEST_F(Language, ButtonElementWithoutHintSwitchesHintDisplayOff) {
  auto form = MakeWith(LanguageFile({{"DE", kGerman}, {"EN", kEnglish}}));
  ASSERT_TRUE(form->ButtonAc_R->ShowHint());
  // The German element has a Hint child and the English one has none, so the switch changes the
  // caption and turns the hint display off.
  form->Englisch1->Click();
  EXPECT_EQ(form->ButtonAc_R->Caption(), "Read");
  EXPECT_FALSE(form->ButtonAc_R->ShowHint());
  // A component the language does not mention keeps its hint display.
  form->ButtonPin_R->SetShowHint(true);
  form->Deutsch1->Click();
  EXPECT_TRUE(form->ButtonPin_R->ShowHint());
}

TEST_F(Language, ElementWithoutHintSwitchesOffTheDescriptionsHint) {
  // No language file yet: the description's hint shows.
  auto form = apptest::MakeForm({}, &dialogs_);
  ASSERT_EQ(form->ButtonAll_W->Hint(), "Alle geänderten Werte schreiben");
  ASSERT_TRUE(form->ButtonAll_W->ShowHint());
  ASSERT_TRUE(form->ButtonCOMRefresh->ShowHint());
  // Written only after the form was built, so the texts arrive with the click, which reads the
  // file anew. ButtonCOMRefresh is not in it and therefore keeps the hint from its description.
  dir_.Write("languages.xml", LanguageFile({{"DE", "<ButtonAll_W>Alles schreiben</ButtonAll_W>"}}));
  form->Deutsch1->Click();
  EXPECT_EQ(form->ButtonAll_W->Caption(), "Alles schreiben");
  EXPECT_FALSE(form->ButtonAll_W->ShowHint());
  EXPECT_TRUE(form->ButtonCOMRefresh->ShowHint());
}

TEST_F(Language, UnknownCodeKeepsThePreviousLanguage) {
  // The argument "EN" makes the form start in English, so the texts kept below cannot come from a
  // German start.
  auto form = MakeWith(LanguageFile({{"DE", kGerman}, {"EN", kEnglish}}), {"EN"});
  EXPECT_EQ(form->LabelAc->Caption(), "Access code");
  // The file has no SP entry. The menu mark and LanguageCode move to Spanish all the same, while
  // the texts stay English and the latch stays XML_OK: a language the file lacks is not an XML
  // error.
  form->Spanisch1->Click();
  EXPECT_TRUE(form->Spanisch1->Checked());
  EXPECT_FALSE(form->Englisch1->Checked());
  EXPECT_EQ(form->State().LanguageCode, "SP");
  EXPECT_EQ(form->LabelAc->Caption(), "Access code");
  EXPECT_EQ(form->ButtonAc_W->Caption(), "Write");
  EXPECT_EQ(form->Caption(), "Kavelin Programmer");
  EXPECT_EQ(form->Datei->Caption(), "File");
  EXPECT_EQ(form->EditStatusBar->Text(), "Ready");
  EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
}

TEST_F(Language, MissingKeyKeepsThePreviousLanguagesText) {
  auto form = MakeWith(LanguageFile({{"DE", kGerman}, {"EN", kEnglish}}));
  form->Englisch1->Click();
  EXPECT_EQ(form->Language().Text("labelTitel"), "Kavelin Programmer");
  // English has no labelDatei1 and no labelHomepage: the German texts stay.
  EXPECT_EQ(form->TemplateLaden->Caption(), "Vorlage laden");
  EXPECT_EQ(form->homepage1->Caption(), "Homepage");
}

TEST_F(Language, CodesAndNamesMatchInAnyLetterCase) {
  // The top element, the attribute name, the language code and the element names all differ in
  // case from the usual spelling, and each of them still has to match.
  auto form = MakeWith(
      "<LANGUAGES><Language NAME=\"de\"><LABELAC>Code</LABELAC>"
      "<labeltitel>Titel</labeltitel></Language></LANGUAGES>");
  EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
  EXPECT_EQ(form->LabelAc->Caption(), "Code");
  EXPECT_EQ(form->Caption(), "Titel");
}

TEST_F(Language, BrelquinVariantNamesTheTramvekoPageAfterEverySwitch) {
  auto form = MakeWith(LanguageFile({{"DE", kGerman}, {"EN", kEnglish}}));
  // Set after the start, so the variant's texts are first due at the next language switch.
  form->State().VariantName = "Brelquin";
  // Russian is not in the file, so that step must keep the German labelBrelquin text instead of
  // emptying the tab. The last step returns to English, which the fixed texts after the loop
  // expect.
  for (TMenuItem* item : {form->Englisch1, form->Deutsch1, form->Russisch1, form->Englisch1}) {
    item->Click();
    SCOPED_TRACE(form->State().LanguageCode);
    EXPECT_EQ(form->TabSheetTramveko->Caption(), form->Language().Text("labelBrelquin"));
    EXPECT_FALSE(form->TabSheetTramveko->Caption().empty());
  }
  EXPECT_EQ(form->TabSheetTramveko->Caption(), "Brelquin protocol");
  EXPECT_EQ(form->Revision->Caption(), "Brelquin Release " KAVO_VERSION " ");
}

TEST_F(Language, LoadResetsTheIdentifiedHandset) {
  auto form = MakeWith(LanguageFile({{"DE", kGerman}}));
  form->State().IdentifiedSerialNumber = 1234567;
  // German is already the current language; choosing it again still runs a full load, which clears
  // the serial number.
  form->Deutsch1->Click();
  EXPECT_EQ(form->State().IdentifiedSerialNumber, 0);
}

TEST_F(Language, DataFolderIsTheFallbackForTheLanguageFile) {
  // Nothing in the current directory; the data folder holds the file.
  dir_.Write("share/languages.xml", LanguageFile({{"DE", "<LabelAc>Aus dem Datenordner</LabelAc>"}}));
  // The folders are tried in the order given. "none" does not exist, so the search has to go on to
  // "share" instead of stopping at the first miss.
  auto form = apptest::MakeForm({}, &dialogs_, {(dir_.Path() / "none").string(),
                                                (dir_.Path() / "share").string()});
  EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
  EXPECT_EQ(form->LabelAc->Caption(), "Aus dem Datenordner");
  // The current directory wins over the data folder.
  dir_.Write("languages.xml", LanguageFile({{"DE", "<LabelAc>Aus dem Arbeitsordner</LabelAc>"}}));
  form->Deutsch1->Click();
  EXPECT_EQ(form->LabelAc->Caption(), "Aus dem Arbeitsordner");
}

// Without a usable language file the window says that its texts are missing and where
// it looked, instead of empty messages.
TEST_F(Language, MissingOrDamagedFileNamesEveryPathTried) {
  const std::vector<std::string> folders = {(dir_.Path() / "none").string(), (dir_.Path() / "share").string()};
  {
    auto form = apptest::MakeForm({}, &dialogs_, folders);
    ASSERT_EQ(form->State().XmlErrorLatch, XML_FILE_NOT_FOUND);
    // The paths appear in search order, the current directory first and then each folder, and have
    // to match character for character.
    const std::string expected = " NOTE: languages.xml: Error: File not found. The program's texts are missing; "
                                 "it was looked for in: " + (dir_.Path() / "languages.xml").string() + ", " +
                                 (dir_.Path() / "none" / "languages.xml").string() + ", " +
                                 (dir_.Path() / "share" / "languages.xml").string();
    EXPECT_EQ(form->EditStatusBar->Text(), expected);
    EXPECT_EQ(form->EditStatusBar->Color(), clRed);
    // The state keeps the note without the " NOTE: " prefix of the status line, so the first 7
    // characters are cut off.
    EXPECT_EQ(form->State().LanguageNote, expected.substr(std::string(" NOTE: ").size()));
    // The port search that follows keeps the note on the status line.
    form->ButtonCOMRefresh->Click();
    EXPECT_EQ(form->EditStatusBar->Text(), expected);
  }
  {
    // LabelAc is never closed, so the file is found but does not parse.
    dir_.Write("share/languages.xml", "<languages><language name=\"DE\"><LabelAc>x</language>");
    auto form = apptest::MakeForm({}, &dialogs_, folders);
    ASSERT_NE(form->State().XmlErrorLatch, XML_OK);
    const std::string& status = form->EditStatusBar->Text();
    // rfind with position 0 can match only at the start of the text, which makes it a prefix test.
    EXPECT_EQ(status.rfind(" NOTE: languages.xml: Error: ", 0), 0u) << status;
    // Here a file was found, so the note names that one path rather than the list of places
    // searched.
    EXPECT_NE(status.find("The program's texts are missing or incomplete; the file read was " +
                          (dir_.Path() / "share" / "languages.xml").string()),
              std::string::npos)
        << status;
  }
  {
    // A good file: no note.
    dir_.Write("share/languages.xml", LanguageFile({{"DE", "<LabelAc>Zugangscode</LabelAc>"}}));
    auto form = apptest::MakeForm({}, &dialogs_, folders);
    EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
    EXPECT_EQ(form->State().LanguageNote, "");
  }
}

TEST_F(Language, MenuSwitchAfterAFailedStartDoesNotRepeatTheNote) {
  auto form = apptest::MakeForm({}, &dialogs_);
  ASSERT_EQ(form->State().XmlErrorLatch, XML_FILE_NOT_FOUND);
  // Taken after the failed start, so that the comparison at the end shows whether the switch added
  // anything to the debug text.
  const std::string trace = form->RichEditDebug->Text();
  dir_.Write("languages.xml", LanguageFile({{"EN", kEnglish}}));
  form->Englisch1->Click();
  EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
  EXPECT_EQ(form->LabelAc->Caption(), "Access code");
  EXPECT_EQ(form->EditStatusBar->Text(), "Ready");
  EXPECT_EQ(form->RichEditDebug->Text(), trace);
}

// The content is a std::string and not a char pointer because some cases contain zero bytes.
// expectError tells whether the start must latch an XML error.
struct BadFileCase {
  const char* title;
  std::string bytes;
  bool expectError;
};

// Lets GoogleTest print a case by its title instead of dumping the bytes of the object.
std::ostream& operator<<(std::ostream& out, const BadFileCase& c) { return out << c.title; }

class BadLanguageFile : public Language, public ::testing::WithParamInterface<BadFileCase> {};

TEST_P(BadLanguageFile, StartsAndKeepsWorking) {
  const BadFileCase& c = GetParam();
  auto form = MakeWith(c.bytes);
  if (c.expectError) {
    EXPECT_NE(form->State().XmlErrorLatch, XML_OK);
    EXPECT_EQ(form->EditStatusBar->Color(), clRed);
    EXPECT_EQ(form->EditStatusBar->Text().rfind(" NOTE: languages.xml: ", 0), 0u);
    // Nothing was loaded, so the label still shows its own name as placeholder.
    EXPECT_EQ(form->LabelAc->Caption(), "LabelAc");
  }
  // The window works on: layout switch and language switch.
  ASSERT_TRUE(form->CheckBoxEasy->UserClick());
  EXPECT_EQ(form->EditParkLen->Text(), "31");
  // LanguageCode follows the menu even where the file cannot be parsed or has no English entry.
  form->Englisch1->Click();
  EXPECT_EQ(form->State().LanguageCode, "EN");
}

// Writes the little-endian byte order mark FF FE and then each character as two bytes, low byte
// first: "<" becomes 3C 00. This is right only for ASCII input, since the high byte is a constant
// zero.
std::string Utf16WithBom(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out += c;
    out += '\0';
  }
  return out;
}

// Builds Unknown0 to Unknown4999 and puts LabelAc last, so the known element is reached only if
// the unknown ones before it do not end the load.
std::string ManyUnknownElements() {
  std::string body;
  for (int i = 0; i < 5000; ++i) body += "<Unknown" + std::to_string(i) + ">x</Unknown" + std::to_string(i) + ">";
  body += "<LabelAc>Code</LabelAc>";
  return LanguageFile({{"DE", body}});
}

// The binary case passes its length, 9, because the string would otherwise end at its first byte,
// a zero. The last three cases are well-formed files and expect no error, even the one whose only
// language is XX.
const BadFileCase kBadFiles[] = {
    {"empty", "", true},
    {"truncated", "<languages><language name=\"DE\"><LabelAc>Co", true},
    {"binary", std::string("\x00\x01\x02\xff\xfe\x80<\x00>", 9), true},
    {"wrong_top_element", "<sprachen><language name=\"DE\"/></sprachen>", true},
    {"utf16", Utf16WithBom(LanguageFile({{"DE", "<LabelAc>Code</LabelAc>"}})), false},
    {"many_unknown_elements", ManyUnknownElements(), false},
    {"no_such_language", LanguageFile({{"XX", "<LabelAc>Code</LabelAc>"}}), false},
};

// The title becomes part of the test name, so titles must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Files, BadLanguageFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.title); });

TEST_F(Language, Utf16AndManyUnknownElementsStillLoadTheKnownOnes) {
  for (const std::string& file :
       {Utf16WithBom(LanguageFile({{"DE", "<LabelAc>Code</LabelAc>"}})), ManyUnknownElements()}) {
    // Each pass overwrites languages.xml and builds a new form, so the second file cannot profit
    // from texts the first one loaded.
    auto form = MakeWith(file);
    EXPECT_EQ(form->State().XmlErrorLatch, XML_OK);
    EXPECT_EQ(form->LabelAc->Caption(), "Code");
  }
}

TEST_F(Language, ParseResultGoesToTheDebuggerOutput) {
  dir_.Write("languages.xml", LanguageFile({{"DE", kGerman}}));
  auto form = apptest::MakeForm({}, &dialogs_);
  std::vector<std::string> debug;
  // Attached after the start, so only the load caused by the click is recorded; the comparison
  // also demands exactly one message.
  form->Language().OnDebugOutput = [&](const std::string& text) { debug.push_back(text); };
  form->Deutsch1->Click();
  EXPECT_EQ(debug, std::vector<std::string>{"No error"});
}

}  // namespace
