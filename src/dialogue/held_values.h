// What the handset holds in the registers whose fields the editors show with less than
// the handset can hold: a busy timer of FC to FF shows as 1280 s, an odd pre-alarm as the
// even one below, a shock time outside the bar's range as the bar's least, a sensor mask
// with bits no box stands for as the boxes' mask, a DTMF volume of 0 as 4.
//
// A write of such a register writes each field as the handset holds it while its editor
// still shows what that value became there; only a field whose editor the technician
// changed takes the editor's value. Where that replaces a value the editor could not
// show, the write says so (status line, trace, kavo-cli), so nothing the handset held
// goes without a word.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dialogue/registers.h"

namespace held_values {

/// The fields whose held value an editor may show as another.
enum class TField {
  BusyTimer,
  ShockTime,
  PreAlarm,
  HorizontalTime,
  SensorMask,
  DtmfPulse,
  DtmfPause,
  DtmfVolume,
};

/// A write replaced a held value that its editor could not show as it was.
struct TReplaced {
  TField field;
  std::string held;  ///< as the handset held it, with its raw hex value
  std::string now;   ///< as written
  bool operator==(const TReplaced&) const = default;
};

/// The field's name in the trace and in kavo-cli's output.
const char* FieldName(TField field);
/// "busy timer: the handset held 1300 s (FF), now 1280 s".
std::string Sentence(const TReplaced& replaced);

/// The last answer of each such register, from a read or a write of this handset.
struct THeldRegisters {
  std::optional<command_set::TBusyHandlingRegister> busyHandling;
  std::optional<command_set::TShockRegister> shock;
  std::optional<command_set::TSensorRegister> sensors;
  std::optional<command_set::TTramvekoDtmfRegister> dtmf;
};

// What an editor shows for a value read (the bar's position; the boxes' mask).
int BusyTimerShown(int steps);
int ShockTimeShown(int time);
int PreAlarmShown(int preAlarm);
int HorizontalTimeShown(int horizontalByte);
int SensorMaskShown(int mask);
int DtmfTimeShown(int tensOfMs);
int DtmfVolumeShown(int volume);

// The registers to write from what the editors show, each field kept as held where its
// editor shows the held value. Without a held register, every field is the editors'.
// Nothing when the editors' value does not fit the field.
std::optional<command_set::TBusyHandlingRegister> BusyHandlingToWrite(
    const THeldRegisters& held, bool confirmation, int busyTimerPosition,
    std::vector<TReplaced>& replaced);
std::optional<command_set::TShockRegister> ShockToWrite(const THeldRegisters& held,
                                                        bool shockSensor1Box,
                                                        int shockTimePosition,
                                                        std::vector<TReplaced>& replaced);
/// `boxesMask` is the mask the sensor boxes stand for (8 with shock mode 1, else bits
/// 0 to 2).
std::optional<command_set::TSensorRegister> SensorsToWrite(const THeldRegisters& held,
                                                           int preAlarmPosition,
                                                           int horizontalTimePosition,
                                                           int boxesMask,
                                                           std::vector<TReplaced>& replaced);
std::optional<command_set::TTramvekoDtmfRegister> DtmfToWrite(const THeldRegisters& held,
                                                              int pulsePosition,
                                                              int pausePosition,
                                                              int volumePosition,
                                                              std::vector<TReplaced>& replaced);

}  // namespace held_values
