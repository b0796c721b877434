// The answer handlers 1 to 39: which editors each fills from its answer (decoded by the
// answer's register type, dialogue/registers.h), which buttons it disables, and how it
// carries on a read-all run (in the order of TActions' read-all table), a write-all run
// or a multi-command read or write. One table maps the handler to its decoding;
// handlers without one (the handset reset, the manual command, the connection's start
// and end) have none. The handlers live in answers.cpp (identities and numbers),
// answers_settings.cpp and answers_device.cpp.
#pragma once

#include <cstdint>
#include <string>

#include "dialogue/actions.h"
#include "dialogue/answer_line.h"
#include "dialogue/link.h"
#include "dialogue/run_state.h"
#include "ui/language.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

/// The manufacturer code of the maker's own handsets: a handset reporting another is
/// shown with its serial number in red.
inline constexpr std::int32_t kOwnManufacturerCode = 0x0C5A;

class TAnswers {
public:
  TAnswers(TForm& form, TMainControls& controls, TProgramState& state, TDialogueRun& run,
           const TLanguageCatalogue& language, TShell& shell, TLayouts& layouts, TLink& link,
           TActions& actions);

  /// Whether the handler has a decoding.
  static bool Decodes(TAnswerHandler handler);
  /// Decodes line with the handler; true when the tick must end here (an unaccepted
  /// firmware). A handler without a decoding does nothing.
  bool Run(TAnswerHandler handler, const std::string& line);

private:
  using Decoder = bool (TAnswers::*)(const TAnswerLine&);
  /// The decoding of a handler; nullptr for one without.
  static const Decoder* Find(TAnswerHandler handler);

  bool AccessCode(const TAnswerLine& line);      // 1
  bool Park(const TAnswerLine& line);            // 2
  bool PcNumber(const TAnswerLine& line);        // 3
  bool Sari(const TAnswerLine& line);            // 4
  bool AlarmNumber(const TAnswerLine& line);     // 5
  bool Pin(const TAnswerLine& line);             // 6
  bool Audio(const TAnswerLine& line);           // 7
  bool Range(const TAnswerLine& line);           // 9
  bool Options(const TAnswerLine& line);         // 10
  bool Firmware(const TAnswerLine& line);        // 12
  bool SerialNumber(const TAnswerLine& line);    // 13
  bool Battery(const TAnswerLine& line);         // 14
  bool TestLoopActive(const TAnswerLine& line);  // 16
  bool Tramveko(const TAnswerLine& line);        // 17
  bool TramvekoDtmf(const TAnswerLine& line);    // 18
  bool Temperature(const TAnswerLine& line);     // 19
  bool Shocks(const TAnswerLine& line);          // 20
  bool Sensors(const TAnswerLine& line);         // 21
  bool BusyNumber(const TAnswerLine& line);      // 22
  bool BusyHandling(const TAnswerLine& line);    // 23
  bool OffHook(const TAnswerLine& line);         // 24
  bool TestLoopStep1(const TAnswerLine& line);   // 25
  bool TestLoopStep2(const TAnswerLine& line);   // 26
  bool FeaturePack(const TAnswerLine& line);     // 27
  bool Phrase(const TAnswerLine& line);          // 28
  bool DialPause(const TAnswerLine& line);       // 38
  bool Ring(const TAnswerLine& line);            // 39

  /// The identification of a connection (part of handler 13 while Identifying).
  void Identify(std::int32_t serial);
  /// The firmware check: false (and the status line red) for another family.
  bool FirmwareAccepted(const std::string& firmware);

  // The common endings.
  /// The next read of a read-all run, while the run's step is 1 to the last; outside
  /// that range the run ends.
  void NoteUnsupported(int reg);
  void ContinueReadAll();
  /// The next read of a read-all run under way.
  void StepAndRead();
  void ContinueWriteAll();
  void DisableRW(TButton* read, TButton* write);
  void NotSetHint(TEdit* edit);
  void ShowDigits(TEdit* edit, const std::string& digits);

  TForm& form_;
  TMainControls& c_;
  TProgramState& state_;
  TDialogueRun& run_;
  const TLanguageCatalogue& language_;
  TShell& shell_;
  TLayouts& layouts_;
  TLink& link_;
  TActions& actions_;
};
