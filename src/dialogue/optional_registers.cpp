/*
 * Maps three register numbers to the window controls they concern: ControlsOf is the one list of
 * those controls, and RegisterOf searches it backwards instead of keeping a second table.
 */
#include "dialogue/optional_registers.h"

#include <algorithm>
#include <array>

namespace optional_registers {

std::vector<const TControl*> ControlsOf(const TMainControls& c, int reg) {
  switch (reg) {
    case kShock:
      return {c.EditShocksSecMorvan, c.EditHorizontalSec,  c.EditPreAlarm,
              c.CheckBoxShocks1,     c.CheckBoxShocks2,    c.CheckBoxHorizontal,
              c.CheckBoxAccelerometer};
    case kRing:
      return {c.ComboBoxRingType, c.CheckBoxGroupRing};
    case kPhrase:
      return {c.EditPhrase, c.EditPhraseVyx};
    default:
      return {};
  }
}

int RegisterOf(const TMainControls& c, const TControl* control) {
  if (control == nullptr) return 0;
  // A register that ControlsOf knows but this array lacks would not be found. The first list
  // holding the control decides, so a control belongs in one list.
  for (int reg : std::array{kShock, kRing, kPhrase}) {
    const std::vector<const TControl*> controls = ControlsOf(c, reg);
    if (std::find(controls.begin(), controls.end(), control) != controls.end()) return reg;
  }
  return 0;
}

const TControl* CaptionOf(const TMainControls& c, int reg) {
  switch (reg) {
    case kShock:
      return c.GroupBoxShocksMorvan;
    case kRing:
      return c.GroupBoxRing;
    case kPhrase:
      return c.LabelPhrase;
    default:
      return nullptr;
  }
}

}  // namespace optional_registers
