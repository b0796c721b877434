// A test program whose window or kavo-cli keeps its per-user data (the default handset
// register, the backups) in a folder of its own, never in the user's data folder:
// include it in one source file of the program.
#pragma once

#include <stdlib.h>

namespace apptest {

/// Sets XDG_DATA_HOME to a new folder under /tmp for the whole process (and the
/// programs it starts), once, before any test runs.
inline const bool kOwnDataHome = [] {
  char pattern[] = "/tmp/kavo-test-data-XXXXXX";
  if (const char* made = ::mkdtemp(pattern)) ::setenv("XDG_DATA_HOME", made, 1);
  return true;
}();

}  // namespace apptest
