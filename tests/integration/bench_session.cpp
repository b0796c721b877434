// What a technician waits for, measured: the headless session with the real engine
// against kavo-handset-sim on a pseudo-terminal, over several connections. Prints per
// connection the ticks and wall time from the start button to Ready (the handset
// identified), from Ready to the end of read all, and of a write all of every setting;
// each against the tick floor of the dialogue and against the line time of its bytes
// at 19200 baud. Then the CPU time of a connected idle session, the peak memory of
// kavo-cli and of the window, and the window's start-up time to its first frame on the
// offscreen platform. A program that prints figures; it is no test and fails on nothing.
//
// The connections run first with the tick pacing, then with answer pacing; for the
// answer-paced read all the figure is its span against the line's floor (the bytes of
// both directions at 19200 baud plus the handset's answer delays, none in the
// simulated handset's default). Then whole kavo-cli read and write runs, with each
// pacing, by their wall time.
//
//   bench_session [CONNECTIONS] [CLI RUNS]     (default 10 and 5)
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/simulated_handset.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr double kTickSeconds = 0.1;
constexpr double kByteSeconds19200 = 10.0 / 19200.0;  // 8N1: ten bits a byte
// The wake-up: the port opens at the first tick, the six characters of "  C 3" CR LF go
// out at ticks 6 to 11, the wake-up counter reaches 12 with tick 12, and tick 13 ends
// the wake-up (TIMEOUT_PRE): the link is Identifying.
constexpr long kWakeTicks = 13;

/// Bytes of the commands in trace text: each "]>: {...}" line is one command in brace
/// notation; quoted text counts its characters, every other word (0dh, 0ah) one byte.
long CommandBytes(const std::string& text, long& commands) {
  long bytes = 0;
  for (std::size_t at = text.find("]>: {"); at != std::string::npos; at = text.find("]>: {", at + 1)) {
    ++commands;
    const std::size_t end = text.find("}\n", at);
    const std::string brace = text.substr(at + 5, end - at - 5);
    bool quoted = false, inWord = false;
    for (char c : brace) {
      if (c == '\'') {
        quoted = !quoted;
        inWord = false;
      } else if (quoted) {
        ++bytes;
      } else if (c == ' ') {
        inWord = false;
      } else if (!inWord) {
        inWord = true;
        ++bytes;
      }
    }
  }
  return bytes;
}

/// Bytes received in trace text: one "]<(0x..)" line each.
long ReceivedBytes(const std::string& text) {
  long bytes = 0;
  for (std::size_t at = text.find("]<(0x"); at != std::string::npos; at = text.find("]<(0x", at + 1)) ++bytes;
  return bytes;
}

struct Phase {
  long ticks = 0;
  double wall = 0;
  long commands = 0;
  long bytes = 0;  // both directions
  long floor = 0;  // ticks
};

struct Meter {
  std::string trace;
  long ticks0 = 0;
  Clock::time_point start;
  std::size_t traceAt = 0;
  void Begin(const TProgrammingSession& session) {
    ticks0 = session.Ticks();
    start = Clock::now();
    traceAt = trace.size();
  }
  Phase End(const TProgrammingSession& session, long extraFloor) {
    Phase p;
    p.wall = std::chrono::duration<double>(Clock::now() - start).count();
    p.ticks = session.Ticks() - ticks0;
    const std::string part = trace.substr(traceAt);
    long commands = 0;
    p.bytes = CommandBytes(part, commands) + ReceivedBytes(part);
    p.commands = commands;
    // One tick per exchange: the tick that reads its answer (and sends the next).
    long answers = 0;
    for (std::size_t at = part.find("]<(0x0a)"); at != std::string::npos; at = part.find("]<(0x0a)", at + 1)) ++answers;
    p.floor = extraFloor + answers;
    return p;
  }
};

void PrintPhase(const char* name, const Phase& p) {
  const double lineTime = double(p.bytes) * kByteSeconds19200;
  std::printf("  %-16s %6ld %8.2f %8ld %7ld %6ld %9.3f %10.2f %10.1f\n", name, p.ticks, p.wall,
              p.commands, p.bytes, p.floor, p.floor ? double(p.ticks) / double(p.floor) : 0.0,
              p.floor ? p.wall / (double(p.floor) * kTickSeconds) : 0.0,
              lineTime > 0 ? p.wall / lineTime : 0.0);
}

