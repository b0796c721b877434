#pragma once
// What a loader may ask of the main program: IMainPrgApi, and CDefaultApi, the
// implementation every main program can start from (spin lock, two message lists,
// a value pair, one parameter, and a variable processor).

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "varproc/var_processor.h"

/// The main program as a loader sees it. The order of the operations is the
/// contract with loader plug-ins; do not reorder.
class IMainPrgApi {
public:
  /// Whether the main program is ready for the loader.
  virtual bool IsReady() = 0;
  /// Appends a printf-formatted text to the first message list; null `format`
  /// only raises the signal.
  virtual void AddMessage(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  /// The same for the second message list.
  virtual void AddMessage2(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
  /// Stores a pair of numbers and marks it changed.
  virtual void SetValuePair(std::int32_t a, std::int32_t b) = 0;
  /// Gives the pair (also when unchanged); the result says whether it changed since the last call.
  virtual bool TakeValuePair(std::int32_t& a, std::int32_t& b) = 0;
  virtual void SetParameter(std::int32_t value) = 0;
  virtual std::int32_t GetParameter() = 0;
  /// Variable processor entry points; they take no lock (see CDefaultApi).
  virtual bool SetVariable(const char* name, const std::string& value) = 0;
  virtual bool SetVariable(const char* name, const char* value) = 0;
  virtual bool GetVariable(std::string& out, const char* name) = 0;
  virtual int ExpandAll(std::string& text) = 0;
  virtual int ExpandAt(std::string& text, long position) = 0;
  virtual ~IMainPrgApi() = default;
};

/// Guards its data with a spin lock that both threads honour. The lock has no
/// owner and is not re-entrant; it is held only for a field access or a copy.
class CDefaultApi : public IMainPrgApi {
public:
  /// Longest message text kept, terminator included; longer texts are cut.
  static constexpr std::size_t kMessageSize = 316;

  CDefaultApi();
  ~CDefaultApi() override;
  CDefaultApi(const CDefaultApi&) = delete;
  CDefaultApi& operator=(const CDefaultApi&) = delete;

  void AddMessage(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void AddMessage2(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  void SetValuePair(std::int32_t a, std::int32_t b) override;
  bool TakeValuePair(std::int32_t& a, std::int32_t& b) override;
  void SetParameter(std::int32_t value) override;
  std::int32_t GetParameter() override;

  /// Forwarded to the processor unchanged and without the lock: a loader that
  /// uses them from two threads must serialise the calls itself.
  bool SetVariable(const char* name, const std::string& value) override;
  bool SetVariable(const char* name, const char* value) override;
  bool GetVariable(std::string& out, const char* name) override;
  int ExpandAll(std::string& text) override;
  int ExpandAt(std::string& text, long position) override;

  /// Copies of the message lists and their flags, for a main program that shows them.
  std::vector<std::string> Messages();
  std::vector<std::string> Messages2();
  bool MessageSignal();
  bool MessageHasText();
  bool Message2Signal();
  bool Message2HasText();

protected:
  /// Takes the spin lock; yields the processor while another thread holds it.
  void Lock();
  void Unlock();

private:
  void AddTo(std::vector<std::string>& list, bool& signal, bool& hasText, const char* format,
             va_list args) __attribute__((format(printf, 5, 0)));

  std::atomic<std::uint32_t> lockWord{0};
  std::vector<std::string> messages;
  bool messageSignal = false;
  bool messageHasText = false;
  std::vector<std::string> messages2;
  bool message2Signal = false;
  bool message2HasText = false;
  std::int32_t valuePair[2] = {0, 0};
  bool pairChanged = false;
  std::int32_t parameter = 10000;
  var_processor_t processor;
};
