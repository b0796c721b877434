#pragma once
// How the worker turns a loader's answers into port settings and time-outs.

#include <cstdint>

#include "serial/platform/serial_port.h"

/// Settings for one connection's port.
struct TWorkerPortSettings {
  TPortLineSettings line;
  TPortTimeouts timeouts;
  int frameBits = 0;        ///< bits per character on the line, start and parity bits included
  bool frameValid = false;  ///< every character of the frame text was understood
};

/// `frame` is three characters: data bits "5" to "9", parity "N", "O", "E", "M" or
/// "S", stop bits "1", "5" (one and a half) or "2". A character outside its set
/// makes the frame invalid and leaves its default: data bits 0 (which the port then
/// refuses), parity none with checking on, one stop bit. A frame text that is null
/// or shorter than three characters counts its missing characters as invalid.
/// Time-out modes: 0 = return at once with what is buffered; 1 = wait for the first
/// byte, end after a gap of `timeoutValue`; 2 = return at once when bytes are there,
/// else wait up to `timeoutValue` for one; 3 and any other = `timeoutValue` in all,
/// ending early after a gap longer than three characters (at least 1 ms). Writes get
/// 10 ms per byte.
TWorkerPortSettings BuildPortSettings(std::uint32_t baudRate, const char* frame,
                                      std::int32_t timeoutMode, std::int32_t timeoutValue);