/// Runs a program as a child with its output to /dev/null (or a pipe for the first
/// line); the peak resident memory in KiB and the seconds to `line` on its output.
struct ChildRun {
  long peakKiB = -1;
  double secondsToLine = -1;
  double seconds = 0;  ///< until its output closed
  int status = -1;
};

ChildRun RunChild(std::vector<std::string> words, const std::vector<std::string>& environment,
                  const std::string& line) {
  ChildRun run;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return run;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    for (const std::string& assignment : environment) ::putenv(const_cast<char*>(assignment.c_str()));
    ::dup2(pipeFds[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    ::close(pipeFds[0]);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    out.append(buffer, static_cast<std::size_t>(n));
    if (run.secondsToLine < 0 && !line.empty() && out.find(line) != std::string::npos) {
      run.secondsToLine = std::chrono::duration<double>(Clock::now() - start).count();
    }
  }
  ::close(pipeFds[0]);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peakKiB = usage.ru_maxrss;
  return run;
}

double CpuSeconds() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const int connections = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  const int cliRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string simulator = std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim";
  const fs::path folder = fs::temp_directory_path() / ("kavo-bench-session-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::current_path(folder);

  TSimulatedHandset handset;
  if (!handset.Start(simulator, {"--profile", "vyx"}, "Silabser-sim")) {
    std::fprintf(stderr, "the simulator did not start: %s\n", handset.Error().c_str());
    return 1;
  }
  TSessionSettings settings;
  settings.port = handset.Port();
  settings.layout = TLayoutChoice::Standard;
  settings.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};

  std::printf("%d connections to kavo-handset-sim (profile vyx) on a pseudo-terminal, 100 ms ticks\n",
              connections);
  std::printf("floor: start to Ready = %ld wake-up ticks + one tick per answer after them;\n"
              "       read all and write all = one tick per answer (each command needs the answer to the one before)\n",
              kWakeTicks);
  std::printf("line: the bytes of both directions at 19200 baud, 8N1 (0.52 ms a byte)\n\n");
  std::printf("  %-16s %6s %8s %8s %7s %6s %9s %10s %10s\n", "phase", "ticks", "wall s", "commands",
              "bytes", "floor", "ticks/flr", "wall/floor", "wall/line");

  std::vector<Phase> toReady, readAll, writeAll;
  std::vector<Phase> pacedToReady, pacedReadAll, pacedWriteAll;
  double idleCpuPerSecond = 0;
  for (int n = 0; n < 2 * connections; ++n) {
    const bool paced = n >= connections;
    if (n == connections) {
      std::printf("\nthe same with answer pacing (--pace answer): after the identification each "
                  "answer is taken as its line end arrives\n");
    }
    settings.pacing = paced ? TPacing::Answer : TPacing::Tick;
    TProgrammingSession session(settings);
    Meter meter;
    session.OnTrace = [&](const std::string& text) { meter.trace += text; };
    // Ready: the handset identified (its serial number known); its read-all run goes on.
    bool ready = false;
    Phase readyPhase;
    session.OnProgress = [&](const TSessionProgress&) {
      if (!ready && session.SerialNumber() != 0) {
        ready = true;
        // The floor: the 13 ticks of the wake-up, then one tick per answer.
        readyPhase = meter.End(session, kWakeTicks);
        meter.Begin(session);
      }
    };
    meter.Begin(session);
    TSessionResult result = session.Connect();
    if (result != TSessionResult::Ok || !ready) {
      std::printf("connection %d: %s: %s\n", n + 1, SessionResultName(result), session.Message().c_str());
      return 1;
    }
    session.OnProgress = nullptr;
    const Phase readPhase = meter.End(session, 0);

    // A write of every setting: new values where there is room, every marker set.
    TFormMain& f = session.Form();
    const bool odd = n % 2 == 1;
    f.EditAc->SetText(odd ? "2468" : "1357");
    f.EditPin->SetText(odd ? "4711" : "0815");
    f.EditAlarmNr->SetText(odd ? "0301*5" : "0302*6");
    f.EditBusyNoTwo->SetText(odd ? "4711" : "4712");
    f.ScrollBarLSVol->SetPosition(odd ? 5 : 6);
    f.EditRangeAl->SetText(odd ? "77" : "78");
    for (TButton* marker : {f.ButtonAc_W, f.ButtonSari_W, f.ButtonAlarmNr_W, f.ButtonPin_W,
                            f.ButtonLsVol_W, f.ButtonRangeAl_W, f.ButtonPhrase_W,
                            f.ButtonOptionsMorvan_W, f.ButtonOffHook_W, f.ButtonGroupRing_W,
                            f.ButtonTK_W, f.ButtonShocksMorvan_W, f.ButtonFeaturePack_W,
                            f.ButtonDialPause_W, f.ButtonBusyNo_W}) {
      marker->SetEnabled(true);
    }
    meter.Begin(session);
    result = session.WritePending();
    const Phase writePhase = meter.End(session, 0);
    if (result != TSessionResult::Ok) {
      std::printf("connection %d: write all: %s\n", n + 1, session.Message().c_str());
      return 1;
    }
    std::printf("connection %d%s\n", n % connections + 1, paced ? ", answer-paced" : "");
    PrintPhase("start to Ready", readyPhase);
    PrintPhase("Ready to read", readPhase);
    PrintPhase("write all", writePhase);
    if (paced && meter.trace.find("===== PACE=answer!") == std::string::npos) {
      std::printf("connection %d: not answer-paced\n", n + 1);
      return 1;
    }
    if (paced && meter.trace.find("===== PACE=tick!") != std::string::npos) {
      std::printf("connection %d: fell back to the tick\n", n + 1);
      return 1;
    }
    (paced ? pacedToReady : toReady).push_back(readyPhase);
    (paced ? pacedReadAll : readAll).push_back(readPhase);
    (paced ? pacedWriteAll : writeAll).push_back(writePhase);

    if (n == 0) {
      // Connected and idle for 5 s: CPU of this process (the window's model, the
      // tick, the engine's worker); the simulator is a process of its own.
      const double cpu0 = CpuSeconds();
      const auto idleStart = Clock::now();
      session.StopRequested = [&] { return Clock::now() - idleStart > std::chrono::seconds(5); };
      session.WaitUntilHandsetLeaves();
      session.StopRequested = nullptr;
      const double wall = std::chrono::duration<double>(Clock::now() - idleStart).count();
      idleCpuPerSecond = (CpuSeconds() - cpu0) / wall;
    }
  }

  auto summary = [](const char* name, const std::vector<Phase>& phases) {
    double worst = 0, sumRatio = 0, sumWall = 0, worstLine = 0, sumLine = 0;
    for (const Phase& p : phases) {
      const double ratio = double(p.ticks) / double(p.floor);
      worst = std::max(worst, ratio);
      sumRatio += ratio;
      sumWall += p.wall;
      // The line's floor: the bytes at 19200 baud plus the handset's answer delays,
      // which the simulated handset's default leaves at none.
      const double line = p.wall / (double(p.bytes) * kByteSeconds19200);
      worstLine = std::max(worstLine, line);
      sumLine += line;
    }
    std::printf("  %-16s mean wall %6.2f s, ticks/floor mean %.3f worst %.3f, "
                "wall/line mean %.2f worst %.2f\n",
                name, sumWall / double(phases.size()), sumRatio / double(phases.size()), worst,
                sumLine / double(phases.size()), worstLine);
  };
  std::printf("\nover %d connections, tick pacing\n", connections);
  summary("start to Ready", toReady);
  summary("Ready to read", readAll);
  summary("write all", writeAll);
  std::printf("over %d connections, answer pacing\n", connections);
  summary("start to Ready", pacedToReady);
  summary("Ready to read", pacedReadAll);
  summary("write all", pacedWriteAll);
  std::printf("\nconnected and idle: %.2f ms CPU per second (%.2f %% of one core)\n",
              idleCpuPerSecond * 1000, idleCpuPerSecond * 100);

  // kavo-cli: connect, read all and save, against its own simulated handset.
  const ChildRun cli = RunChild({std::string(KAVO_BINARY_DIR) + "/src/cli/kavo-cli", "read", "--port",
                                 handset.Port(), "--out", (folder / "cli.xml").string(), "--quiet"},
                                {}, "");
  std::printf("kavo-cli read: peak memory %.1f MB (exit %d)\n", double(cli.peakKiB) / 1024, cli.status);

  // Whole kavo-cli runs with each pacing: read (connect, read all, save, goodbye) and
  // write (connect, read all, load, write all, read all again, compare, goodbye) of a
  // file that differs from the handset in the PIN and the loudspeaker volume.
  {
    const std::string cliPath = std::string(KAVO_BINARY_DIR) + "/src/cli/kavo-cli";
    std::ifstream in(folder / "cli.xml");
    std::stringstream read;
    read << in.rdbuf();
    const std::string base = read.str();
    auto variant = [&](bool odd) {
      std::string text = std::regex_replace(base, std::regex("<pin value=\"[^\"]*\"/>"),
                                            odd ? "<pin value=\"4711\"/>" : "<pin value=\"0815\"/>");
      text = std::regex_replace(text, std::regex("<spkr_gain value=\"[^\"]*\"/>"),
                                odd ? "<spkr_gain value=\"5\"/>" : "<spkr_gain value=\"6\"/>");
      const fs::path file = folder / (odd ? "odd.xml" : "even.xml");
      std::ofstream(file) << text;
      return file.string();
    };
    const std::string files[2] = {variant(false), variant(true)};
    std::printf("\nwhole kavo-cli runs against the simulated handset, %d each (wall time, mean and worst)\n",
                cliRuns);
    double means[2][2] = {};
    int runIndex = 0;
    for (const char* pace : {"tick", "answer"}) {
      const int p = std::string(pace) == "answer" ? 1 : 0;
      for (const char* command : {"read", "write"}) {
        const int c = std::string(command) == "write" ? 1 : 0;
        double sum = 0, worst = 0;
        int failures = 0;
        for (int i = 0; i < cliRuns; ++i) {
          std::vector<std::string> words = {cliPath, command};
          if (c == 1) words.push_back(files[runIndex++ % 2]);
          if (c == 0) words.insert(words.end(), {"--out", (folder / "again.xml").string()});
          words.insert(words.end(), {"--port", handset.Port(), "--quiet", "--pace", pace});
          const ChildRun run = RunChild(words, {}, "");
          if (run.status != 0) ++failures;
          sum += run.seconds;
          worst = std::max(worst, run.seconds);
        }
        means[p][c] = sum / cliRuns;
        std::printf("  kavo-cli %-5s --pace %-6s %6.2f s mean, %6.2f s worst%s\n", command, pace,
                    sum / cliRuns, worst, failures ? " (some runs failed)" : "");
      }
    }
    std::printf("  answer / tick: read %.2f, write %.2f\n", means[1][0] / means[0][0], means[1][1] / means[0][1]);
  }

  const std::string window = std::string(KAVO_BINARY_DIR) + "/src/gui-qt/kavo-programmer";
  if (fs::exists(window)) {
    double best = 1e9, worst = 0, sum = 0;
    long peak = 0;
    const int starts = 5;
    for (int i = 0; i < starts; ++i) {
      const ChildRun run = RunChild({window}, {"QT_QPA_PLATFORM=offscreen", "KAVO_FIRST_FRAME_EXIT=1"},
                                    "first frame");
      best = std::min(best, run.secondsToLine);
      worst = std::max(worst, run.secondsToLine);
      sum += run.secondsToLine;
      peak = std::max(peak, run.peakKiB);
    }
    std::printf("window (offscreen), %d starts: first frame after %.3f s mean, %.3f best, %.3f worst; "
                "peak memory %.1f MB\n",
                starts, sum / starts, best, worst, double(peak) / 1024);
  } else {
    std::printf("window: %s not built\n", window.c_str());
  }
  fs::current_path(fs::temp_directory_path());
  std::error_code error;
  fs::remove_all(folder, error);
  return 0;
}
