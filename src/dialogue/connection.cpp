#include "dialogue/connection.h"

#include <cctype>
#include <string_view>

#include "dialogue/answer_text.h"
#include "serial/port_list.h"
#include "ui/text_keys.h"
#include "xml/xml_access.h"

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The waits of the connection, in milliseconds.
constexpr unsigned kPortSettleMs = 200;
constexpr unsigned kReopenMs = 500;
constexpr unsigned kGoodbyeMs = 5000;
constexpr unsigned kFinalMs = 1000;

}  // namespace

TConnection::TConnection(TForm& form, TMainControls& controls, TProgramState& state,
                         TDialogueRun& run, const TLanguageCatalogue& language, TShell& shell,
                         TLayouts& layouts, TTrace& trace, TLink& link, IClock& clock)
    : ListPorts([] { return EnumerateSerialPorts(); }),
      form_(form),
      c_(controls),
      state_(state),
      run_(run),
      language_(language),
      shell_(shell),
      layouts_(layouts),
      trace_(trace),
      link_(link),
      clock_(clock) {}

bool TConnection::SearchPorts(bool fromTimer) {
  const std::vector<std::string> ports = ListPorts ? ListPorts() : std::vector<std::string>();
  c_.ComboBoxComPort->Clear();
  const char* driverWord = state_.MiniMode ? "Silabser" : "USBSER";
  int match = -1;
  for (const std::string& port : ports) {
    const int index = c_.ComboBoxComPort->AddItem(port);
    // The last one wins; only the device name counts, not the product text after it.
    if (PortDeviceName(port).find(driverWord) != std::string::npos) match = index;
  }
  if (match < 0) {
    if (fromTimer) return false;
    const std::string& missing = language_.Text(text_key::labelStatus21);
    c_.ComboBoxComPort->SetFontColor(clRed);
    c_.TimerTick->SetEnabled(true);
    c_.ComboBoxComPort->AddItem(language_.Text(text_key::labelStatus20));
    c_.ComboBoxComPort->SetHint(missing);
    if (state_.XmlErrorLatch == XML_OK) shell_.ShowStatus(missing, clRed);
    trace_.AppendTrace(missing + "\n");
    return false;
  }
  const std::string& found = language_.Text(text_key::labelStatus19);
  c_.ComboBoxComPort->SetFontColor(clWindowText);
  c_.ComboBoxComPort->SetItemIndex(match);
  ComboBoxComPortChange(c_.ComboBoxComPort);
  run_.PortChosen = true;
  if (fromTimer) c_.TimerTick->SetEnabled(false);
  c_.ComboBoxComPort->SetHint(found);
  if (state_.XmlErrorLatch == XML_OK) shell_.ShowStatus(found, clWhite);
  trace_.AppendTrace(found + "\n");
  return true;
}

void TConnection::FormShow(TComponent*) {
  SearchPorts(false);
  if (!state_.VyxLayout) AdjustPagesToVariant();
}

void TConnection::TimerPortSearch() { SearchPorts(true); }

void TConnection::AdjustPagesToVariant() {
  const std::string variant = Upper(state_.VariantName);
  c_.GroupBoxPCNummer->SetEnabled(false);
  if (variant == "TEST") {
    c_.ButtonTestLoop->SetVisible(true);
    c_.ButtonTestLoop->SetEnabled(false);
  }
  if (variant == "TRAMVEKO" || variant == "BRELQUIN" || variant == "OSKUR" ||
      variant == "FALDOR") {
    for (TCheckBox* box : {c_.CheckBoxBeacon, c_.CheckBoxSMSonEvent, c_.CheckBoxSpecLocAl}) {
      box->SetEnabled(false);
    }
    c_.TabSheetTramveko->SetTabVisible(true);
    c_.GroupBoxTK->SetEnabled(c_.CheckBoxTKProtokoll->Checked());
  } else {
    c_.TabSheetTramveko->SetTabVisible(false);
  }
  if (variant == "GAP") {
    c_.TabSheetTramveko->SetTabVisible(false);
    for (TCheckBox* box :
         {c_.CheckBoxBeacon, c_.CheckBoxSMSonEvent, c_.CheckBoxSpecLocAl, c_.CheckBoxBatLow}) {
      box->SetEnabled(false);
    }
  }
  c_.TabSheetConfiguration_2->SetTabVisible(false);
  c_.TabSheetConfiguration_2->SetEnabled(false);
  c_.TabSheetMORVAN->SetTabVisible(true);
  c_.TabSheetMORVAN->SetEnabled(true);
}

