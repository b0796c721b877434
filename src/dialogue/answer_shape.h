// The form of each answer the dialogue decodes, from the command set's answer formats:
// a register answer is "r 0", word 1 and word 2 as four hex digits each; a digit string
// is eight groups of four nibbles and may end in ";"; the identity, the firmware, the
// battery and the others have their own. A line of another form is not the awaited
// command's answer, whatever it holds: it is passed over like noise, and the command is
// asked again.
#pragma once

#include <string_view>

#include "dialogue/run_state.h"

namespace command_set {

/// Whether `line` (without its line end) has the form of an answer that `handler`
/// decodes. Only a success answer ("r 0 ...") has a form to fit: "r 1" (not supported)
/// and refusals fit every handler, which takes them as "not OK"; a handler without a
/// form of its own (the manual command, the test loop) takes any line.
bool FitsAnswer(TAnswerHandler handler, std::string_view line);

}  // namespace command_set
