#!/usr/bin/env bash
# Installs what is needed, builds the programmer and starts its window.
# Where no programming cradle is attached, a simulated handset is started on a
# pseudo-terminal and the window finds it like a cradle.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"

if [ ! -x build/src/gui-qt/kavo-programmer ]; then
  echo "kavo-programmer was not built (see the build output above)." >&2
  exit 1
fi

sim_pid=
cleanup() { [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true; }
trap cleanup EXIT

args=("$@")
if [ -x build/src/sim/kavo-handset-sim ] && ! ls /dev/serial/by-id/* >/dev/null 2>&1; then
  port_file=$(mktemp)
  build/src/sim/kavo-handset-sim --print-port >"$port_file" &
  sim_pid=$!
  for _ in $(seq 50); do [ -s "$port_file" ] && break; sleep 0.1; done
  sim_port=$(head -n 1 "$port_file")
  rm -f "$port_file"
  echo "No cradle found: using the simulated handset on $sim_port"
  export KAVO_EXTRA_PORTS="$sim_port"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting the window on a virtual X server." >&2
  xvfb-run -a -s "-screen 0 1280x1024x24" build/src/gui-qt/kavo-programmer "${args[@]}"
  exit $?
fi
build/src/gui-qt/kavo-programmer "${args[@]}"
