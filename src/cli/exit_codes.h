// kavo-cli's exit codes, as --help and the manual page document them.
#pragma once

#include "app/session.h"

namespace cli {

enum TExitCode : int {
  kExitOk = 0,
  kExitDifference = 1,   ///< a verification, or diff, found settings that differ
  kExitNoHandset = 2,    ///< no handset answered, it left, or a time-out
  kExitPortError = 3,    ///< no cradle, its port cannot be opened, or it was unplugged
  kExitFileOrUsage = 4,  ///< a file cannot be read or written, or the command line is wrong
  kExitRegister = 5,     ///< --require-register: the register cannot be opened or written
  kExitInterrupted = 130,
};

/// The exit code of a session result.
int ExitCodeOf(TSessionResult result);

}  // namespace cli
