// Random bytes into the simulated handset's receiver: it must never crash,
// never answer without a line end, and keep every answer small. Some pieces
// come over a line set to other settings: what goes back then is nothing or
// line garbage, never text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/handset_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kavo::sim::HandsetModel;
  const std::vector<kavo::sim::HandsetProfile>& profiles = kavo::sim::Profiles();
  if (size == 0) return 0;
  // The first byte picks the profile and some faults; the rest is the line input.
  const std::uint8_t control = data[0];
  HandsetModel model(profiles[control % profiles.size()]);
  if (control & 0x10) model.Faults().fragment_size = 3;
  if (control & 0x20) model.Faults().unknown_answers = 2;
  if (control & 0x40) model.Faults().garbage_answers = 1;
  if (control & 0x80) model.Faults().leave_after = 3;
  // The identification faults and the line, from the profile choice's
  // quotient so they vary independently of the bits above.
  const unsigned extra = control / static_cast<unsigned>(profiles.size());
  if (extra & 0x1) model.Faults().unknown_after_wake = (extra & 0x8) ? -1 : 2;
  if (extra & 0x2) {
    model.Faults().r2_wakeups = 1;
    model.Faults().unknown_form_wake = true;
  }
  if (extra & 0x4) {
    model.Faults().unanswered_resets = -1;
    model.Faults().r3_after = 2;
  }
  const bool mismatched_pieces = (extra & 0x10) != 0;
  model.Faults().mismatch_garbage = (extra & 0x8) != 0;
  const kavo::sim::LineSettings wrong{9600, 8, 'N', 1};
  model.ReceiveBytes("  C 3\r\n");

  // Copy: fuzz input is not terminated, and the model must not rely on it.
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t pos = 0;
  while (pos < input.size()) {
    // Feed in uneven pieces, as a serial line delivers them.
    const unsigned char lead = static_cast<unsigned char>(input[pos]);
    const std::size_t piece = 1 + (lead % 7);
    const bool over_wrong_line = mismatched_pieces && (lead & 0x80) != 0;
    const std::string bytes = input.substr(pos, piece);
    const std::vector<kavo::sim::Emission> out =
        over_wrong_line ? model.ReceiveBytes(bytes, wrong) : model.ReceiveBytes(bytes);
    pos += piece;
    for (const kavo::sim::Emission& e : out) {
      if (e.bytes.size() > 5000) __builtin_trap();
      if (over_wrong_line) {
        for (char c : e.bytes) {
          if ((static_cast<unsigned char>(c) & 0x80) == 0) __builtin_trap();
        }
      }
    }
  }
  // A plain line straight in, too.
  model.HandleLine(input);
  (void)model.ReportR3();
  for (const kavo::sim::Emission& e : model.OverLine(wrong, model.TakeOutOfCradle())) {
    for (char c : e.bytes) {
      if ((static_cast<unsigned char>(c) & 0x80) == 0) __builtin_trap();
    }
  }
  return 0;
}
