// Figures of the serial link on a pseudo-terminal: how soon a posted command is on
// the line, how fast received bytes reach the mailbox, and what an idle connection
// costs. Run: bench_serial (add --benchmark_filter=... to pick one).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "xml/xml_access.h"
#include "pty_pair.h"
#include "serial/dect_download.h"
#include "serial/my_api.h"
#include "serial/my_loader.h"
#include "values/vartype.h"

namespace {

// The terminal loader without the command-posted wake-up: the worker sees a posted
// command only when its read time-out runs out, as a plain read loop would.
class CNoWakeLoader : public CMyLoader {
public:
  // Everything else is inherited, so the two latency benchmarks differ in this handle alone.
  int GetWakeHandle() override { return -1; }
};

// Member order matters: the loader is given a pointer to api and the engine one to the loader.
// Destruction runs in reverse, so the engine goes first and the pseudo-terminal last.
struct TLink {
  CPtyPair pty;
  CMyApi api;
  std::unique_ptr<CMyLoader> loader;
  CDectDownload engine;

  explicit TLink(bool wake) : loader(wake ? std::make_unique<CMyLoader>() : std::make_unique<CNoWakeLoader>()) {}

  // A zero from Start does not mean the port is open, since the worker sets it up afterwards. A
  // new terminal is in canonical mode, so ICANON going off shows that the settings have arrived,
  // and the status is checked only then.
  bool Open() {
    if (!pty.Ok()) {
      return false;
    }
    loader->Setup(CXmlNode(), &api);
    if (engine.Start(loader.get(), pty.SlavePath().c_str()) != 0) {
      return false;
    }
    termios t{};
    return WaitFor([&] { return pty.SlaveTermios(t) && (t.c_lflag & ICANON) == 0; }) &&
           engine.Status() == DL_IN_PROGRESS;
  }
  // Repeats until Stop reports that the worker has ended, because the worker uses the members
  // about to be destroyed. An engine that never started returns true at once, so a failed Open
  // also ends here.
  ~TLink() {
    while (!engine.Stop(true)) {
    }
  }
};

// Takes a copy because it sorts, and needs at least one value, as size() - 1 would wrap on none.
// The rank is rounded to the nearest index: for 2000 values and p = 0.99, 0.99 * 1999 + 0.5 =
// 1979.51 gives index 1979.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const std::size_t index = std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
  return values[index];
}

void Latency(benchmark::State& state, bool wake) {
  TLink link(wake);
  if (!link.Open()) {
    state.SkipWithError("could not open the pseudo-terminal link");
    return;
  }
  CVartype command;
  command.EnsureType(typeIdVector);
  // Seven quoted characters plus the bytes 0dh and 0ah make the nine bytes read back below.
  command.Value()->FromText("{'c 67 33'0dh 0ah}");
  // The fixed seed gives both variants the same sequence of pauses.
  std::mt19937 random(1);
  std::vector<double> latencies;
  for (auto _ : state) {
    // A random pause, so that commands fall anywhere in the worker's read wait.
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 12000));
    const auto start = std::chrono::steady_clock::now();
    if (!link.api.PostCommand(command)) {
      state.SkipWithError("command refused");
      break;
    }
    const std::string got = link.pty.Read(9, 5000);
    const auto end = std::chrono::steady_clock::now();
    if (got != "c 67 33\r\n") {
      state.SkipWithError("command did not arrive");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    latencies.push_back(seconds * 1e3);
    // Only the span from post to arrival is reported, so the random pause does not count.
    state.SetIterationTime(seconds);
  }
  if (!latencies.empty()) {
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.counters["max_ms"] = Percentile(latencies, 1.0);
    state.counters["commands"] = static_cast<double>(latencies.size());
  }
}

void BM_PostCommandToLine(benchmark::State& state) { Latency(state, true); }
void BM_PostCommandToLine_NoWake(benchmark::State& state) { Latency(state, false); }

void BM_ReceivedBytesIntoMailbox(benchmark::State& state) {
  TLink link(true);
  if (!link.Open()) {
    state.SkipWithError("could not open the pseudo-terminal link");
    return;
  }
  const std::size_t total = static_cast<std::size_t>(state.range(0));
  std::string data(total, '\0');
  for (std::size_t i = 0; i < total; ++i) {
    // 31 is odd, so each run of 256 bytes holds every byte value once, NUL and line ends included.
    data[i] = static_cast<char>((i * 31) & 0xFF);
  }
  for (auto _ : state) {
    // Writing on a second thread lets this one empty the mailbox while the bytes are still coming
    // in.
    std::thread handset([&] { link.pty.WriteAll(data.data(), data.size()); });
    std::size_t got = 0;
    std::uint8_t byte = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got < total && std::chrono::steady_clock::now() < deadline) {
      if (link.api.PopReceivedByte(byte)) {
        ++got;
      } else {
        std::this_thread::yield();
      }
    }
    // Joined before the count is checked, because leaving the loop with a joinable thread would
    // terminate the program.
    handset.join();
    if (got != total) {
      state.SkipWithError("bytes missing");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(total));
}

// User plus system time of the whole process, so the worker thread's share is included.
double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void BM_IdleConnectionCpu(benchmark::State& state) {
  TLink link(true);
  if (!link.Open()) {
    state.SkipWithError("could not open the pseudo-terminal link");
    return;
  }
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));  // only the worker runs
    cpu += CpuSeconds() - cpuStart;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["cpu_ms_per_s"] = cpu * 1e3 / wall;
  state.counters["cpu_percent_of_core"] = cpu * 100 / wall;
}

}  // namespace

// UseManualTime makes the library use the times passed to SetIterationTime.
BENCHMARK(BM_PostCommandToLine)->Iterations(2000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostCommandToLine_NoWake)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReceivedBytesIntoMailbox)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IdleConnectionCpu)->Iterations(2)->Unit(benchmark::kSecond);
