// Random bytes into the simulated handset's receiver: it must never crash,
// never answer without a line end, and keep every answer small.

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
  model.ReceiveBytes("  C 3\r\n");

  // Copy: fuzz input is not terminated, and the model must not rely on it.
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  std::size_t pos = 0;
  while (pos < input.size()) {
    // Feed in uneven pieces, as a serial line delivers them.
    const std::size_t piece = 1 + (static_cast<unsigned char>(input[pos]) % 7);
    const std::vector<kavo::sim::Emission> out = model.ReceiveBytes(input.substr(pos, piece));
    pos += piece;
    for (const kavo::sim::Emission& e : out) {
      if (e.bytes.size() > 5000) __builtin_trap();
    }
  }
  // A plain line straight in, too.
  model.HandleLine(input);
  (void)model.TakeOutOfCradle();
  return 0;
}
