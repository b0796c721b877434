// The connection's lifecycle as the technician drives it: the port list and the search
// for the cradle's port, the start button (connect, disconnect), the two connection
// modes, the cradle reset, closing the window and the menu's Exit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dialogue/clock.h"
#include "dialogue/link.h"
#include "dialogue/run_state.h"
#include "dialogue/trace.h"
#include "ui/language.h"
#include "ui/event_table.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"
#include "ui/text_table.h"

class TConnection {
public:
  TConnection(TForm& form, TMainControls& controls, TProgramState& state, TDialogueRun& run,
              const TLanguageCatalogue& language, TShell& shell, TLayouts& layouts, TTrace& trace,
              TLink& link, IClock& clock);

  /// The search the tick runs while Disconnected and no port is chosen: selects the
  /// cradle's port as soon as it appears and then stops the timer.
  void TimerPortSearch();
  /// Reconnects after the dialogue gave up on the handset: the port is closed, the link
  /// Disconnected; with the start button still down the connection starts again, with
  /// the button up it is ready to connect.
  void Reconnect();
  /// Closes the port and waits for it to settle; the link is Disconnected with no
  /// answer awaited and no run.
  void CloseLink();
  /// The port could not be opened: the link goes back to Disconnected with the start
  /// button up, and the status line says why and what to do, so the technician can
  /// mend it and press the button again.
  void PortOpenFailed(const TPortOpenFailure& failure);
  /// The failure PortOpenFailed reported last (none before the first).
  const std::optional<TPortOpenFailure>& LastPortFailure() const { return lastPortFailure_; }
  /// Forgets it (the port is open again).
  void ForgetPortFailure() { lastPortFailure_.reset(); }

  /// Lists the serial ports as "%s(%s)" texts; the machine's ports by default, a
  /// fixed list in tests.
  std::function<std::vector<std::string>()> ListPorts;
  /// The port the technician chose at an earlier start ("" = none): the port search
  /// selects it when it is there, before the cradle of the mode; a port that the list
  /// does not show is added when its device node exists.
  std::string RememberedPort;
  /// Called with the port's name when the technician chooses a port in the list or
  /// types one (the window remembers it for the next start).
  std::function<void(const std::string&)> OnPortChosen;
  /// Answer pacing or tick pacing (TProgramState::AnswerPacing), the File menu's check
  /// item showing it; from the next identification on.
  void SetAnswerPacing(bool on);
  /// Called with the choice when the technician changes it in the menu (the window
  /// remembers it for the next start).
  std::function<void(bool)> OnPacingChosen;

  // Handlers.
  void FormShow(TComponent* Sender);
  void ComboBoxComPortChange(TComponent* Sender);
  /// A port typed by hand (EditPortByHand, when detection finds none or another one
  /// is wanted): it joins the list and is selected.
  void EditPortByHandDone(TComponent* Sender);
  void SpeedButtonStartClick(TComponent* Sender);
  void ButtonProgrammerResClick(TComponent* Sender);
  void ButtonCloseClick(TComponent* Sender);
  void Beenden1Click(TComponent* Sender);
  void MODE_MINI_Click(TComponent* Sender);
  void MODE_NORMAL_Click(TComponent* Sender);
  /// The File menu's answer-pacing item (its own click has toggled its check mark).
  void AntwortTaktClick(TComponent* Sender);

private:
  /// Fills the port list; returns whether a cradle's port was selected.
  bool SearchPorts(bool fromTimer);
  void AdjustPagesToVariant();
  /// Says goodbye ("c 4") to a connected handset: Closing until it answers.
  void Disconnect();
  /// Ends waking or identifying: the port closes, the link is Disconnected.
  void StopConnecting();
  void ConnectMini();
  /// The page a connection shows (see connection.cpp).
  void ShowHandsetPage();
  void ConnectNormal();

  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  TDialogueRun& run_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TLayouts& layouts_;
  TTrace& trace_;
  TLink& link_;
  IClock& clock_;
  /// The start button's click comes from Reconnect, not from the technician.
  bool reconnecting_ = false;
  /// The port search is selecting a port (not the technician).
  bool searching_ = false;
  /// The list shows the "no cradle found" line as its last entry.
  bool noCradleShown_ = false;
  /// Ports typed by hand in this run; every search lists them.
  std::vector<std::string> byHand_;
  std::optional<TPortOpenFailure> lastPortFailure_;
};

// clang-format off
inline constexpr TEventRow<TConnection> kConnectionEvents[] = {
    {"FormMain",         TEventKind::OnShow,   &TConnection::FormShow},
    {"FormMain",         TEventKind::OnClose,  &TConnection::ButtonCloseClick},
    {"ButtonCOMRefresh", TEventKind::OnClick,  &TConnection::FormShow},
    {"ComboBoxComPort",  TEventKind::OnChange, &TConnection::ComboBoxComPortChange},
    {"EditPortByHand",   TEventKind::OnEditingDone, &TConnection::EditPortByHandDone},
    {"SpeedButtonStart", TEventKind::OnClick,  &TConnection::SpeedButtonStartClick},
    {"ButtonProgrammerRes", TEventKind::OnClick, &TConnection::ButtonProgrammerResClick},
    {"Image4",           TEventKind::OnClick,  &TConnection::MODE_MINI_Click},
    {"Image2",           TEventKind::OnClick,  &TConnection::MODE_NORMAL_Click},
    {"Beenden",          TEventKind::OnClick,  &TConnection::Beenden1Click},
    {"AntwortTakt",      TEventKind::OnClick,  &TConnection::AntwortTaktClick},
};
// clang-format on
