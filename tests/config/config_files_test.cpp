// The configuration commands in the window: the file menu and its dialogs, the
// proposed file name, how a failed save is reported (every time), the permissions and safety of saved files, files from the field that do not
// parse, and a load running the editors' own change handling.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <random>
#include <sstream>
#include <vector>
#include <array>
#include <map>
#include <string>

#include "config_test_support.h"

namespace {

using configtest::ConfigFile;
using configtest::ReadFile;

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

class ConfigCommands : public ::testing::Test {
protected:
  void SetUp() override {
    dir_.Write("languages.xml",
               apptest::LanguageFile({{"DE", "<labelStatus9>nicht gesetzt</labelStatus9>"},
                                      {"EN", "<labelStatus9>not set</labelStatus9>"}}));
    form_ = apptest::MakeForm({"advanced"}, &dialogs_);
  }
  std::string Path(const std::string& name) const { return (dir_.Path() / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    dir_.Write(name, bytes);
    return Path(name);
  }

  apptest::TempWorkDir dir_;
  apptest::ScriptedDialogs dialogs_;
  std::unique_ptr<TFormMain> form_;
};

TEST_F(ConfigCommands, TheFileMenuHoldsTheThreeCommandsWithTheirShortcuts) {
  EXPECT_EQ(form_->TemplateLaden->ShortCut(), "Ctrl+T");
  EXPECT_EQ(form_->KonfigLaden->ShortCut(), "Ctrl+K");
  EXPECT_EQ(form_->Speichernunter->ShortCut(), "Ctrl+S");
  const TOpenDialog& open = *form_->OpenDialogConfig;
  EXPECT_EQ(open.Filter(), "xml|*.xml");
  EXPECT_EQ(open.DefaultExt(), "xml");
  EXPECT_EQ(open.FileName(), "config");
  EXPECT_TRUE(open.HasOption(ofFileMustExist));
  EXPECT_TRUE(open.HasOption(ofPathMustExist));
  const TOpenDialog& save = *form_->SaveDialogConfig;
  EXPECT_TRUE(save.IsSaveDialog());
  EXPECT_EQ(save.Filter(), "xml|*.xml");
  EXPECT_EQ(save.DefaultExt(), "xml");
  EXPECT_TRUE(save.HasOption(ofOverwritePrompt));
}

TEST_F(ConfigCommands, SaveProposesTheSerialNumberAsSevenDigitsAndWritesTheChosenFile) {
  struct NameCase {
    long serial;
    const char* proposed;
  };
  const NameCase cases[] = {{0, "config_0000000.xml"},
                            {4711, "config_0004711.xml"},
                            {1234567, "config_1234567.xml"},
                            {123456789, "config_123456789.xml"}};
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.proposed);
    form_->State().IdentifiedSerialNumber = c.serial;
    dialogs_.fileAnswers.push_back(std::nullopt);
    ASSERT_TRUE(form_->Speichernunter->UserClick());
    EXPECT_EQ(dialogs_.fileDialogsShown.back(),
              std::make_pair(std::string("SaveDialogConfig"), std::string(c.proposed)));
  }
  EXPECT_FALSE(std::filesystem::exists(Path("config_0000000.xml")));

  // A chosen name without extension gets ".xml".
  form_->EditPin->SetText("2468");
  dialogs_.fileAnswers.push_back(Path("ward7"));
  ASSERT_TRUE(form_->Speichernunter->UserClick());
  EXPECT_NE(ReadFile(Path("ward7.xml")).find("\t<pin value=\"2468\"/>\n"), std::string::npos);
  // The standard layout writes the dial pause: 52 elements.
  const std::string file = ReadFile(Path("ward7.xml"));
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3 + 52);
}

