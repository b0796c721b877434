/*
 * Turns register values read from the handset into editor positions, and editor positions back
 * into registers to write. The *Shown functions give the first direction. Each *ToWrite function
 * first refuses positions that do not fit, then runs the same *Shown function on the held value
 * and lets FieldToWrite choose between held and edited value field by field. The comparison works
 * only while the editors were filled through those same *Shown functions. Nothing is stored here:
 * the caller passes the held registers in, and its list of replaced values is appended to, not
 * cleared.
 */
#include "dialogue/held_values.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "dialogue/command_set.h"
#include "editors/editor_limits.h"

namespace held_values {

namespace {

using command_set::TBusyHandlingRegister;
using command_set::TSensorRegister;
using command_set::TShockRegister;
using command_set::TTramvekoDtmfRegister;

constexpr int kShockModeOneMask = 8;  // the sensor mask of shock mode 1
constexpr int kSensorBoxBits = 7;     // shock mode 2, horizontal, accelerometer
constexpr int kDtmfDefaultVolume = 4;

// At least two digits, so 5 gives "05". The cast is there because %X expects an unsigned argument.
std::string Hex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
  return text;
}

std::string Seconds(long value) { return std::to_string(value) + " s"; }

// One field of a register to write. `held` is the handset's value, `shown` what its
// editor made of it, `edited` what the editor shows now and `fromEditor` the field's
// value for that. The held value stays while the editor shows what it made of it; a
// held value the editor could not show is reported when it is replaced.
int FieldToWrite(TField field, const std::optional<int>& held, int shown, int edited,
                 int fromEditor, int fromShown, const std::function<std::string(int)>& meaning,
                 std::vector<TReplaced>& replaced) {
  // Must come first: with nothing held, callers pass a placeholder of 0 for `shown`, which could
  // equal a real position.
  if (!held) return fromEditor;
  // Choosing the shown value on purpose looks the same as not touching the editor. A held DTMF
  // volume of 0 shows as 4, and with the editor at 4 the 0 is written again.
  if (edited == shown) return *held;
  // Reports only a real loss: the shown position would not convert back to the held value, and the
  // new value is not by chance the held one. A held pre-alarm of 7 shows as 6; changing it to 10
  // is reported, while a held 6 changed to 10 is an ordinary edit.
  if (fromShown != *held && fromEditor != *held) {
    replaced.push_back({field, meaning(*held) + " (" + Hex(*held) + ")", meaning(fromEditor)});
  }
  return fromEditor;
}

// Picks one field out of a register that may not have been read; an unread register gives an empty
// field, which makes FieldToWrite take the editor's value.
template <class T, class F>
std::optional<int> Held(const std::optional<T>& reg, F field) {
  if (!reg) return std::nullopt;
  return field(*reg);
}

// Inverse of BusyTimerShown within the bar's range. The division drops any remainder, so a
// position between two steps counts as the lower one.
int BusyTimerSteps(int position) {
  return (position - editor_limits::kBusyTimerMin) / editor_limits::kBusyTimerStep;
}

}  // namespace

const char* FieldName(TField field) {
  switch (field) {
    case TField::BusyTimer: return "busy timer";
    case TField::ShockTime: return "shock time";
    case TField::PreAlarm: return "pre-alarm";
    case TField::HorizontalTime: return "horizontal time";
    case TField::SensorMask: return "sensor mask";
    case TField::DtmfPulse: return "DTMF pulse";
    case TField::DtmfPause: return "DTMF pause";
    case TField::DtmfVolume: return "DTMF volume";
  }
  // Reached only by a value outside the enumerators, each of which returns above.
  return "";
}

std::string Sentence(const TReplaced& replaced) {
  return std::string(FieldName(replaced.field)) + ": the handset held " + replaced.held +
         ", now " + replaced.now;
}

int BusyTimerShown(int steps) {
  const long seconds = static_cast<long>(steps) * editor_limits::kBusyTimerStep +
                       editor_limits::kBusyTimerMin;
  return static_cast<int>(std::clamp<long>(seconds, editor_limits::kBusyTimerMin,
                                           editor_limits::kBusyTimerMax));
}

// Not a clamp: a time above the range also falls to the bar's least position, not its greatest.
int ShockTimeShown(int time) {
  const long seconds = 2L * time;
  if (seconds < editor_limits::kShockSecMin || seconds > editor_limits::kShockSecMax) {
    return editor_limits::kShockSecMin;
  }
  return static_cast<int>(seconds);
}

// Clearing the lowest bit makes the value even before the clamp, so 7 becomes 6.
int PreAlarmShown(int preAlarm) {
  return std::clamp(preAlarm & ~1, 0, editor_limits::kPreAlarmMax);
}

