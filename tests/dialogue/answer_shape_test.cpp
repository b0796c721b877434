// The form of each answer the dialogue decodes: a line of another form is not the
// awaited command's answer.
#include <gtest/gtest.h>

#include <string>

#include "dialogue/answer_shape.h"

namespace {

using command_set::FitsAnswer;
using H = TAnswerHandler;

struct ShapeCase {
  H handler;
  const char* line;
  bool fits;
};

TEST(AnswerShape, EachHandlerTakesOnlyTheFormOfItsAnswer) {
  const ShapeCase cases[] = {
      // Registers: "r 0", two words of four hex digits.
      {H::Sensors, "r 0 583C 0003", true},
      {H::Sensors, "r 0 583c 0003;", true},
      {H::Sensors, "r 0 583C 0003  ", true},
      {H::OffHook, "r 0 000G 0014", false},
      {H::OffHook, "r 0 000", false},
      {H::OffHook, "r 0 0003", false},
      {H::OffHook, "r 0 0003 00141", false},
      {H::BusyHandling, "r 0", false},
      {H::Pin, "r 0 0C12 DFFF FFFF FFFF FFFF FFFF FFFF FFFF", false},
      {H::AccessCode, "r 0 FFFF 2468", true},
      // Digit strings: eight groups of four nibbles, or fewer ended by ";".
      {H::AlarmNumber, "r 0 C0C1 2DFF FFFF FFFF FFFF FFFF FFFF FFFF", true},
      {H::BusyNumber, "r 0 3915 9076 5955 0158 2390 7983 663F FFFF;", true},
      {H::PcNumber, "r 0 0C12 D;", true},
      {H::PcNumber, "r 0 0048 0072", false},
      {H::AlarmNumber, "r 0 C0C1 2DFF FFFF FFFF FFFF FFFF FFFF", false},
      {H::AlarmNumber, "r 0 C0C1  2DF;", true},
      {H::BusyNumber, "r 0 3915 9076 5955 0158 2390 7983 663F FFFG", false},
      // The identity, the feature pack, the temperature.
      {H::SerialNumber, "r 0 00C5A004D2", true},
      {H::SerialNumber, "r 0", false},
      {H::SerialNumber, "r 0 0048 0072", false},
      {H::FeaturePack, "r 0 72FF", true},
      {H::FeaturePack, "r 0 72FF 0000", false},
      {H::Temperature, "r 0 08:F2", true},
      {H::Temperature, "r 0 5A0", true},
      {H::Temperature, "r 0 0048 0072", false},
      {H::Sari, "r 0 ;", true},
      {H::Sari, "r 0 1A2B3C;", true},
      {H::Sari, "r 0 NONE", false},
      // Texts: the PARK may be "NONE", the firmware any printable text.
      {H::Park, "r 0 NONE", true},
      {H::Firmware, "r 0 V6 04.21 2013-05-02", true},
      {H::Firmware, "r 0 V6\x01", false},
      // Not OK fits every handler, which takes it as such; the manual command takes all.
      {H::Shocks, "r 1", true},
      {H::Temperature, "= x", true},
      {H::ManualCommand, "r 0 anything at all", true},
  };
  for (const ShapeCase& c : cases) {
    EXPECT_EQ(FitsAnswer(c.handler, c.line), c.fits)
        << "handler " << HandlerNumber(c.handler) << ": \"" << c.line << "\"";
  }
}

}  // namespace
