#include "sim/handset_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace kavo::sim {

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// On a real serial port the exclusive flag a client sets ends with its last
// descriptor. Here our own slave descriptor keeps the terminal, and with it
// the flag, alive, so a client that is not root could not open the port again
// after closing it. The flag is lifted this often; a second copy of the
// programmer is still kept out by its own lock on the port.
constexpr std::chrono::milliseconds kExclusiveCheck{50};

// Printable form of bytes for the trace: CR and LF as \r and \n, other
// control and non-ASCII bytes as \xNN.
std::string Escape(std::string_view bytes) {
  std::string out;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\\') out += "\\\\";
    else if (c >= 0x20 && c < 0x7F) out.push_back(static_cast<char>(c));
    else {
      static const char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Longest received line the trace shows whole.
constexpr std::size_t kMaxTraceLine = 300;

}  // namespace

HandsetServer::HandsetServer(HandsetModel model, Options options)
    : model_(std::move(model)),
      options_(std::move(options)),
      byte_time_(options_.byte_time),
      last_client_(model_.Profile().line) {}

HandsetServer::~HandsetServer() { Stop(); }

bool HandsetServer::Start(std::string& error) {
  if (thread_.joinable()) {
    error = "already started";
    return false;
  }
  master_fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_fd_ < 0) {
    error = Errno("posix_openpt");
    return false;
  }
  char name[128] = {};
  if (::grantpt(master_fd_) != 0 || ::unlockpt(master_fd_) != 0 ||
      ::ptsname_r(master_fd_, name, sizeof name) != 0) {
    error = Errno("pseudo-terminal set-up");
    CloseFd(master_fd_);
    return false;
  }
  port_path_ = name;
  // Keeping the slave open ourselves means the master never sees a hang-up
  // between two clients, and the line settings below stay in force until a
  // client sets its own. It also keeps the pseudo-terminal alive between
  // clients, so an exclusive open (TIOCEXCL) would outlive the client that
  // made it; the loop below lifts it again (see kExclusiveCheck).
  slave_fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_fd_ < 0) {
    error = Errno("open slave");
    CloseFd(master_fd_);
    return false;
  }
  termios tio{};
  if (::tcgetattr(slave_fd_, &tio) == 0) {
    // Raw, so nothing is echoed back to the handset before a client opens.
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B19200);
    ::cfsetospeed(&tio, B19200);
    ::tcsetattr(slave_fd_, TCSANOW, &tio);
  }
  const int flags = ::fcntl(master_fd_, F_GETFL);
  if (flags < 0 || ::fcntl(master_fd_, F_SETFL, flags | O_NONBLOCK) != 0 ||
      ::pipe2(wake_pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = Errno("non-blocking set-up");
    CloseFd(slave_fd_);
    CloseFd(master_fd_);
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    saved_version_ = model_.StateVersion();
  }
  stop_ = false;
  thread_ = std::thread(&HandsetServer::Run, this);
  return true;
}

void HandsetServer::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    Wake();
    thread_.join();
  }
  SaveStateIfChanged();
  CloseFd(wake_pipe_[0]);
  CloseFd(wake_pipe_[1]);
  CloseFd(slave_fd_);
  CloseFd(master_fd_);
}

void HandsetServer::Wake() {
  if (wake_pipe_[1] < 0) return;
  const char c = 1;
  // A full pipe already means the thread will wake up.
  [[maybe_unused]] const ssize_t n = ::write(wake_pipe_[1], &c, 1);
}

void HandsetServer::Report(const std::string& message) {
  if (options_.on_error) options_.on_error(message);
}

void HandsetServer::Enqueue(std::vector<Emission> emissions) {
  for (Emission& e : emissions) {
    if (e.bytes.empty()) continue;
    if (pending_bytes_ + e.bytes.size() > options_.max_pending_output) {
      dropped_output_ += e.bytes.size();
      continue;
    }
    if (options_.on_trace) trace_.push_back("-> " + Escape(e.bytes));
    pending_bytes_ += e.bytes.size();
    Pending p;
    p.bytes = std::move(e.bytes);
    p.pause_before = e.pause_before;
    pending_.push_back(std::move(p));
  }
}

