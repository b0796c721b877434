// The state of the link to the handset, as the dialogue drives it. The numbers are
// the ones the trace shows ("state=%d").
#pragma once

enum class TLinkState {
  Disconnected = 0,
  Ready = 1,
  Identifying = 2,
  Closing = 3,
  AwaitingAnswer = 4,
  Waking = 5,
};