void TConnection::ComboBoxComPortChange(TComponent*) {
  c_.SpeedButtonStart->SetEnabled(true);
  c_.SpeedButtonStart->SetShowHint(true);
  c_.ButtonProgrammerRes->SetEnabled(true);
}

namespace {

// A handset that has been identified and not yet told goodbye: it gets "c 4" when the
// technician releases the button, closes the window or quits.
bool HandsetConnected(TLinkState link) {
  return link == TLinkState::Ready || link == TLinkState::AwaitingAnswer;
}

}  // namespace

void TConnection::Disconnect() {
  // Say goodbye to the handset; its answer ends the connection.
  state_.LinkState = TLinkState::Closing;
  run_.AnswerHandler = TAnswerHandler::ConnectionEnd;
  link_.SendDirect(command_set::TCommandId::ConnectionEnd);
  shell_.ShowStatus(language_.Text(text_key::labelStatus3), clYellow);
  c_.SpeedButtonStart->SetLayout(TButtonLayout::blGlyphTop);
}

void TConnection::StopConnecting() {
  // The handset has not been identified: nothing to say goodbye to. The port closes
  // and the button is ready to connect again.
  CloseLink();
  c_.SpeedButtonStart->SetCaption(language_.KeptStartCaption());
  c_.SpeedButtonStart->SetLayout(TButtonLayout::blGlyphTop);
  shell_.ShowStatus(language_.Text(text_key::labelStatus13), clWindow);
  c_.CheckBoxEasy->SetEnabled(true);
  c_.ButtonProgrammerRes->SetEnabled(!state_.MiniMode);
}

void TConnection::ConnectMini() {
  if (!run_.ReasonShown) {
    shell_.ShowStatus(language_.Text(text_key::labelStatus15), c_.EditStatusBar->Color());
  }
  c_.SpeedButtonStart->SetCaption(language_.Text(text_key::labelStatus12));
  state_.LinkState = TLinkState::Waking;
  run_.RetriesLeft = TDialogueRun::kRetries;
  c_.TimerTick->SetEnabled(true);
  run_.AnswerHandler = TAnswerHandler::ConnectionStart;
  c_.CheckBoxEasy->SetEnabled(false);
  if (c_.CheckBoxEasy->Checked() || c_.PageControlMain->ActivePage() == c_.TabSheetVyx) {
    c_.PageControlMain->SetActivePage(c_.PageControlMain->ActivePage() == c_.TabSheetPC_COM
                                          ? c_.TabSheetSubscription
                                          : c_.TabSheetVyx);
  }
  c_.ButtonProgrammerRes->SetEnabled(false);
}

void TConnection::ConnectNormal() {
  // NORMAL mode: the cradle is woken by the program, not by typing.
  if (!link_.OpenPort()) {
    PortOpenFailed(*link_.Failure());
    return;
  }
  clock_.Wait(kPortSettleMs);
  state_.LinkState = TLinkState::Identifying;
  run_.AnswerHandler = TAnswerHandler::ConnectionStart;
  link_.SendDirect(command_set::TCommandId::CradleReset);
  c_.SpeedButtonStart->SetLayout(TButtonLayout::blGlyphBottom);
  c_.ButtonProgrammerRes->SetEnabled(false);
}

void TConnection::SpeedButtonStartClick(TComponent*) {
  // After every click the button is down exactly while a connection is wanted or
  // alive, so the next click always does something.
  run_.TickCounter = 0;
  // The technician's own click is news: the reason of the last end gives way.
  if (!reconnecting_) run_.ReasonShown = false;
  reconnecting_ = false;
  const TLinkState link = state_.LinkState;
  if (c_.SpeedButtonStart->Down()) {
    if (link == TLinkState::Closing) {
      // Pressed again before the handset answered the goodbye: the goodbye is out,
      // so close now and connect afresh.
      CloseLink();
    } else if (link == TLinkState::Identifying && !state_.MiniMode) {
      // NORMAL mode: ask the cradle once more for the handset.
      link_.ClosePort();
      clock_.Wait(kReopenMs);
      if (!link_.OpenPort()) {
        PortOpenFailed(*link_.Failure());
        return;
      }
      clock_.Wait(kPortSettleMs);
      link_.SendDirect(command_set::TCommandId::IdentificationRequest);
      shell_.ShowStatus(language_.Text(text_key::labelStatus11), c_.EditStatusBar->Color());
      run_.AnswerHandler = TAnswerHandler::ConnectionStart;
      return;
    }
    if (state_.LinkState != TLinkState::Disconnected) return;  // already under way
    if (state_.MiniMode) {
      ConnectMini();
    } else {
      ConnectNormal();
    }
    return;
  }

  // Released.
  if (HandsetConnected(link)) {
    if (layouts_.PendingChangesGuard()) {
      // The technician stays connected: the button shows it.
      c_.SpeedButtonStart->SetDown(true);
      return;
    }
    Disconnect();
    c_.ButtonProgrammerRes->SetEnabled(!state_.MiniMode);
  } else if (link == TLinkState::Waking || link == TLinkState::Identifying) {
    StopConnecting();
  }
  // Disconnected, or the goodbye already under way: the button up shows it.
}

