#pragma once
// Ways the simulated handset misbehaves on purpose. All of them are off by
// default; counters count down as they are used up.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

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
  /// Send each of the next this many answers twice, the copy right behind it (a
  /// relay that repeats a line).
  int duplicated_answers = 0;
  /// Put a line the handset never answered right after each of the next this many
  /// answers; it has the form of a register answer ("r 0 0048 0072"), so only when it
  /// came tells it apart.
  int stray_lines = 0;
  /// Hold back each of the next this many answers until the next command line
  /// arrives, and send it then, before that command's own answer (late by one
  /// command).
  int late_answers = 0;
  /// Answer the command whose words are these (as "c 6d 1", one space between the
  /// words, letter case as sent) with these bytes and the line end, instead of its
  /// own answer: a handset whose text holds control characters or bytes that are no
  /// UTF-8. Empty: none.
  std::string answer_command;
  std::string answer_bytes;
  /// State of the garbage generator (advances as garbage is made); set it to
  /// repeat a sequence.
  std::uint32_t seed = 1;

  // Identification and the programming mode.

  /// Once the handset is awake (in the programming mode), answer "= ?"
  /// (without acting) to this many commands (-1: every command). Unlike
  /// unknown_answers, the wake-up that brings the handset into the
  /// programming mode is answered as usual.
  int unknown_after_wake = 0;
  /// Answer this many of the next wake-ups ("C 3" or "c 3") with "r2" and
  /// do not carry them out (the programming mode stays as it was).
  int r2_wakeups = 0;
  /// Answer the next wake-up with "= ?; " instead of "r 0"; the handset is
  /// awake all the same. (After r2_wakeups and the start-up report.)
  bool unknown_form_wake = false;
  /// Carry out this many of the next handset resets ("c 126 1 0 0") without
  /// answering (-1: every one). The handset stays in the programming mode
  /// and answers the next command as usual.
  int unanswered_resets = 0;
  /// Send "r3" right after answering this many more commands in the
  /// programming mode (-1: never; 0 and 1 both mean after the next one).
  /// It comes before an "r6" of leave_after due at the same command.
  int r3_after = -1;

  // The line.

  /// While the client's line settings differ from the handset's, answer
  /// every received piece with as many bytes of line garbage (bytes with the
  /// top bit set, never a line end), and turn unsolicited lines into garbage
  /// of their length. Without it such a line carries nothing back.
  bool mismatch_garbage = false;

  // Settings.

  /// Answer every write of this parameter register ("c 66 RR W1 W2") as if it
  /// had been stored, with the words sent, but keep the old value (-1: none).
  /// A read afterwards shows the old value.
  int ignored_register = -1;
};

}  // namespace kavo::sim
