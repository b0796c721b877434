// The answer handlers 1 to 39: how each takes its fields out of an answer line, which
// editors it fills, which buttons it disables, and how it carries on a read-all run, a
// write-all run or a multi-command read or write. One table maps the handler number to
// its decoding; numbers without a decoding (0, 8, 11, 15, 29 to 37, 99) have none.
#pragma once

#include <cstdint>
#include <string>

#include "dialogue/actions.h"
#include "dialogue/answer_line.h"
#include "dialogue/dialogue_part.h"
#include "ui/language.h"
#include "ui/layout.h"
#include "ui/main_controls.h"
#include "ui/program_state.h"
#include "ui/shell.h"

/// The manufacturer code of the maker's own handsets: a handset reporting another is
/// shown with its serial number in red.
inline constexpr std::int32_t kOwnManufacturerCode = 0x0C5A;

class TAnswers : private TDialoguePart {
public:
  TAnswers(const TDialogueContext& context, TActions& actions);

  /// Whether the handler number has a decoding.
  static bool Decodes(int handler);
  /// Decodes line with the handler; true when the tick must end here (an unaccepted
  /// firmware). A handler without a decoding does nothing.
  bool Run(int handler, const std::string& line);

private:
  using Decoder = bool (TAnswers::*)(const TAnswerLine&);
  static const Decoder* Table();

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
  void ContinueReadAll(void (TActions::*read)(TComponent*));
  void StepAndRead(void (TActions::*read)(TComponent*));
  void ContinueWriteAll();
  void DisableRW(TButton* read, TButton* write);
  void NotSetHint(TEdit* edit);
  void ShowDigits(TEdit* edit, const std::string& digits);

  TActions& actions_;
};
