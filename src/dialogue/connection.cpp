#include "dialogue/connection.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "dialogue/answer_text.h"
#include "serial/platform/port_path.h"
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

namespace {

// The port of a port list entry: the text before "(".
std::string PortOf(const std::string& entry) { return entry.substr(0, entry.find('(')); }

bool SamePort(const std::string& entry, const std::string& port) {
  return !port.empty() && MakePortDevicePath(PortOf(entry)) == MakePortDevicePath(port);
}

int IndexOfPort(const std::vector<std::string>& entries, const std::string& port) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (SamePort(entries[i], port)) return static_cast<int>(i);
  }
  return -1;
}

bool DeviceNodeExists(const std::string& port) {
  std::error_code error;
  return std::filesystem::exists(MakePortDevicePath(port), error);
}

}  // namespace

bool TConnection::SearchPorts(bool fromTimer) {
  std::vector<std::string> ports = ListPorts ? ListPorts() : std::vector<std::string>();
  // Ports typed by hand stay in the list; the remembered one joins it when it is there.
  for (const std::string& typed : byHand_) {
    if (IndexOfPort(ports, typed) < 0) ports.push_back(typed);
  }
  if (!RememberedPort.empty() && IndexOfPort(ports, RememberedPort) < 0 && DeviceNodeExists(RememberedPort)) {
    ports.push_back(RememberedPort);
  }
  c_.ComboBoxComPort->Clear();
  noCradleShown_ = false;
  const char* driverWord = state_.MiniMode ? "Silabser" : "USBSER";
  int match = -1;
  for (const std::string& port : ports) {
    const int index = c_.ComboBoxComPort->AddItem(port);
    // The last one wins; only the device name counts, not the product text after it.
    if (PortDeviceName(port).find(driverWord) != std::string::npos) match = index;
  }
  // The technician's own choice comes before the cradle the search would pick.
  const int remembered = IndexOfPort(ports, RememberedPort);
  if (remembered >= 0) match = remembered;
  if (match < 0) {
    if (fromTimer) return false;
    const std::string& missing = language_.Text(text_key::labelStatus21);
    c_.ComboBoxComPort->SetFontColor(clRed);
    c_.TimerTick->SetEnabled(true);
    c_.ComboBoxComPort->AddItem(language_.Text(text_key::labelStatus20));
    noCradleShown_ = true;
    c_.ComboBoxComPort->SetHint(missing);
    if (state_.XmlErrorLatch == XML_OK) shell_.ShowStatus(missing, clRed);
    trace_.AppendTrace(missing + "\n");
    return false;
  }
  const std::string found =
      remembered >= 0 ? dialogue_text::Fill(language_.Text(text_key::labelPortRemembered), {PortOf(ports[static_cast<std::size_t>(match)])})
                      : language_.Text(text_key::labelStatus19);
  c_.ComboBoxComPort->SetFontColor(clWindowText);
  c_.ComboBoxComPort->SetItemIndex(match);
  searching_ = true;
  ComboBoxComPortChange(c_.ComboBoxComPort);
  searching_ = false;
  run_.PortChosen = true;
  if (fromTimer) c_.TimerTick->SetEnabled(false);
  c_.ComboBoxComPort->SetHint(found);
  if (state_.XmlErrorLatch == XML_OK) shell_.ShowStatus(found, clWhite);
  trace_.AppendTrace(found + "\n");
  return true;
}

void TConnection::EditPortByHandDone(TComponent*) {
  std::string port = c_.EditPortByHand->Text();
  while (!port.empty() && std::isspace(static_cast<unsigned char>(port.back()))) port.pop_back();
  while (!port.empty() && std::isspace(static_cast<unsigned char>(port.front()))) port.erase(0, 1);
  if (port.empty()) return;
  // The engine cuts a port text at "(", and a control character names no device.
  const bool refused = std::any_of(port.begin(), port.end(), [](char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return ch == '(' || ch == ')' || u < 0x20 || u == 0x7f;
  });
  if (refused) {
    shell_.ShowStatus(dialogue_text::Fill(language_.Text(text_key::labelPortTypedRefused), {port}), clRed);
    return;
  }
  if (std::find(byHand_.begin(), byHand_.end(), port) == byHand_.end()) byHand_.push_back(port);
  if (noCradleShown_) {
    // The list said "no cradle found": it becomes the list of ports with this one.
    std::vector<std::string> items = c_.ComboBoxComPort->Items();
    if (!items.empty()) items.pop_back();
    c_.ComboBoxComPort->SetItems(items);
    c_.ComboBoxComPort->SetFontColor(clWindowText);
    noCradleShown_ = false;
  }
  int index = IndexOfPort(c_.ComboBoxComPort->Items(), port);
  if (index < 0) index = c_.ComboBoxComPort->AddItem(port);
  // The search for a cradle ends: this port is the technician's choice.
  run_.PortChosen = true;
  if (state_.LinkState == TLinkState::Disconnected) c_.TimerTick->SetEnabled(false);
  c_.ComboBoxComPort->SetItemIndex(index);
  ComboBoxComPortChange(c_.ComboBoxComPort);  // remembers it
  const std::string text = DeviceNodeExists(port)
                               ? dialogue_text::Fill(language_.Text(text_key::labelPortTyped), {port})
                               : dialogue_text::Fill(language_.Text(text_key::labelPortMissing), {port});
  c_.ComboBoxComPort->SetHint(text);
  if (state_.XmlErrorLatch == XML_OK) shell_.ShowStatus(text, DeviceNodeExists(port) ? clWhite : clRed);
  trace_.AppendTrace(text + "\n");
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
  if (searching_) return;
  // The technician chose this port: the search leaves it alone from now on, and the
  // next start selects it again. The "no cradle found" line is no port.
  const std::string entry = c_.ComboBoxComPort->Text();
  if (entry.empty() || noCradleShown_) return;
  run_.PortChosen = true;
  RememberedPort = PortOf(entry);
  if (OnPortChosen) OnPortChosen(RememberedPort);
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
  ShowHandsetPage();
  c_.ButtonProgrammerRes->SetEnabled(false);
}

void TConnection::ShowHandsetPage() {
  // Every connection, the technician's own and each reconnection after "r6", a
  // time-out or an unplugged cradle, shows the handset in the layout in force. A page
  // the technician chose and can see stays; only the port page and a page this layout
  // does not show (or none) give way. In the standard layout the port page gives way
  // to the subscription page (the PARK answer then moves on to the numbers when the
  // handset is subscribed), a hidden page to the handset page with its identity; in
  // the Vyx layout a hidden page gives way to the Vyx page, and its port page stays.
  TPageControl& pages = *c_.PageControlMain;
  TTabSheet* page = pages.ActivePage();
  const bool shown = page != nullptr && page->TabVisible();
  if (c_.CheckBoxEasy->Checked()) {
    if (page == c_.TabSheetPC_COM) {
      pages.SetActivePage(c_.TabSheetSubscription);
    } else if (!shown) {
      pages.SetActivePage(c_.TabSheetTAG);
    }
  } else if (!shown) {
    pages.SetActivePage(c_.TabSheetVyx);
  }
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
  ShowHandsetPage();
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

void TConnection::SetAnswerPacing(bool on) {
  state_.AnswerPacing = on;
  c_.AntwortTakt->SetAutoCheck(true);
  c_.AntwortTakt->SetChecked(on);
}

void TConnection::AntwortTaktClick(TComponent*) {
  state_.AnswerPacing = c_.AntwortTakt->Checked();
  if (OnPacingChosen) OnPacingChosen(state_.AnswerPacing);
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
