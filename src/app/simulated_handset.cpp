/*
 * Runs the simulator as a child process and makes its pseudo-terminal appear in the port list.
 * Start forks the program with its standard output on a pipe, reads the first line as the port's
 * path and registers it under the given device name. Stop undoes this and also serves as clean-up
 * for a failed Start, a new Start and the destructor.
 */
#include "app/simulated_handset.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "serial/port_list.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSimulatorName = "kavo-handset-sim";
constexpr int kPortWaitMs = 5000;

}  // namespace

std::string FindSimulatorProgram(const std::string& programPath) {
  std::error_code error;
  const fs::path folder = fs::path(programPath).parent_path();
  // For a programmer at /opt/x/bin/prog the candidates are /opt/x/bin/kavo-handset-sim and
  // /opt/x/sim/kavo-handset-sim, in this order.
  for (const fs::path& candidate :
       {folder / kSimulatorName, folder.parent_path() / "sim" / kSimulatorName}) {
    if (!folder.empty() && fs::is_regular_file(candidate, error) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate.lexically_normal().string();
    }
  }
  return kSimulatorName;
}

TSimulatedHandset::~TSimulatedHandset() { Stop(); }

bool TSimulatedHandset::Start(const std::string& program, const std::vector<std::string>& options,
                              const std::string& deviceName) {
  Stop();
  error_.clear();
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
    error_ = std::strerror(errno);
    return false;
  }
  // The argument list is built before the fork because the child must not allocate memory. argv
  // points into words, which must not change afterwards.
  std::vector<std::string> words{program};
  words.insert(words.end(), options.begin(), options.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t parent = ::getpid();

  const pid_t pid = ::fork();
  if (pid < 0) {
    error_ = std::strerror(errno);
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (pid == 0) {
    // The child: only calls that are safe after fork in a threaded program. It ends
    // with the programmer, however the programmer ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died before prctl took effect sends no signal, so a changed parent process
    // ends the child here.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  pid_ = pid;
  output_ = pipeFds[0];

  // The first line of its output is the port.
  std::string line;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPortWaitMs);
  while (line.find('\n') == std::string::npos) {
    // The limit covers the whole line: after a fragment at 1200 ms the next poll waits at most
    // 3800 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{output_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[256];
    const ssize_t n = ::read(output_, buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  const std::size_t end = line.find('\n');
  const std::string port = end == std::string::npos ? std::string() : line.substr(0, end);
  if (port.rfind("/dev/", 0) != 0 || !AddExtraSerialPort(port, deviceName)) {
    error_ = program + " could not be started or printed no port";
    Stop();
    return false;
  }
  port_ = port;
  return true;
}

void TSimulatedHandset::Stop() {
  if (!port_.empty()) RemoveExtraSerialPort(port_);
  port_.clear();
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    // Waiting is repeated after a signal, so that the child is reaped before its pid is forgotten.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
  if (output_ >= 0) {
    ::close(output_);
    output_ = -1;
  }
}
