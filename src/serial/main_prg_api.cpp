/*
 * Holds the state that a loader and the main program exchange: messages, a number pair and one
 * parameter, all read and written between Lock and Unlock. Both message calls end in AddTo, which
 * does the formatting and raises the flags. The getters hand out copies, so no reference to
 * guarded data outlives the lock. The variable calls bypass the lock and go straight to the
 * processor.
 */
#include "serial/main_prg_api.h"

#include <cstdio>
#include <thread>

CDefaultApi::CDefaultApi() = default;

CDefaultApi::~CDefaultApi() = default;

void CDefaultApi::Lock() {
  // Every holder releases within microseconds, so a short spin usually wins; after
  // that the waiter gives the processor away instead of burning it, which matters
  // on a machine where the holder may be waiting for the same core.
  for (unsigned spins = 0;; ++spins) {
    // A failed exchange stores the value it saw in expected, so it is reset each round; left at 1
    // it would match a held lock and admit a second thread.
    std::uint32_t expected = 0;
    if (lockWord.compare_exchange_weak(expected, 1, std::memory_order_acquire,
                                       std::memory_order_relaxed)) {
      return;
    }
    if (spins >= 64) {
      std::this_thread::yield();
    }
  }
}

// Only the holder may call this: it counts 1 down to 0, and a call on a free lock would wrap the
// word so that Lock never finds 0 again. The release order publishes the holder's writes to the
// next acquirer.
void CDefaultApi::Unlock() { lockWord.fetch_sub(1, std::memory_order_release); }

void CDefaultApi::AddTo(std::vector<std::string>& list, bool& signal, bool& hasText,
                        const char* format, va_list args) {
  // Formatting into a stack buffer before Lock keeps the time under the lock short.
  char buffer[kMessageSize];
  if (format != nullptr) {
    // Bounded to the buffer: an over-long message is cut, never overrun.
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // After a formatting error the buffer content is not usable, so an empty message is appended
    // instead.
    if (n < 0) {
      buffer[0] = '\0';
    }
  }
  Lock();
  if (format != nullptr) {
    list.emplace_back(buffer);
    hasText = true;
  } else {
    hasText = false;
  }
  signal = true;
  Unlock();
}

void CDefaultApi::AddMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddTo(messages, messageSignal, messageHasText, format, args);
  va_end(args);
}

void CDefaultApi::AddMessage2(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AddTo(messages2, message2Signal, message2HasText, format, args);
  va_end(args);
}

void CDefaultApi::SetValuePair(std::int32_t a, std::int32_t b) {
  Lock();
  valuePair[0] = a;
  valuePair[1] = b;
  pairChanged = true;
  Unlock();
}

// Reads the pair and clears the mark under one lock, so a concurrent SetValuePair falls wholly
// before or after. Only the latest pair is kept: after (1,2) and (3,4) the first call gives 3,4
// and true, the next 3,4 and false.
bool CDefaultApi::TakeValuePair(std::int32_t& a, std::int32_t& b) {
  Lock();
  const bool changed = pairChanged;
  pairChanged = false;
  a = valuePair[0];
  b = valuePair[1];
  Unlock();
  return changed;
}

void CDefaultApi::SetParameter(std::int32_t value) {
  Lock();
  parameter = value;
  Unlock();
}

std::int32_t CDefaultApi::GetParameter() {
  Lock();
  const std::int32_t value = parameter;
  Unlock();
  return value;
}

bool CDefaultApi::SetVariable(const char* name, const std::string& value) {
  return processor.SetVariable(name, value);
}

bool CDefaultApi::SetVariable(const char* name, const char* value) {
  return processor.SetVariable(name, value);
}

bool CDefaultApi::GetVariable(std::string& out, const char* name) {
  return processor.GetVariable(out, name);
}

int CDefaultApi::ExpandAll(std::string& text) { return processor.ExpandAll(text); }

int CDefaultApi::ExpandAt(std::string& text, long position) {
  return processor.ExpandAt(text, position);
}

std::vector<std::string> CDefaultApi::Messages() {
  Lock();
  std::vector<std::string> copy = messages;
  Unlock();
  return copy;
}

std::vector<std::string> CDefaultApi::Messages2() {
  Lock();
  std::vector<std::string> copy = messages2;
  Unlock();
  return copy;
}

bool CDefaultApi::MessageSignal() {
  Lock();
  const bool value = messageSignal;
  Unlock();
  return value;
}

bool CDefaultApi::MessageHasText() {
  Lock();
  const bool value = messageHasText;
  Unlock();
  return value;
}

bool CDefaultApi::Message2Signal() {
  Lock();
  const bool value = message2Signal;
  Unlock();
  return value;
}

bool CDefaultApi::Message2HasText() {
  Lock();
  const bool value = message2HasText;
  Unlock();
  return value;
}
