#pragma once
// Serves a simulated handset on the master side of a pseudo-terminal. The
// client (the programmer) opens the slave side like a cradle's serial port.
// Answers go out one byte at a time at the pace of the serial line; input is
// read all the time, also while an answer is going out, and every received
// byte is recorded with its time for tests. The client's line settings are
// read whenever bytes arrive: a client set otherwise than the handset is not
// understood (HandsetModel::ReceiveBytes with the settings).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/handset_model.h"

namespace kavo::sim {

/// One byte the handset received, with the time it was read.
struct ReceivedByte {
  std::chrono::steady_clock::time_point time;
  std::uint8_t value = 0;
};

class HandsetServer {
 public:
  /// Time of one byte on a 19200 baud line with 8N1 framing (10 bits).
  static constexpr std::chrono::nanoseconds kByteTime19200{520833};

  struct Options {
    /// Pause between two sent bytes; 0 sends as fast as the pty takes them.
    std::chrono::nanoseconds byte_time = kByteTime19200;
    /// State file saved after every change of the handset's state ("" = none).
    std::string state_file;
    /// Bytes the receive record keeps; later bytes are counted, not kept.
    std::size_t max_record = 1u << 20;
    /// Bytes waiting to be sent; answers beyond are dropped and counted
    /// (a client that never reads must not make the handset grow).
    std::size_t max_pending_output = 64u * 1024u;
    /// Told about failures of the server thread (state file not saved...).
    std::function<void(const std::string&)> on_error;
    /// Told each received line ("<- c 34") and each piece of output
    /// ("-> r 0 ...\r\n"), non-printable bytes escaped; for watching a session.
    std::function<void(const std::string&)> on_trace;
  };

  HandsetServer(HandsetModel model, Options options);
  ~HandsetServer();
  HandsetServer(const HandsetServer&) = delete;
  HandsetServer& operator=(const HandsetServer&) = delete;

  /// Creates the pseudo-terminal and starts serving. False with a reason.
  bool Start(std::string& error);
  /// Stops serving and closes the pseudo-terminal; safe to call twice.
  void Stop();

  /// Path of the slave side ("/dev/pts/N"), valid after Start.
  const std::string& PortPath() const { return port_path_; }

  /// Runs `f` on the model under the server's lock (to set faults or state
  /// from another thread); a changed state is saved soon after. Whatever the
  /// model says in reply is not sent; use the calls below for unsolicited lines.
  template <class F>
  auto WithModel(F&& f) {
    struct WakeOnExit {
      HandsetServer* server;
      ~WakeOnExit() { server->Wake(); }
    } wake{this};  // destroyed after the lock below is released
    std::lock_guard<std::mutex> lock(mutex_);
    return f(model_);
  }

  /// The handset is taken out of the cradle ("r6" if it was programming).
  void TakeOutOfCradle();
  /// The handset sends its start-up report.
  void SendStartupReport();
  /// The handset sends "r3".
  void SendR3();
  /// The client's line settings as last seen when bytes arrived (the
  /// handset's own before any did).
  LineSettings LastClientLine() const;
  /// The client's line settings right now (read on the master side, which
  /// on Linux shows the slave's settings); the handset's own when they
  /// cannot be read.
  LineSettings ClientLine() const;
  /// Changes the pace of the sent bytes.
  void SetByteTime(std::chrono::nanoseconds byte_time);

  /// Copy of the receive record.
  std::vector<ReceivedByte> Received() const;
  /// The received bytes as text.
  std::string ReceivedText() const;
  void ClearReceived();
  /// Waits until the record holds at least `count` bytes; false on time-out.
  bool WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const;
  /// Waits until nothing is left to send; false on time-out.
  bool WaitUntilSent(std::chrono::milliseconds timeout) const;

  std::size_t DroppedRecordBytes() const;
  std::size_t DroppedOutputBytes() const;
  /// Bytes waiting to be sent right now.
  std::size_t PendingOutputBytes() const;
  /// Number of completed state-file saves.
  std::size_t StateSaves() const;

 private:
  struct Pending {
    std::string bytes;
    std::size_t pos = 0;
    std::chrono::milliseconds pause_before{0};
    bool armed = false;
    std::chrono::steady_clock::time_point ready_at{};
  };

  void Run();
  void Enqueue(std::vector<Emission> emissions);  // under mutex_
  void Wake();
  void SaveStateIfChanged();
  void FlushTrace();
  void Report(const std::string& message);
  void TraceReceived(std::string_view bytes, std::vector<std::string>& out);  // under mutex_
  void EnqueueUnsolicited(std::vector<Emission> emissions);  // under mutex_

  HandsetModel model_;
  Options options_;
  std::string port_path_;
  int master_fd_ = -1;
  int slave_fd_ = -1;
  int wake_pipe_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<bool> stop_{false};

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::deque<Pending> pending_;
  std::size_t pending_bytes_ = 0;
  std::vector<ReceivedByte> record_;
  std::size_t dropped_record_ = 0;
  std::size_t dropped_output_ = 0;
  std::uint64_t saved_version_ = 0;
  std::size_t saves_ = 0;
  std::string trace_line_;
  std::vector<std::string> trace_;  // waiting to be handed to on_trace
  std::chrono::nanoseconds byte_time_;
  LineSettings last_client_;
};

}  // namespace kavo::sim
