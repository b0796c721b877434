/*
 * Packs the checked option boxes into the 16-bit options word and sets the boxes from such a word,
 * both by walking kOptionBits.
 */
#include "editors/option_word.h"

std::uint16_t OptionsWordOf(const TMainControls& controls) {
  unsigned word = 1u << kAlwaysSetOptionBit;
  for (const TOptionBit& option : kOptionBits) {
    if ((controls.*option.box)->Checked()) word |= 1u << option.bit;
  }
  return static_cast<std::uint16_t>(word);
}

void SetOptionBoxes(TMainControls& controls, unsigned long word) {
  for (const TOptionBit& option : kOptionBits) {
    (controls.*option.box)->SetChecked(((word >> option.bit) & 1u) != 0);
  }
}
