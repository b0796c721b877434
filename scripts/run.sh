#!/usr/bin/env bash
# Installs what is needed, builds the programmer and starts its window.
# Where no programming cradle is attached, the window starts with a simulated handset
# beside it ("SIMULATE"): its port is found like a cradle's, and the start button wakes
# and identifies it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# Only the programs: the tests are built by scripts/test.sh.
cmake --build build -j "${KAVO_JOBS:-$(nproc)}" --target kavo-programmer kavo-handset-sim kavo-cli

if [ ! -x build/src/gui-qt/kavo-programmer ]; then
  echo "kavo-programmer was not built (see the build output above)." >&2
  exit 1
fi

args=("$@")
if ! ls /dev/serial/by-id/* >/dev/null 2>&1; then
  echo "No cradle found: the window starts with a simulated handset." >&2
  args+=(SIMULATE)
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the window on a virtual X server." >&2
  exec xvfb-run -a -s "-screen 0 1280x1024x24" build/src/gui-qt/kavo-programmer "${args[@]}"
fi
exec build/src/gui-qt/kavo-programmer "${args[@]}"