// The byte counts thirds of a second. The division drops the remainder, so bytes 9, 10 and 11 all
// come to 3 s before the range test.
int HorizontalTimeShown(int horizontalByte) {
  const int seconds = horizontalByte / 3;
  if (seconds < editor_limits::kHorizontalSecMin || seconds > editor_limits::kHorizontalSecMax) {
    return editor_limits::kHorizontalSecMin;
  }
  return seconds;
}

// Only exactly 8 is shock mode 1. A mask of 9 shows as 1, because bit 3 is dropped once another
// bit is set.
int SensorMaskShown(int mask) {
  return mask == kShockModeOneMask ? kShockModeOneMask : (mask & kSensorBoxBits);
}

int DtmfTimeShown(int tensOfMs) {
  const long ms = 10L * tensOfMs;
  return static_cast<int>(std::clamp<long>(ms, editor_limits::kTkDtmfMin, editor_limits::kTkDtmfMax));
}

int DtmfVolumeShown(int volume) {
  if (volume <= 0) return kDtmfDefaultVolume;  // 0 (or none) is the handset's default
  return std::min(volume, editor_limits::kTkDtmfVolumeMax);
}

std::optional<TBusyHandlingRegister> BusyHandlingToWrite(const THeldRegisters& held,
                                                         bool confirmation,
                                                         int busyTimerPosition,
                                                         std::vector<TReplaced>& replaced) {
  // The minimum is tested on the position itself: the division in BusyTimerSteps rounds toward
  // zero, so a position just below the minimum could pass as step 0. Steps must fit one byte.
  if (busyTimerPosition < editor_limits::kBusyTimerMin ||
      BusyTimerSteps(busyTimerPosition) > 0xFF) {
    return std::nullopt;
  }
  const std::optional<int> steps = Held(held.busyHandling, [](auto& r) { return r.steps; });
  const int shown = steps ? BusyTimerShown(*steps) : 0;
  const int written = FieldToWrite(
      TField::BusyTimer, steps, shown, busyTimerPosition, BusyTimerSteps(busyTimerPosition),
      BusyTimerSteps(shown),
      [](int s) { return Seconds(static_cast<long>(s) * editor_limits::kBusyTimerStep +
                                 editor_limits::kBusyTimerMin); },
      replaced);
  return TBusyHandlingRegister{confirmation, written};
}

std::optional<TShockRegister> ShockToWrite(const THeldRegisters& held, bool shockSensor1Box,
                                           int shockTimePosition,
                                           std::vector<TReplaced>& replaced) {
  if (shockTimePosition < 0) return std::nullopt;
  // Shock mode 1 is held twice, as this flag and as the sensor mask 8. The box shows the
  // mask; the flag goes as held while the box shows what it showed after the read.
  bool flag = shockSensor1Box;
  // With the flag held as false and the mask as 8, the box shows ticked; left ticked, false is
  // written again. Unticked, the box no longer matches the mask and its own value goes. Both
  // registers must have been read for this.
  if (held.shock && held.sensors &&
      shockSensor1Box == (SensorMaskShown(held.sensors->mask) == kShockModeOneMask)) {
    flag = held.shock->sensor1;
  }
  const std::optional<int> time = Held(held.shock, [](auto& r) { return r.time; });
  const int shown = time ? ShockTimeShown(*time) : 0;
  const int written = FieldToWrite(TField::ShockTime, time, shown, shockTimePosition,
                                   shockTimePosition / 2, shown / 2,
                                   [](int t) { return Seconds(2L * t); }, replaced);
  return TShockRegister{flag, written};
}

