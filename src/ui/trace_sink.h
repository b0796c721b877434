// Where the window's features write to the trace: the dialogue's trace (the trace
// window and, while logging, the log file) implements it.
#pragma once

#include <string>

class ITraceSink {
public:
  virtual ~ITraceSink() = default;
  /// Adds text to the trace.
  virtual void AppendTrace(const std::string& text) = 0;
};
