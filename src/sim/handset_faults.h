#pragma once
// Ways the simulated handset misbehaves on purpose. All of them are off by
// default; counters count down as they are used up.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace kavo::sim {

struct HandsetFaults {
  /// Answer "= ?" (without acting) to this many of the next commands.
  int unknown_answers = 0;
  /// Never hear anything: the handset does not wake up.
  bool never_wake = false;
  /// Answer this many more commands, then stay silent (-1: never; 0: silent
  /// now). Counts down as commands arrive.
  int silent_after = -1;
  /// The next wake-up is answered by the start-up report instead of "r 0"
  /// (the handset was just put into the cradle and is still booting).
  bool startup_report = false;
  /// Leave the programming mode with "r6" right after answering this many
  /// more commands (-1: never; 0 and 1 both mean after the next one).
  int leave_after = -1;
  /// Split every answer into pieces of this many bytes (0: whole).
  std::size_t fragment_size = 0;
  /// Pause between two pieces of a split answer.
  std::chrono::milliseconds fragment_pause{0};
  /// Wait this long before the first byte of every answer.
  std::chrono::milliseconds answer_delay{0};
  /// Put binary garbage (no CR or LF) right before this many next answers.
  int garbage_answers = 0;
  std::size_t garbage_length = 16;
  /// Put an over-long line without line end right before this many next answers.
  int overlong_answers = 0;
  std::size_t overlong_length = 300;
  /// State of the garbage generator (advances as garbage is made); set it to
  /// repeat a sequence.
  std::uint32_t seed = 1;
};

}  // namespace kavo::sim
