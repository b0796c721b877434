// The program-wide state of one programmer window: what every feature may read and the
// features named beside each field change. One object per window (or headless
// program), owned by it; nothing of it is global, so several programs can live in one
// process, each driving its own cradle. The dialogue's own counters (the awaited
// answer, the ticks, the runs) are not here: the dialogue keeps them
// (dialogue/run_state.h).
#pragma once

#include <string>

#include "ui/link_state.h"

/// The battery level the dialogue shows, as the keys of its texts (text_keys.h), so
/// that a language switch can show it again in the new language; empty = none shown.
struct TBatteryShown {
  std::string wordKey, levelKey, hintKey;
};

struct TProgramState {
  /// The Vyx layout (one page for the common model); off = the standard layout.
  /// Set by the command line ("ADVANCED" = off) and the Easy switch.
  bool VyxLayout = true;
  /// Logging to a log file requested (command line "LOGFILE" or CheckBoxLogfile).
  bool LogFileFlag = false;
  /// Language code of the catalogue: "DE", "EN", "RU", "SP", "F" or "I".
  std::string LanguageCode = "DE";
  /// Variant name: "Kavelin VYX", the "TEST" argument as typed, or a feature-pack name.
  std::string VariantName = "Kavelin VYX";
  /// MINI mode (19200 baud, cradle driver "Silabser"); off = NORMAL mode.
  bool MiniMode = true;
  /// Answer pacing chosen (the File menu's check item, kavo-cli --pace answer): after
  /// the identification each answer line is handled as soon as its line end arrives,
  /// not at the next tick. Off = tick pacing, the default. Applies from the next
  /// identification on.
  bool AnswerPacing = false;
  /// A simulated handset runs beside the program (command line "SIMULATE"), with
  /// this profile ("SIMULATE=gap"; "" = the simulator's default).
  bool SimulateHandset = false;
  std::string SimulatedProfile;
  /// Result code of the last failed XML operation (language load, configuration save);
  /// a code of xml/xml_access.h, 0 = none.
  int XmlErrorLatch = 0;
  /// Why the window's texts are missing, after a language load that found no usable
  /// languages.xml: the file's error and every path that was tried; "" after a good load.
  std::string LanguageNote;
  /// Serial number of the handset identified last; 0 before any.
  long IdentifiedSerialNumber = 0;
  /// Feature-pack value read from (or written to) the handset.
  long FeaturePackValue = 0;
  /// The battery level shown by the dialogue.
  TBatteryShown BatteryShown;
  /// State of the link to the handset.
  TLinkState LinkState = TLinkState::Disconnected;
  /// The name (without its folder) of the configuration file or template whose values
  /// the editors show, for the window's title; "" when none (nothing loaded since the
  /// last layout reset).
  std::string LoadedFile;

  /// The editors are being filled by program, from a handset's answer or from a
  /// configuration file: each editor keeps to the value it is given, and no editor's
  /// rules change another setting meanwhile (a rule that excludes one option by another,
  /// a time that picks a sensor mode). What is filled in is what the handset or the
  /// file holds; the technician's own clicks run every rule.
  bool FillingEditors = false;
  /// The one caption the blinking write buttons share: the caption of ButtonAc_W after
  /// each language load, then whichever caption a blink took away.
  std::string SavedWriteCaption;
};

/// Marks the editors as filled by program (TProgramState::FillingEditors) while it lives;
/// the mark it found comes back at its end, however the filling ends.
class TFillingEditors {
public:
  explicit TFillingEditors(TProgramState& state)
      : flag_(state.FillingEditors), previous_(state.FillingEditors) {
    flag_ = true;
  }
  ~TFillingEditors() { flag_ = previous_; }
  TFillingEditors(const TFillingEditors&) = delete;
  TFillingEditors& operator=(const TFillingEditors&) = delete;

private:
  bool& flag_;
  bool previous_;
};