// The file holds the access code and the PIN: new or replacing a file, directly or
// through a symbolic link, it is the owner's only; a replaced file that others could
// read is named in the trace. A link that names nothing is not followed.
TEST_F(ConfigCommands, ANewOrReplacedFileIsTheOwnersOnlyAlsoThroughALink) {
  const struct {
    const char* title;
    int existingMode;    // -1: no file there
    bool throughLink;    // saved to "link.xml", a symbolic link to the file
    bool noteExpected;
  } cases[] = {
      {"new", -1, false, false},
      {"replaces 0640", 0640, false, true},
      {"replaces 0666", 0666, false, true},
      {"replaces 0604", 0604, false, true},
      {"replaces 0600", 0600, false, false},
      {"replaces 0400", 0400, false, false},
      {"through a link to 0644", 0644, true, true},
  };
  const mode_t previousMask = ::umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    const std::string file = Path(std::string("f") + std::to_string(&c - cases) + ".xml");
    const std::string link = Path(std::string("l") + std::to_string(&c - cases) + ".xml");
    if (c.existingMode >= 0) {
      dir_.Write(std::filesystem::path(file).filename().string(), "old");
      ASSERT_EQ(::chmod(file.c_str(), static_cast<mode_t>(c.existingMode)), 0);
    }
    if (c.throughLink) std::filesystem::create_symlink(file, link);
    form_->RichEditDebug->Clear();
    ASSERT_EQ(form_->ConfigFiles().Save(c.throughLink ? link : file), XML_OK);
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_NE(ReadFile(file).find("wurzelKAVELIN"), std::string::npos);
    if (c.throughLink) {
      EXPECT_TRUE(std::filesystem::is_symlink(link)) << "the link stays";
    }
    char mode[16];
    std::snprintf(mode, sizeof mode, "(mode %04o)", c.existingMode);
    const std::string trace = form_->RichEditDebug->Text();
    EXPECT_EQ(Has(trace, "others could read " + std::string(mode) + "; it is owner-only now"),
              c.noteExpected)
        << trace;
  }
  // A link to nothing: refused, and no file appears where it points.
  std::filesystem::create_symlink(Path("absent.xml"), Path("dangling2.xml"));
  EXPECT_EQ(form_->ConfigFiles().Save(Path("dangling2.xml")), XML_CANNOT_OPEN_FOR_WRITING);
  EXPECT_FALSE(std::filesystem::exists(Path("absent.xml")));
  EXPECT_TRUE(std::filesystem::is_symlink(Path("dangling2.xml")));
  ::umask(previousMask);
}

// A replaced file keeps its owner and group where the user may set them (here: as
// root, any; otherwise the user's own file keeps the user's group).
TEST_F(ConfigCommands, AReplacedFileKeepsItsOwnerAndGroup) {
  dir_.Write("owned.xml", "old");
  const uid_t owner = ::geteuid() == 0 ? 4321 : ::geteuid();
  const gid_t group = ::geteuid() == 0 ? 4322 : ::getegid();
  ASSERT_EQ(::chown(Path("owned.xml").c_str(), owner, group), 0);
  ASSERT_EQ(::chmod(Path("owned.xml").c_str(), 0666), 0);
  ASSERT_EQ(form_->ConfigFiles().Save(Path("owned.xml")), XML_OK);
  struct stat info {};
  ASSERT_EQ(::stat(Path("owned.xml").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, owner);
  EXPECT_EQ(info.st_gid, group);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ConfigCommands, EveryFailedSaveIsReportedEachTime) {
  const std::string unwritable = Path("no_such_folder/config.xml");
  const std::string note = " NOTE: config file: Error: unable to open file for writing";
  dialogs_.fileAnswers = {unwritable, unwritable};

  ASSERT_TRUE(form_->Speichernunter->UserClick());
  EXPECT_EQ(form_->EditStatusBar->Text(), note);
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(form_->State().XmlErrorLatch, XML_CANNOT_OPEN_FOR_WRITING);
  const std::string trace = form_->RichEditDebug->Text();
  EXPECT_EQ(Count(trace, "NOTE: config file: Error: unable to open file for writing"), 1);

  // The second failure is told again: a save that left no file never passes for done.
  form_->Shell().ShowStatus("", clWhite);
  ASSERT_TRUE(form_->Speichernunter->UserClick());
  EXPECT_EQ(form_->EditStatusBar->Text(), note);
  EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
  EXPECT_EQ(Count(form_->RichEditDebug->Text(),
                  "NOTE: config file: Error: unable to open file for writing"),
            2);

  // A problem with the language file at start (the latch holds its error) does not
  // silence a failed save either.
  form_->State().XmlErrorLatch = 10;
  form_->Shell().ShowStatus("", clWhite);
  EXPECT_EQ(form_->ConfigFiles().Save(unwritable), XML_CANNOT_OPEN_FOR_WRITING);
  EXPECT_EQ(form_->EditStatusBar->Text(), note);
  EXPECT_FALSE(std::filesystem::exists(Path("no_such_folder")));
}

TEST_F(ConfigCommands, ASaveThatCannotFinishKeepsThePreviousFile) {
  const std::string path = Path("config.xml");
  const std::string previous = ConfigFile("\t<pin value=\"1111\"/>\n");
  dir_.Write("config.xml", previous);
  // The file-size limit stands in for a full disk.
  rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 200;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const TXmlResultCode code = form_->ConfigFiles().Save(path);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(code, XML_CANNOT_WRITE);
  EXPECT_EQ(ReadFile(path), previous);
  EXPECT_EQ(form_->EditStatusBar->Text(), " NOTE: config file: Error: cannot write into file");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.Path())) ++files;
  EXPECT_EQ(files, 2);  // languages.xml and config.xml, no temporary left behind
}

