/*
 * Feeds the engine from a queue of prepared answers and keeps what comes back. QueueSend adds
 * entries at the end and GetSendData takes them from the front, one a call; an empty queue gives
 * length 0 and result 0. Received bytes and lines are kept in order of arrival. One mutex guards
 * queue, records and call count, so a test may queue and read while another thread calls in. The
 * port settings are read without it and so belong before the start.
 */
#pragma once
// A loader for engine tests: its port settings and results are set by the test,
// and it records every call the worker makes, so a test can see what happened.

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "serial/loader.h"

class CScriptLoader : public CLoader {
public:
  /// One answer of GetSendData.
  struct TSend {
    std::string bytes;
    std::uint32_t result = 0;
    std::uint32_t pacingMs = 0;  ///< pacing to set in this call
    bool setPacing = false;
  };

  std::uint32_t baud = 19200;
  std::string frame = "8N1";
  std::int32_t mode = 3;
  std::int32_t value = 12;
  /// Receive result for a line equal to `stopLine` (e.g. 2 to stop receiving).
  std::string stopLine;
  std::uint32_t stopLineResult = kReceiveStop;

  void QueueSend(const TSend& send) {
    std::lock_guard<std::mutex> g(mutex);
    sends.push_back(send);
  }

  void Init() override {
    CLoader::Init();
    initDone.store(true);
  }
  std::uint32_t GetSendData(std::uint8_t* buffer, std::uint32_t& length, std::uint32_t& pacing) override {
    std::lock_guard<std::mutex> g(mutex);
    ++sendCalls;
    if (sends.empty()) {
      length = 0;
      return 0;
    }
    const TSend s = sends.front();
    sends.pop_front();
    // On entry length is the room in buffer, on return the bytes written. With 10 bytes queued and
    // room for 4, 4 are copied and the rest goes with the popped entry.
    const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::size_t>(s.bytes.size(), length));
    std::copy(s.bytes.begin(), s.bytes.begin() + n, buffer);
    length = n;
    // Without setPacing the caller's pacing stays as it is, so 0 can be set on purpose.
    if (s.setPacing) {
      pacing = s.pacingMs;
    }
    return s.result;
  }
  std::uint32_t OnByteReceived(std::uint8_t byte, std::uint32_t&) override {
    std::lock_guard<std::mutex> g(mutex);
    bytes.push_back(static_cast<char>(byte));
    return 0;
  }
  std::uint32_t OnLineReceived(const char* line, std::uint32_t&) override {
    std::lock_guard<std::mutex> g(mutex);
    lines.emplace_back(line);
    // An empty stopLine means no stop; without this test a blank received line would match it.
    return (!stopLine.empty() && stopLine == line) ? stopLineResult : 0;
  }
  std::uint32_t OnIdle(std::uint32_t&) override {
    idleCalls.fetch_add(1);
    return 0;
  }
  std::uint32_t GetBaudRate() override { return baud; }
  const char* GetFrameFormat() override { return frame.c_str(); }
  void GetTimeoutMode(std::int32_t& m, std::int32_t& v) override {
    m = mode;
    v = value;
  }
  const char* GetName() override { return "Script"; }
  TDownloadStatus Setup(const CXmlNode&, IMainPrgApi* a) override {
    api = a;
    return DL_OK;
  }

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> g(mutex);
    return lines;
  }
  std::string Bytes() {
    std::lock_guard<std::mutex> g(mutex);
    return bytes;
  }
  int SendCalls() {
    std::lock_guard<std::mutex> g(mutex);
    return sendCalls;
  }
  bool SendsLeft() {
    std::lock_guard<std::mutex> g(mutex);
    return !sends.empty();
  }

  std::atomic<bool> initDone{false};
  std::atomic<int> idleCalls{0};

private:
  std::mutex mutex;
  std::deque<TSend> sends;
  std::vector<std::string> lines;
  std::string bytes;
  int sendCalls = 0;
};
