// The registers a handset may leave out: it answers "r 1" ("not supported") to their
// reads and writes. The dialogue notes them per handset; the status line and the
// session's verify name what was not written by the controls these registers fill.
#pragma once

#include <vector>

#include "ui/main_controls.h"

namespace optional_registers {

inline constexpr int kShock = 0x27;   ///< shock, and with it the sensor register (29)
inline constexpr int kRing = 0x39;    ///< ring type and group ring
inline constexpr int kPhrase = 0x43;  ///< the voice announcement

/// The controls whose values come from register `reg`; empty for another register.
std::vector<const TControl*> ControlsOf(const TMainControls& c, int reg);

/// The optional register whose answers fill `control`; 0 when none does (and for
/// nullptr).
int RegisterOf(const TMainControls& c, const TControl* control);

/// The control whose caption names register `reg` in messages; nullptr for a register
/// that is not optional.
const TControl* CaptionOf(const TMainControls& c, int reg);

}  // namespace optional_registers