std::optional<TSensorRegister> SensorsToWrite(const THeldRegisters& held, int preAlarmPosition,
                                              int horizontalTimePosition, int boxesMask,
                                              std::vector<TReplaced>& replaced) {
  // Three thirds per second must fit one byte: 85 s gives 255 and passes, 86 s gives 258 and is
  // refused.
  if (horizontalTimePosition < 0 || 3L * horizontalTimePosition > 0xFF) return std::nullopt;
  const std::optional<TSensorRegister>& s = held.sensors;
  const std::optional<int> preAlarm = Held(s, [](auto& r) { return r.preAlarm; });
  const int preAlarmShown = preAlarm ? PreAlarmShown(*preAlarm) : 0;
  const int preAlarmWritten =
      FieldToWrite(TField::PreAlarm, preAlarm, preAlarmShown, preAlarmPosition, preAlarmPosition,
                   preAlarmShown, [](int v) { return Seconds(v); }, replaced);
  const std::optional<int> horizontal = Held(s, [](auto& r) { return r.horizontalByte; });
  const int horizontalShown = horizontal ? HorizontalTimeShown(*horizontal) : 0;
  // A held byte of 10 that shows as 3 s is written back as 10 while the bar stays at 3. Moved to 5
  // s it becomes 15, and the report reads "3 s and 1/3 (0A)" replaced by "5 s".
  const int horizontalWritten = FieldToWrite(
      TField::HorizontalTime, horizontal, horizontalShown, horizontalTimePosition,
      3 * horizontalTimePosition, 3 * horizontalShown,
      [](int byte) { return Seconds(byte / 3) + (byte % 3 ? " and " + std::to_string(byte % 3) + "/3" : ""); },
      replaced);
  const std::optional<int> mask = Held(s, [](auto& r) { return r.mask; });
  const int maskShown = mask ? SensorMaskShown(*mask) : 0;
  // A held 0B shows as 03. Unchanged boxes write 0B again, bit 3 included; changed boxes write
  // their own mask alone, and the loss is reported.
  const int maskWritten = FieldToWrite(TField::SensorMask, mask, maskShown, boxesMask, boxesMask,
                                       maskShown, [](int m) { return Hex(m); }, replaced);
  return TSensorRegister{preAlarmWritten, horizontalWritten, maskWritten};
}

std::optional<TTramvekoDtmfRegister> DtmfToWrite(const THeldRegisters& held, int pulsePosition,
                                                 int pausePosition, int volumePosition,
                                                 std::vector<TReplaced>& replaced) {
  if (pulsePosition < 0 || pausePosition < 0) return std::nullopt;
  const std::optional<TTramvekoDtmfRegister>& d = held.dtmf;
  const auto ms = [](int tens) { return std::to_string(10L * tens) + " ms"; };
  // Pulse and pause share one conversion: positions are in milliseconds, the register in tens, so
  // 80 is written as 8 and a remainder below ten is dropped.
  const auto time = [&](TField field, const std::optional<int>& tens, int position) {
    const int shown = tens ? DtmfTimeShown(*tens) : 0;
    return FieldToWrite(field, tens, shown, position, position / 10, shown / 10, ms, replaced);
  };
  const int pulse = time(TField::DtmfPulse, Held(d, [](auto& r) { return r.pulse; }), pulsePosition);
  const int pause = time(TField::DtmfPause, Held(d, [](auto& r) { return r.pause; }), pausePosition);
  // A volume answer without its digit (-1) is none the handset holds: the editor's goes.
  std::optional<int> volume = Held(d, [](auto& r) { return r.volume; });
  // Must precede the line below, which would otherwise show -1 as the default volume and let
  // FieldToWrite keep -1 for the write.
  if (volume && *volume < 0) volume.reset();
  const int volumeShown = volume ? DtmfVolumeShown(*volume) : 0;
  const int volumeWritten =
      FieldToWrite(TField::DtmfVolume, volume, volumeShown, volumePosition, volumePosition,
                   volumeShown, [](int v) { return std::to_string(v); }, replaced);
  return TTramvekoDtmfRegister{pulse, pause, volumeWritten};
}

}  // namespace held_values

// The write commands of the editors' positions alone, with nothing held to keep.
namespace command_set {

namespace {
// Passes a refusal on, so a position that does not fit yields no command text at all.
template <class TRegister>
std::optional<std::string> Encoded(const std::optional<TRegister>& reg) {
  if (!reg) return std::nullopt;
  return Encode(*reg);
}
}  // namespace

// The empty registers make FieldToWrite return at its first test, so `none` stays empty here and
// in the three functions below.
std::optional<std::string> ShockWrite(bool shockSensor1, int shockTimePosition) {
  std::vector<held_values::TReplaced> none;
  return Encoded(held_values::ShockToWrite({}, shockSensor1, shockTimePosition, none));
}

std::optional<std::string> SensorWrite(int preAlarmPosition, int horizontalTimePosition,
                                       int sensorMask) {
  std::vector<held_values::TReplaced> none;
  return Encoded(held_values::SensorsToWrite({}, preAlarmPosition, horizontalTimePosition,
                                             sensorMask, none));
}

std::optional<std::string> TramvekoDtmfWrite(int onPosition, int offPosition, int volumePosition) {
  std::vector<held_values::TReplaced> none;
  return Encoded(held_values::DtmfToWrite({}, onPosition, offPosition, volumePosition, none));
}

std::optional<std::string> BusyHandlingWrite(bool confirmation, int busyTimerPosition) {
  std::vector<held_values::TReplaced> none;
  return Encoded(held_values::BusyHandlingToWrite({}, confirmation, busyTimerPosition, none));
}

}  // namespace command_set