TEST_F(ConfigCommands, ACancelledOrVanishedFileLoadsNothing) {
  form_->EditPin->SetText("1234");
  const std::string vanished = Path("gone.xml");
  dialogs_.fileAnswers = {std::nullopt, vanished, std::nullopt, vanished};
  for (TMenuItem* item : {form_->KonfigLaden, form_->KonfigLaden, form_->TemplateLaden,
                          form_->TemplateLaden}) {
    ASSERT_TRUE(item->UserClick());
  }
  EXPECT_EQ(dialogs_.fileDialogs, 4);
  EXPECT_EQ(dialogs_.fileDialogsShown.front().first, "OpenDialogConfig");
  EXPECT_EQ(form_->EditPin->Text(), "1234");
  EXPECT_EQ(form_->EditStatusBar->Text().find("NOTE"), std::string::npos);
}

// A file from the field is outside input: whatever it holds, nothing is applied from
// a file that does not parse, the technician is told why, and the steps that do not
// depend on the file still run.
TEST_F(ConfigCommands, AFileThatDoesNotParseIsReportedAndAppliesNothing) {
  const std::string deep = std::string(100000, '<') + "wurzelKAVELIN>";
  std::string nested = "<wurzelKAVELIN>";
  for (int i = 0; i < 5000; ++i) nested += "<a>";
  for (int i = 0; i < 5000; ++i) nested += "</a>";
  nested += "</wurzelKAVELIN>";
  struct BadFile {
    const char* title;
    std::string bytes;
    const char* status;
  };
  const BadFile cases[] = {
      {"empty", "", "Error: No XML data"},
      {"truncated", "<wurzelKAVELIN><pin value=\"9\"/>", "Error: Unmatched end tag"},
      {"another root", "<config><pin value=\"9\"/></config>", "Error: First Tag not found"},
      {"broken tag", "<wurzelKAVELIN><pin value=9/></wurzelKAVELIN>", "Error: Unexpected token found"},
      {"unknown entity", "<wurzelKAVELIN><pin value=\"&nbsp;\"/></wurzelKAVELIN>",
       "Error: Unknown character entity"},
      {"broken UTF-8", "<wurzelKAVELIN><pin value=\"\xC3\x28\"/></wurzelKAVELIN>",
       "Error: unable to convert between WideChar and MultiByte chars"},
      {"garbage start", deep, "Error: Missing start tag name"},
      {"nested too deep", nested, "Error: Unexpected token found"},
  };
  for (const BadFile& bad : cases) {
    SCOPED_TRACE(bad.title);
    form_->EditPin->SetText("1234");
    form_->EditOptionsMorvan->SetText("0004");
    form_->CheckBoxHospitalKavoSoS->SetChecked(false);
    form_->ButtonOffHook_W->SetEnabled(false);
    form_->ButtonShocksMorvan_W->SetEnabled(false);
    dialogs_.fileAnswers = {Write("bad.xml", bad.bytes)};
    ASSERT_TRUE(form_->TemplateLaden->UserClick());
    EXPECT_EQ(form_->EditPin->Text(), "1234");
    EXPECT_EQ(form_->EditStatusBar->Text(), std::string(" NOTE: config file: ") + bad.status);
    EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
    // The options step and the two write buttons do not depend on the file.
    EXPECT_TRUE(form_->CheckBoxHospitalKavoSoS->Checked());
    EXPECT_TRUE(form_->ButtonOffHook_W->Enabled());
    EXPECT_TRUE(form_->ButtonShocksMorvan_W->Enabled());
  }
  // A load does not examine the result either: it is never latched.
  EXPECT_EQ(form_->State().XmlErrorLatch, XML_OK);
}