void HandsetServer::TraceReceived(std::string_view bytes, std::vector<std::string>& out) {
  for (char c : bytes) {
    if (c == '\r' || c == '\n') {
      if (!trace_line_.empty()) out.push_back("<- " + Escape(trace_line_));
      trace_line_.clear();
    } else if (trace_line_.size() < kMaxTraceLine) {
      trace_line_.push_back(c);
    }
  }
}

LineSettings HandsetServer::ClientLine() const {
  termios tio{};
  // The model's profile never changes, so it may be read without the lock.
  if (master_fd_ < 0 || ::tcgetattr(master_fd_, &tio) != 0) return model_.Profile().line;
  return LineSettingsOf(tio);
}

LineSettings HandsetServer::LastClientLine() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_client_;
}

void HandsetServer::EnqueueUnsolicited(std::vector<Emission> emissions) {
  Enqueue(model_.OverLine(ClientLine(), std::move(emissions)));
}

void HandsetServer::TakeOutOfCradle() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EnqueueUnsolicited(model_.TakeOutOfCradle());
  }
  Wake();
}

void HandsetServer::SendStartupReport() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EnqueueUnsolicited(model_.StartupReport());
  }
  Wake();
}

void HandsetServer::SendR3() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    EnqueueUnsolicited(model_.ReportR3());
  }
  Wake();
}

void HandsetServer::SetByteTime(std::chrono::nanoseconds byte_time) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    byte_time_ = std::max(byte_time, std::chrono::nanoseconds(0));
  }
  Wake();
}

void HandsetServer::FlushTrace() {
  if (!options_.on_trace) return;
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.swap(trace_);
  }
  for (const std::string& line : lines) options_.on_trace(line);
}

void HandsetServer::SaveStateIfChanged() {
  if (options_.state_file.empty()) return;
  std::string text;
  std::uint64_t version = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    version = model_.StateVersion();
    if (version == saved_version_) return;
    text = FormatStateFile(model_.State());
  }
  std::string error;
  if (WriteFileAtomically(options_.state_file, text, error)) {
    std::lock_guard<std::mutex> lock(mutex_);
    saved_version_ = version;
    ++saves_;
    changed_.notify_all();
  } else {
    Report("state file not saved: " + error);
  }
}

