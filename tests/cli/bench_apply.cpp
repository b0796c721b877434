// The apply loop on simulated handsets, measured: wall time per handset, and ticks
// from connect to verified against the floor of one exchange per 100 ms tick (each
// command sent, wake-up characters included, needs a tick of its own). Prints
// figures; it is no test and fails on nothing.
//
//   bench_apply [HANDSETS] [--profile NAME]
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/simulated_handset.h"

namespace fs = std::filesystem;

// Runs one session against one simulator process that holds a list of serial numbers, and takes
// each handset through connect, save, apply and verify. Between rounds the order matters: the
// signal makes the simulator swap handsets, the session sees the old one leave, and only then does
// the next round wait for a new one. The tick and command counters run on through the whole bench,
// so each row is the difference from the values at its round's start.
int main(int argc, char** argv) {
  int handsets = 3;
  std::string profile = "vyx";
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--profile" && i + 1 < argc) {
      profile = argv[++i];
    } else {
      // atoi gives 0 for a word that is no number, so such a word, or a last --profile without its
      // name, means one handset.
      handsets = std::max(1, std::atoi(argv[i]));
    }
  }
  std::string serials;
  // Three handsets give "1001,1002,1003".
  for (int i = 0; i < handsets; ++i) serials += (i ? "," : "") + std::to_string(1001 + i);

  const fs::path folder = fs::temp_directory_path() / ("kavo-bench-apply-" + std::to_string(::getpid()));
  fs::create_directories(folder);
  TSimulatedHandset handset;
  if (!handset.Start(std::string(KAVO_BINARY_DIR) + "/src/sim/kavo-handset-sim",
                     {"--profile", profile, "--serial-numbers", serials}, "Silabser-sim")) {
    std::fprintf(stderr, "the simulator did not start: %s\n", handset.Error().c_str());
    return 1;
  }
  TSessionSettings settings;
  settings.port = handset.Port();
  settings.layout = TLayoutChoice::Standard;
  settings.dataFolders = {std::string(KAVO_SOURCE_DIR) + "/data"};
  TProgrammingSession session(settings);
  long sent = 0;
  session.OnTrace = [&](const std::string& text) {
    // One trace text can hold several sent commands, so every mark in it is counted.
    for (std::size_t at = text.find("]>: "); at != std::string::npos; at = text.find("]>: ", at + 1)) ++sent;
  };
  const std::string templateFile = std::string(KAVO_SOURCE_DIR) + "/tests/cli/template.xml";
  const std::vector<std::string> elements = TemplateElementNames(false);

  std::printf("apply on %d simulated handset(s), profile %s, 100 ms ticks\n", handsets, profile.c_str());
  std::printf("%-8s %9s %7s %10s %7s %8s  %s\n", "handset", "wall [s]", "ticks", "exchanges",
              "floor", "ratio", "result");
  double totalWall = 0;
  long totalTicks = 0, totalSent = 0;
  for (int n = 0; n < handsets; ++n) {
    const auto start = std::chrono::steady_clock::now();
    const long ticks0 = session.Ticks();
    const long sent0 = sent;
    TSessionResult result = n == 0 ? session.Connect() : session.WaitForNextHandset();
    std::vector<std::string> differences;
    // Each step runs only after an Ok, so result keeps the first failure. Saving comes before the
    // template is applied.
    if (result == TSessionResult::Ok) result = session.Save((folder / session.ProposedFileName()).string());
    if (result == TSessionResult::Ok) result = session.ApplyTemplate(templateFile);
    if (result == TSessionResult::Ok) result = session.WriteAndVerify(elements, differences);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long ticks = session.Ticks() - ticks0;
    const long exchanges = sent - sent0;
    // The floor column repeats the exchanges, at one tick each: 60 ticks for 50 exchanges give the
    // ratio 1.20.
    std::printf("%-8s %9.2f %7ld %10ld %7ld %8.2f  %s\n", session.SerialText().substr(5).c_str(), wall,
                ticks, exchanges, exchanges, exchanges ? double(ticks) / double(exchanges) : 0.0,
                SessionResultName(result));
    totalWall += wall;
    totalTicks += ticks;
    totalSent += exchanges;
    if (result != TSessionResult::Ok) break;
    if (n + 1 < handsets) {
      ::kill(handset.Pid(), SIGUSR1);  // out of the cradle; the next one goes in
      // Waiting here, before the next round takes its start values, keeps the removal out of both
      // handsets' figures.
      session.WaitUntilHandsetLeaves();
    }
  }
  std::printf("mean     %9.2f %7.1f %10.1f  ticks per exchange %.2f (floor 1.00)\n",
              totalWall / handsets, double(totalTicks) / handsets, double(totalSent) / handsets,
              totalSent ? double(totalTicks) / double(totalSent) : 0.0);
  session.Disconnect();
  std::error_code error;
  // With an error_code, a failed removal does not throw.
  fs::remove_all(folder, error);
  return 0;
}
