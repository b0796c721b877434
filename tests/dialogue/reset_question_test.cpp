// The resets ask before they act: the handset reset and the three factory resets, in
// both layouts, name themselves and the handset's serial number; Cancel is the
// default. Cancel sends nothing and leaves the editors as they are; OK sends the
// reset. On fake time with the simulated handset answering.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "dialogue_test_support.h"

namespace {

using dialoguetest::DialogueTest;

struct ResetCase {
  const char* button;
  bool vyxLayout;
  const char* command;
};

const ResetCase kResets[] = {
    {"ButtonTagRes", false, "c 126 1 0 0\r\n"},
    {"ButtonTagFactoryRes", false, "c 126 d 0 0\r\n"},
    {"ButtonTagFactoryResParam", false, "c 126 d 1 0\r\n"},
    {"ButtonTAGFactoryCompleteRes", false, "c 126 d 2 0\r\n"},
    {"ButtonTagResVyx", true, "c 126 1 0 0\r\n"},
    {"ButtonTAGFactoryCompleteResVyx", true, "c 126 d 2 0\r\n"},
};

class ResetQuestion : public DialogueTest {
protected:
  void SetUp() override {}
  /// Connected to the simulated handset, the read-all run ended.
  void ConnectIn(bool vyxLayout) {
    model_.reset();
    commands_.clear();
    Build(vyxLayout ? std::vector<std::string>{} : std::vector<std::string>{"ADVANCED"});
    ASSERT_GE(ConnectAndReadAll(), 0);
    ASSERT_EQ(form_->State().VyxLayout, vyxLayout);
  }
  /// The window on the given language file (Build writes the tests' small one).
  void BuildWith(const std::filesystem::path& languages, const std::vector<std::string>& arguments) {
    form_.reset();
    std::filesystem::copy_file(languages, dir_.Path() / "languages.xml",
                               std::filesystem::copy_options::overwrite_existing);
    TFormMain::TStartContext start;
    start.arguments = arguments;
    start.dialogs = &dialogs_;
    start.clock = &clock_;
    form_ = std::make_unique<TFormMain>(nullptr, start);
    form_->Connection().ListPorts = [this] { return ports_; };
    form_->Link().StartWorker = [](CMyLoader&, const std::string&) { return true; };
  }
  TButton* Button(const char* name) {
    auto* button = dynamic_cast<TButton*>(form_->FindComponent(name));
    EXPECT_NE(button, nullptr) << name;
    return button;
  }
  /// The technician goes to the page that holds control.
  void ShowPageOf(TControl* control) {
    for (TControl* c = control; c; c = c->Parent()) {
      if (auto* page = dynamic_cast<TTabSheet*>(c)) {
        if (form_->PageControlMain->ActivePage() != page) {
          ASSERT_TRUE(form_->PageControlMain->UserSelectPage(page)) << page->Name();
        }
        return;
      }
    }
  }
};

TEST_F(ResetQuestion, CancelSendsNothingAndKeepsTheEditorsOkSendsTheReset) {
  for (const ResetCase& c : kResets) {
    SCOPED_TRACE(c.button);
    ConnectIn(c.vyxLayout);
    TButton* button = Button(c.button);
    ASSERT_NE(button, nullptr);
    // The window offers the restart to an unsubscribed handset only; the question is
    // the same for every handset.
    button->SetEnabled(true);
    ShowPageOf(button);
    // The serial number as the window shows it, with its check character.
    TEdit* number = c.vyxLayout ? form_->EditSerialNumberVyx : form_->EditSerialNumber;
    TEdit* check = c.vyxLayout ? form_->EditIPEICsVyx : form_->EditIPEICs;
    ASSERT_EQ(number->Text().size(), 12u);
    ASSERT_EQ(check->Text().size(), 1u);
    const std::string serialText = number->Text() + "\xc2\xa0" + check->Text();  // no-break space
    TEdit* park = c.vyxLayout ? form_->EditParkHexVyx : form_->EditParkHex;
    TEdit* alarm = c.vyxLayout ? form_->EditAlarmNrVyx : form_->EditAlarmNr;
    const std::string parkBefore = park->Text();
    const std::string alarmBefore = alarm->Text();
    ASSERT_FALSE(parkBefore.empty());

    // Cancel: the question names the reset and the handset; nothing is sent.
    dialogs_.confirmations.clear();
    dialogs_.confirmAnswers = {false};
    ASSERT_TRUE(button->UserClick());
    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    const TQuestion& asked = dialogs_.confirmations.front();
    EXPECT_EQ(asked.defaultButton, TQuestionButton::Cancel);
    EXPECT_EQ(asked.okCaption, button->Caption());
    EXPECT_NE(asked.text.find(button->Caption()), std::string::npos) << asked.text;
    EXPECT_NE(asked.text.find(serialText), std::string::npos) << asked.text;
    EXPECT_EQ(Sent(), "") << "Cancel sends nothing";
    EXPECT_EQ(park->Text(), parkBefore);
    EXPECT_EQ(alarm->Text(), alarmBefore) << "Cancel leaves the editors";
    EXPECT_EQ(form_->State().LinkState, TLinkState::Ready);
    for (int i = 0; i < 30; ++i) Step();
    for (const std::string& sent : commands_) EXPECT_NE(sent, c.command);

    // OK: the reset goes out.
    dialogs_.confirmAnswers = {true};
    ASSERT_TRUE(button->UserClick());
    EXPECT_EQ(dialogs_.confirmations.size(), 2u);
    EXPECT_EQ(Sent(), c.command);
  }
}

// The question's words come from the language file: the shipped one, in every
// language, fills in the reset's name and the serial number.
TEST_F(ResetQuestion, TheQuestionIsInTheWindowsLanguage) {
  const std::filesystem::path shipped = std::filesystem::path(KAVO_SOURCE_DIR) / "data/languages.xml";
  for (const char* code : {"DE", "EN", "RU", "SP", "F", "I"}) {
    SCOPED_TRACE(code);
    model_.reset();
    commands_.clear();
    BuildWith(shipped, {"ADVANCED", code});
    ASSERT_GE(ConnectAndReadAll(), 0);
    dialogs_.confirmations.clear();
    dialogs_.confirmAnswers = {false};
    ShowPageOf(form_->ButtonTagFactoryRes);
    ASSERT_TRUE(form_->ButtonTagFactoryRes->UserClick());
    ASSERT_EQ(dialogs_.confirmations.size(), 1u);
    const std::string& text = dialogs_.confirmations.front().text;
    EXPECT_EQ(text.find("%1"), std::string::npos) << text;
    EXPECT_EQ(text.find("%2"), std::string::npos) << text;
    EXPECT_EQ(text.find("This cannot be undone") != std::string::npos, std::string(code) == "EN")
        << "a catalogue text, not the built-in one: " << text;
    EXPECT_NE(text.find(form_->ButtonTagFactoryRes->Caption()), std::string::npos) << text;
    const std::string serial = form_->EditSerialNumber->Text() + "\xc2\xa0" + form_->EditIPEICs->Text();
    EXPECT_NE(text.find(serial), std::string::npos) << text;
    EXPECT_EQ(Sent(), "");
  }
}

}  // namespace