void HandsetServer::Run() {
  using Clock = std::chrono::steady_clock;
  // When the last byte was due; pacing from the schedule rather than from the
  // moment of writing keeps wake-up latency from adding up over an answer.
  Clock::time_point last_due{};
  Clock::time_point due{};
  Clock::time_point last_exclusive_check{};
  char in[512];
  char out[256];

  while (!stop_) {
    const Clock::time_point loop_start = Clock::now();
    if (loop_start - last_exclusive_check >= kExclusiveCheck) {
      ::ioctl(slave_fd_, TIOCNXCL);
      last_exclusive_check = loop_start;
    }
    bool write_now = false;
    Clock::duration wait = kExclusiveCheck;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!pending_.empty()) {
        const Clock::time_point now = Clock::now();
        Pending& head = pending_.front();
        if (!head.armed) {
          head.armed = true;
          head.ready_at = now + head.pause_before;
        }
        due = std::max(head.ready_at, last_due + byte_time_);
        if (due <= now) {
          write_now = true;  // poll() returns as soon as the port takes a byte
        } else {
          wait = std::min<Clock::duration>(wait, due - now);
        }
      }
    }

    pollfd fds[2] = {{master_fd_, static_cast<short>(POLLIN | (write_now ? POLLOUT : 0)), 0},
                     {wake_pipe_[0], POLLIN, 0}};
    timespec ts{};
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    const int ready = ::ppoll(fds, 2, &ts, nullptr);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Report(Errno("poll"));
      return;
    }

    if (fds[1].revents & POLLIN) {
      while (::read(wake_pipe_[0], in, sizeof in) > 0) {
      }
      SaveStateIfChanged();  // a change made through WithModel
    }

    if (fds[0].revents & POLLIN) {
      const ssize_t n = ::read(master_fd_, in, sizeof in);
      if (n > 0) {
        const Clock::time_point now = Clock::now();
        // Read as the bytes arrive: a client may change its settings at any
        // time after opening the port.
        const LineSettings client = ClientLine();
        {
          std::lock_guard<std::mutex> lock(mutex_);
          if (client != last_client_) {
            // One of the two differs from the handset's own settings.
            const LineSettings& own = model_.Profile().line;
            if (options_.on_trace) {
              trace_.push_back("-- client line " + DescribeLine(client) +
                               (client == own ? ", as the handset's"
                                              : ", handset " + DescribeLine(own) + ": not understood"));
            }
            last_client_ = client;
          }
          for (ssize_t i = 0; i < n; ++i) {
            if (record_.size() < options_.max_record) {
              record_.push_back({now, static_cast<std::uint8_t>(in[i])});
            } else {
              ++dropped_record_;
            }
          }
          // Line by line, so the trace shows each answer after its command.
          std::string_view bytes(in, static_cast<std::size_t>(n));
          while (!bytes.empty()) {
            const std::size_t end = bytes.find_first_of("\r\n");
            const std::size_t len = end == std::string_view::npos ? bytes.size() : end + 1;
            const std::string_view piece = bytes.substr(0, len);
            if (options_.on_trace) TraceReceived(piece, trace_);
            Enqueue(model_.ReceiveBytes(piece, client));
            bytes.remove_prefix(len);
          }
          changed_.notify_all();
        }
        SaveStateIfChanged();
      }
    } else if (fds[0].revents & (POLLHUP | POLLERR)) {
      // Not expected while our own slave descriptor is open; avoid spinning.
      ::usleep(10000);
    }

    FlushTrace();

    if (write_now && (fds[0].revents & POLLOUT)) {
      std::size_t count = 0;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!pending_.empty()) {
          const Pending& head = pending_.front();
          const std::size_t left = head.bytes.size() - head.pos;
          // At line pace one byte at a time; unpaced, a whole piece at once.
          count = byte_time_.count() > 0 ? 1 : std::min(left, sizeof out);
          std::memcpy(out, head.bytes.data() + head.pos, count);
        }
      }
      if (count > 0) {
        const ssize_t n = ::write(master_fd_, out, count);
        if (n > 0) {
          const Clock::time_point now = Clock::now();
          std::lock_guard<std::mutex> lock(mutex_);
          // Far behind (the client was not reading): restart the schedule.
          last_due = now - due > 8 * byte_time_ ? now : due;
          Pending& head = pending_.front();
          head.pos += static_cast<std::size_t>(n);
          pending_bytes_ -= static_cast<std::size_t>(n);
          if (head.pos >= head.bytes.size()) pending_.pop_front();
          changed_.notify_all();
        }
      }
    }
  }
}

std::vector<ReceivedByte> HandsetServer::Received() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return record_;
}

std::string HandsetServer::ReceivedText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string text;
  text.reserve(record_.size());
  for (const ReceivedByte& b : record_) text.push_back(static_cast<char>(b.value));
  return text;
}

void HandsetServer::ClearReceived() {
  std::lock_guard<std::mutex> lock(mutex_);
  record_.clear();
  dropped_record_ = 0;
}

bool HandsetServer::WaitForReceived(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return record_.size() + dropped_record_ >= count; });
}

bool HandsetServer::WaitUntilSent(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return pending_.empty(); });
}

std::size_t HandsetServer::DroppedRecordBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_record_;
}

std::size_t HandsetServer::DroppedOutputBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_output_;
}

std::size_t HandsetServer::PendingOutputBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_bytes_;
}

std::size_t HandsetServer::StateSaves() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return saves_;
}

}  // namespace kavo::sim
