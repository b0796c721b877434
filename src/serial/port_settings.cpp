/*
 * Translates a baud rate, a frame text and a time-out mode into the structures the serial port
 * takes. Each frame character is judged on its own: a bad one clears frameValid but the rest are
 * still read, so the result is always filled in and the caller has to look at the flag.
 */
#include "serial/port_settings.h"

#include <cmath>

TWorkerPortSettings BuildPortSettings(std::uint32_t baudRate, const char* frame,
                                      std::int32_t timeoutMode, std::int32_t timeoutValue) {
  TWorkerPortSettings s;
  s.line.baudRate = baudRate;
  s.frameValid = true;
  // Copy at most three characters: a short frame text is never read past its end.
  char f[3] = {0, 0, 0};
  // The null test must come before the index. Positions not filled stay 0 and fall into the
  // invalid branches below.
  for (int i = 0; i < 3 && frame != nullptr && frame[i] != '\0'; ++i) {
    f[i] = frame[i];
  }

  // The count grows with each part: "8N1" gives 1 + 8 + 0 + 1 = 10, "7E2" gives 1 + 7 + 1 + 2 =
  // 11.
  s.frameBits = 1;  // start bit
  if (f[0] >= '5' && f[0] <= '9') {
    s.line.dataBits = f[0] - '0';
    s.frameBits += s.line.dataBits;
  } else {
    s.line.dataBits = 0;
    s.frameValid = false;
  }

  switch (f[1]) {
    case 'N':
      s.line.parity = 'N';
      s.line.parityCheck = false;
      break;
    case 'O':
    case 'E':
    case 'M':
    case 'S':
      s.line.parity = f[1];
      s.line.parityCheck = true;
      s.frameBits += 1;
      break;
    default:
      s.line.parity = 'N';
      s.line.parityCheck = true;
      s.frameValid = false;
      break;
  }

  switch (f[2]) {
    case '1':
      s.line.stopBits = 1;
      s.frameBits += 1;
      break;
    case '5':
      // One and a half stop bits count as two, which keeps frameBits a whole number.
      s.line.stopBits = 15;
      s.frameBits += 2;
      break;
    case '2':
      s.line.stopBits = 2;
      s.frameBits += 2;
      break;
    default:
      s.line.stopBits = 1;
      s.frameBits += 1;
      s.frameValid = false;
      break;
  }

  // A negative value becomes 0, which in mode 1 means no gap limit and in the default mode no
  // total limit.
  const std::uint32_t value = timeoutValue > 0 ? static_cast<std::uint32_t>(timeoutValue) : 0u;
  TPortTimeouts& t = s.timeouts;
  switch (timeoutMode) {
    case 0:
      t.readInterval = kPortTimeoutMax;
      t.readMultiplier = 0;
      t.readConstant = 0;
      break;
    case 1:
      t.readInterval = value;
      t.readMultiplier = 0;
      t.readConstant = 0;
      break;
    case 2:
      t.readInterval = kPortTimeoutMax;
      t.readMultiplier = kPortTimeoutMax;
      t.readConstant = value;
      break;
    default: {
      // Three characters' time; below 1 ms for every real rate, so 1 ms.
      const double quotient = baudRate > 0 ? std::ceil(3.0 * s.frameBits / baudRate) : 1.0;
      t.readInterval = quotient < 1.0 ? 1u : quotient > 60000.0 ? 60000u : static_cast<std::uint32_t>(quotient);
      t.readMultiplier = 0;
      t.readConstant = value;
      break;
    }
  }
  t.writeMultiplier = 10;
  t.writeConstant = 0;
  return s;
}
