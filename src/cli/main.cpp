// kavo-cli: the program entry. Ctrl-C (and SIGTERM) asks every session to finish its
// run and say goodbye; a second Ctrl-C ends the program at once.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace {

void OnSignal(int) {
  if (cli::StopFlag().exchange(true)) ::_exit(cli::kExitInterrupted);
}

}  // namespace

int main(int argc, char** argv) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGTERM, &action, nullptr);
  // A closed pipe on standard output is an error of the write, not a reason to die
  // with the handset half programmed.
  ::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> words(argv + 1, argv + argc);
  return cli::RunCli(words, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1,
                     [](const char* name) { return std::getenv(name); });
}