// A value that an editor would refuse typed, or clamp, refuses the whole file: nothing
// of it is applied (so nothing of it can be written), and the status line and the trace
// name the element, the value and the rule.
TEST_F(ConfigCommands, AValueTheEditorWouldRefuseOrClampRefusesTheFile) {
  struct Case {
    const char* element;
    const char* value;
    const char* rule;  // empty: taken
  };
  const Case cases[] = {
      {"alarmnr", "0049 89-123", "only the digits 0 to 9, * and #"},
      {"busynotwo", "112a", "only the digits 0 to 9, * and #"},
      {"busynoone", "1234567890123456789012345678901", "at most 30 digits"},
      {"lsvol", "12", "from 1 to 8"},
      {"lsvol", "0", "from 1 to 8"},
      {"busytimer", "1281", "from 25 to 1280 in steps of 5"},
      {"busytimer", "27", "in steps of 5"},
      {"dtmf_pulse", "65", "from 60 to 300 in steps of 10"},
      {"rangerssi", "-1", "from 0 to 63"},
      {"mic_gain", "3", "in steps of 2"},
      {"alarmnr", "0*12#", ""},
      {"lsvol", "8", ""},
      {"busytimer", "1280", ""},
      {"dtmf_pulse", " 60", ""},
      {"lsvol", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.element) + "=" + c.value);
    form_->EditPin->SetText("1234");
    const std::string file = "<wurzelKAVELIN><pin value=\"9876\"/><" + std::string(c.element) +
                             " value=\"" + c.value + "\"/></wurzelKAVELIN>";
    form_->RichEditDebug->Clear();
    EXPECT_EQ(form_->ConfigFiles().Load(Write("f.xml", file)).code, XML_OK);
    if (*c.rule == 0) {
      EXPECT_TRUE(form_->ConfigFiles().Refused().empty());
      EXPECT_EQ(form_->EditPin->Text(), "9876");
      continue;
    }
    ASSERT_EQ(form_->ConfigFiles().Refused().size(), 1u);
    const std::string refusal = form_->ConfigFiles().Refused().front();
    EXPECT_NE(refusal.find(std::string(c.element) + ": '" + c.value + "'"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find(c.rule), std::string::npos) << refusal;
    EXPECT_EQ(form_->EditPin->Text(), "1234") << "nothing of the file is applied";
    EXPECT_EQ(form_->EditStatusBar->Color(), clRed);
    EXPECT_NE(form_->EditStatusBar->Text().find(refusal), std::string::npos);
    EXPECT_NE(form_->RichEditDebug->Text().find(refusal), std::string::npos);
  }
}

TEST_F(ConfigCommands, AFileTooLargeToHoldIsRefusedBeforeItIsRead) {
  const std::string path = Path("huge.xml");
  {
    std::ofstream(path, std::ios::binary) << "<wurzelKAVELIN>";
  }
  std::filesystem::resize_file(path, 65ull * 1024 * 1024);  // sparse: costs no disk
  form_->EditPin->SetText("1234");
  const XmlResult result = form_->ConfigFiles().Load(path);
  EXPECT_EQ(result.code, XML_NO_DATA);
  EXPECT_EQ(form_->EditPin->Text(), "1234");
  EXPECT_EQ(form_->EditStatusBar->Text(), " NOTE: config file: Error: No XML data");
}

TEST_F(ConfigCommands, ALoadRunsTheEditorsOwnChangeHandling) {
  ASSERT_TRUE(form_->SpeedButtonStart->SetDown(true));
  form_->ButtonAc_W->SetEnabled(false);
  form_->ButtonAlarmNr_W->SetEnabled(false);
  dialogs_.fileAnswers = {Write("handset.xml", ConfigFile("<ac value=\"12345678\"/>"
                                                          "<alarmnr value=\"0815\"/>"
                                                          "<lsvol value=\"5\"/>"))};
  ASSERT_TRUE(form_->KonfigLaden->UserClick());
  EXPECT_EQ(form_->EditAc->Text(), "12345678");
  // The edits' change handling offers their writes and moves their bars, as after
  // the technician's own typing.
  EXPECT_TRUE(form_->ButtonAc_W->Enabled());
  EXPECT_EQ(form_->ScrollBarLSVol->Position(), 4);  // volume 5 is the bar's fifth step
  EXPECT_EQ(form_->EditStatusBar->Text().find("NOTE"), std::string::npos);
}

