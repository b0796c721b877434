/*
 * Translates between termios settings and LineSettings, and derives a printable form and a byte
 * time from the latter. One speed table serves both directions: a speed missing from it reads as
 * baud 0 in LineSettingsOf and makes SpeedCode return false. Baud 0 then carries through, as "?"
 * in the text and as zero time.
 */
#include "sim/line_settings.h"

namespace kavo::sim {

namespace {

struct Speed {
  unsigned baud;
  speed_t code;
};

constexpr Speed kSpeeds[] = {
    {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},
    {38400, B38400},   {57600, B57600},   {115200, B115200}, {230400, B230400},
};

unsigned BaudOf(speed_t code) {
  for (const Speed& s : kSpeeds) {
    if (s.code == code) return s.baud;
  }
  return 0;
}

}  // namespace

std::string DescribeLine(const LineSettings& line) {
  std::string out = line.baud == 0 ? std::string("?") : std::to_string(line.baud);
  out += ' ';
  out += std::to_string(line.data_bits);
  out += line.parity;
  out += std::to_string(line.stop_bits);
  return out;
}

LineSettings LineSettingsOf(const termios& tio) {
  LineSettings line;
  const speed_t out_code = ::cfgetospeed(&tio);
  const speed_t in_code = ::cfgetispeed(&tio);
  line.baud = (in_code == B0 || in_code == out_code) ? BaudOf(out_code) : 0;
  switch (tio.c_cflag & CSIZE) {
    case CS5: line.data_bits = 5; break;
    case CS6: line.data_bits = 6; break;
    case CS7: line.data_bits = 7; break;
    default: line.data_bits = 8; break;
  }
  if (!(tio.c_cflag & PARENB)) {
    line.parity = 'N';
#ifdef CMSPAR
  } else if (tio.c_cflag & CMSPAR) {
    // With CMSPAR set, PARODD selects mark or space instead of odd or even, so this case must be
    // tested before the plain parity branch.
    line.parity = (tio.c_cflag & PARODD) ? 'M' : 'S';
#endif
  } else {
    line.parity = (tio.c_cflag & PARODD) ? 'O' : 'E';
  }
  line.stop_bits = (tio.c_cflag & CSTOPB) ? 2 : 1;
  return line;
}

bool SpeedCode(unsigned baud, speed_t& code) {
  for (const Speed& s : kSpeeds) {
    if (s.baud == baud) {
      // Written only on a match; after false, code still holds the caller's value.
      code = s.code;
      return true;
    }
  }
  return false;
}

long long ByteTimeNanoseconds(const LineSettings& line) {
  if (line.baud == 0) return 0;
  const unsigned bits = 1 + line.data_bits + (line.parity == 'N' ? 0 : 1) + line.stop_bits;
  // Adding half the divisor rounds to the nearest nanosecond. 19200 8N1 has 10 bits: (10000000000
  // + 9600) / 19200 = 520833. The product needs 64 bits.
  return (static_cast<long long>(bits) * 1000000000LL + line.baud / 2) / line.baud;
}

}  // namespace kavo::sim
