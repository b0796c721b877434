#pragma once
// The settings of a serial line as both ends must agree on them: speed and
// frame (data bits, parity, stop bits). A handset's UART runs at fixed
// settings; a client whose port is set otherwise is not understood, and does
// not understand what the handset sends.

#include <termios.h>

#include <string>

namespace kavo::sim {

struct LineSettings {
  unsigned baud = 19200;   ///< bits per second; 0 = unknown or split speeds
  unsigned data_bits = 8;  ///< 5 to 8
  char parity = 'N';       ///< N(one), E(ven), O(dd), M(ark), S(pace)
  unsigned stop_bits = 1;  ///< 1 or 2
  bool operator==(const LineSettings&) const = default;
};

/// "19200 8N1"; an unknown speed shows as "?".
std::string DescribeLine(const LineSettings& line);

/// The settings a client has given its end of the line. Input and output
/// speed must be the same (an input speed of 0 means "as the output"); split
/// or unlisted speeds give baud 0, which no handset has. (The GNU C library
/// keeps one speed for both directions, and so does a pseudo-terminal.)
LineSettings LineSettingsOf(const termios& tio);

/// The termios speed code of `baud`, or false when it has none.
bool SpeedCode(unsigned baud, speed_t& code);

/// Time of one byte on a line of `line`: start bit, data, parity, stop bits.
/// Zero when the speed is unknown.
long long ByteTimeNanoseconds(const LineSettings& line);

}  // namespace kavo::sim