// With a handset connected the editors show what it holds: a value the file shares with
// them marks nothing, so write all writes exactly what differs. Without a handset
// every value of the file is marked, since there is nothing to compare with.
TEST_F(ConfigCommands, ALoadMarksOnlyWhatDiffersFromTheConnectedHandset) {
  const std::string file = Write("handset.xml", ConfigFile("<ac value=\"12345678\"/>"
                                                           "<alarmnr value=\"0815\"/>"
                                                           "<cb_dial_pause value=\"true\"/>"));
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "connected" : "not connected");
    form_ = apptest::MakeForm({"advanced"}, &dialogs_);
    ASSERT_TRUE(form_->SpeedButtonStart->SetDown(true));  // the editors offer their writes
    form_->EditAc->SetText("12345678");
    form_->EditAlarmNr->SetText("0999");
    form_->CheckBoxDialPause->SetChecked(true);
    for (TButton* button : {form_->ButtonAc_W, form_->ButtonAlarmNr_W, form_->ButtonDialPause_W}) {
      button->SetEnabled(false);
    }
    form_->State().LinkState = connected ? TLinkState::Ready : TLinkState::Disconnected;
    ASSERT_EQ(form_->ConfigFiles().Load(file).code, XML_OK);
    EXPECT_EQ(form_->ButtonAc_W->Enabled(), !connected) << "the same access code";
    EXPECT_EQ(form_->ButtonDialPause_W->Enabled(), !connected) << "the same dial-pause box";
    EXPECT_TRUE(form_->ButtonAlarmNr_W->Enabled()) << "another alarm number";
    EXPECT_EQ(form_->EditAlarmNr->Text(), "0815");
  }
}

// Random files of valid values, as a save writes them: whatever the editors' rules make
// of one on loading, saving it, loading that file and saving again gives the same bytes.
TEST_F(ConfigCommands, SaveLoadSaveGivesTheSameBytesForRandomFiles) {
  std::mt19937 rng(20261215);
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  // Numbers and dial strings: what the editors of the file hold.
  const auto text = [&] {
    if (pick(0, 1)) return std::to_string(pick(0, 300));
    static const char kDial[] = "0123456789*#";
    std::string value;
    for (int i = pick(0, 12); i > 0; --i) value += kDial[pick(0, 11)];
    return value;
  };
  int refusedFiles = 0;
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE("file " + std::to_string(round));
    std::string elements;
    for (const TConfigElement& element : kConfigElements) {
      std::string value;
      switch (element.kind) {
        case TConfigKind::Flag: value = pick(0, 1) ? "true" : "false"; break;
        case TConfigKind::Index: value = std::to_string(pick(-1, 3)); break;
        case TConfigKind::Word: {
          char word[8];
          std::snprintf(word, sizeof word, "%04X", pick(0, 0xFFFF));
          value = word;
          break;
        }
        case TConfigKind::Text: value = pick(0, 1) ? std::to_string(pick(0, 300)) : text(); break;
      }
      // The numbers an editor takes: within its limits, nearly always, so that most
      // files are taken; now and then anything, which refuses the file.
      for (const TNumberRule& rule : NumberRules()) {
        if (element.name != std::string(rule.element) || pick(0, 60) == 0) continue;
        const int steps = static_cast<int>((rule.max - rule.min) / rule.step);
        value = std::to_string(rule.min + rule.step * pick(0, steps));
      }
      elements += "\t<" + std::string(element.name) + " value=\"" + value + "\"/>\n";
    }
    // Each file into a window as the program starts it, as a technician opens it.
    form_ = apptest::MakeForm({"advanced"}, &dialogs_);
    form_->State().VyxLayout = pick(0, 1) == 1;
    ASSERT_EQ(form_->ConfigFiles().Save(Path("before.xml")), XML_OK);
    ASSERT_EQ(form_->ConfigFiles().Load(Write("random.xml", ConfigFile(elements))).code, XML_OK);
    if (!form_->ConfigFiles().Refused().empty()) {
      // A value an editor would not take refuses the file: the editors are as before.
      ++refusedFiles;
      ASSERT_EQ(form_->ConfigFiles().Save(Path("after.xml")), XML_OK);
      EXPECT_EQ(apptest::ChangedLines(ReadFile(Path("before.xml")), ReadFile(Path("after.xml"))), "");
      continue;
    }
    ASSERT_EQ(form_->ConfigFiles().Save(Path("first.xml")), XML_OK);
    form_->ConfigFiles().Load(Path("first.xml"));
    ASSERT_EQ(form_->ConfigFiles().Save(Path("second.xml")), XML_OK);
    ASSERT_EQ(apptest::ChangedLines(ReadFile(Path("first.xml")), ReadFile(Path("second.xml"))), "") << ReadFile(Path("random.xml"));
  }
  // Both kinds of file came up.
  EXPECT_GT(refusedFiles, 0);
  EXPECT_LT(refusedFiles, 150);
}

}  // namespace