void TConnection::ButtonProgrammerResClick(TComponent*) {
  if (!link_.OpenPort()) {
    PortOpenFailed(*link_.Failure());
    return;
  }
  clock_.Wait(kPortSettleMs);
  link_.SendDirect(command_set::TCommandId::CradleReset);
}

void TConnection::ButtonCloseClick(TComponent*) {
  // A connected handset is told goodbye whatever the button shows, also in the middle
  // of a run (the answer awaited is then left unread).
  if (HandsetConnected(state_.LinkState)) {
    Disconnect();
    clock_.Wait(kGoodbyeMs);  // the handset's goodbye is not read: the window is going
  }
  link_.ClosePort();
  clock_.Wait(kPortSettleMs);
  if (trace_.LogFileOpen()) {
    trace_.WriteLogFile("closed by user (ButtonCloseClick)!\r\n");
    trace_.CloseLogFile();
  }
  clock_.Wait(kFinalMs);
}

void TConnection::Beenden1Click(TComponent*) {
  if (layouts_.PendingChangesGuard()) return;
  form_.Close();  // runs ButtonCloseClick
  link_.ClosePort();
  clock_.Wait(kPortSettleMs);
  if (trace_.LogFileOpen()) {
    trace_.WriteLogFile("closed by user (Beenden1Click)!\r\n");
    trace_.CloseLogFile();
  }
}

void TConnection::MODE_MINI_Click(TComponent*) {
  state_.MiniMode = true;
  c_.EditComPortConfig->SetText("19200/8N1");
}

void TConnection::MODE_NORMAL_Click(TComponent*) {
  state_.MiniMode = false;
  c_.EditComPortConfig->SetText("9600/8N1");
}

void TConnection::CloseLink() {
  link_.ClosePort();
  clock_.Wait(kPortSettleMs);
  state_.LinkState = TLinkState::Disconnected;
  run_.AnswerHandler = TAnswerHandler::HandsetReset;
  run_.EndRuns();
}

void TConnection::Reconnect() {
  CloseLink();
  if (!c_.SpeedButtonStart->Down()) {
    // No connection is wanted (the goodbye went unanswered): the button is ready to
    // connect again; the status line keeps saying why the link ended.
    c_.SpeedButtonStart->SetCaption(language_.KeptStartCaption());
    c_.SpeedButtonStart->SetLayout(TButtonLayout::blGlyphTop);
    c_.CheckBoxEasy->SetEnabled(true);
    return;
  }
  c_.SpeedButtonStart->SetCaption(language_.Text(text_key::labelStatus5));
  reconnecting_ = true;
  SpeedButtonStartClick(c_.SpeedButtonStart);
}

void TConnection::PortOpenFailed(const TPortOpenFailure& failure) {
  lastPortFailure_ = failure;
  trace_.AppendTrace(trace_.Stamp() + ": ===== PORT failed: " + failure.path + ": " +
                     failure.osText + "\n");
  CloseLink();
  c_.SpeedButtonStart->SetDown(false);
  c_.SpeedButtonStart->SetCaption(language_.KeptStartCaption());
  c_.SpeedButtonStart->SetLayout(TButtonLayout::blGlyphTop);
  c_.CheckBoxEasy->SetEnabled(true);

  std::string_view key = text_key::labelPortOther;
  switch (failure.problem) {
    case TPortProblem::Missing: key = text_key::labelPortMissing; break;
    case TPortProblem::Busy: key = text_key::labelPortBusy; break;
    case TPortProblem::JoinGroup: key = text_key::labelPortJoinGroup; break;
    case TPortProblem::InstallRule: key = text_key::labelPortInstallRule; break;
    default: break;
  }
  std::string text = language_.Text(key);
  // A language file without these texts still gets the reason itself.
  if (text.empty()) text = "%1: %2";
  const bool joinGroup = failure.problem == TPortProblem::JoinGroup;
  shell_.ShowStatus(dialogue_text::Fill(text, {failure.path, joinGroup ? failure.group : failure.osText,
                                failure.user}),
                    clRed);
}
