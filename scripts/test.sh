#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#   1. the normal build (g++, warnings as errors) and all tests, then the Debian package
#      built from it, installed into a scratch root and checked (scripts/package-check.sh),
#   2. the unit and integration tests under AddressSanitizer + UndefinedBehaviorSanitizer,
#   3. the threaded tests under ThreadSanitizer,
#   4. every fuzz target (clang, libFuzzer) for KAVO_FUZZ_SECONDS (default 30) each.
# Any failing test, sanitizer report or fuzz crash makes it exit non-zero.
# At the end it prints how long each stage took (its build and its tests apart), then
# the total counts.
#
# Compiles go through ccache when it is installed (scripts/setup-deps.sh installs it).
# Its cache is $CCACHE_DIR when set, else ~/.cache/ccache, so that a second run on the
# same machine, from any clone, finds the first one's objects; without a home folder
# it is build/ccache. Paths are taken relative to this clone (CCACHE_BASEDIR), so
# clones in other folders share the cache.
# The sanitizer and fuzz builds build only the targets their stage runs.
set -euo pipefail
cd "$(dirname "$0")/.."
script_start=$SECONDS

# ---- stage times ----
stage_lines=()
stage_name=""
# begin_stage <name>: prints the heading and starts the stage's clock.
begin_stage() {
  stage_name=$1
  stage_t0=$SECONDS
  part_t0=$SECONDS
  parts=""
  echo "== $1 =="
}
# part_done <what>: the time since the stage or its previous part began, as one part.
part_done() {
  parts+="${parts:+, }$1 $((SECONDS - part_t0)) s"
  part_t0=$SECONDS
}
end_stage() {
  local line
  line=$(printf '%-46s %5d s%s' "$stage_name" $((SECONDS - stage_t0)) "${parts:+  ($parts)}")
  stage_lines+=("$line")
  echo "-- $line"
}

begin_stage "setup (packages)"
bash scripts/setup-deps.sh
end_stage

jobs=${KAVO_JOBS:-$(nproc)}
# Tests labelled "waits" spend their time waiting on a simulated handset's line, a few
# per cent of a core each: they run three times as many at once as there are cores.
wait_jobs=${KAVO_WAIT_JOBS:-$((jobs * 3))}
fuzz_seconds=${KAVO_FUZZ_SECONDS:-30}

# ---- the compiler cache ----
cache_args=()
if command -v ccache >/dev/null 2>&1; then
  if [ -z "${CCACHE_DIR:-}" ]; then
    if [ -n "${HOME:-}" ] && mkdir -p "$HOME/.cache/ccache" 2>/dev/null && [ -w "$HOME/.cache/ccache" ]; then
      CCACHE_DIR=$HOME/.cache/ccache
    else
      CCACHE_DIR=$(pwd)/build/ccache
    fi
  fi
  export CCACHE_DIR
  export CCACHE_BASEDIR=$(pwd)
  export CCACHE_NOHASHDIR=1
  cache_args=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  echo "compiler cache: $CCACHE_DIR"
else
  echo "compiler cache: none (ccache is not installed)"
fi
passed=0
failed=0
skipped=0
runs=0
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# run_ctest <parallel> <build folder> [ctest options]: runs ctest with that many tests
# at once and adds its counts, read from ctest's own JUnit result file, to the totals.
# A run that leaves no readable result file but fails counts as one failure.
run_ctest() {
  local parallel=$1 dir=$2; shift 2
  runs=$((runs + 1))
  local junit=$results/run-$runs.xml
  local rc=0 counts
  ctest --test-dir "$dir" --output-on-failure -j "$parallel" --timeout 300 \
    --output-junit "$junit" "$@" || rc=$?
  if counts=$(bash scripts/junit-counts.sh "$junit"); then
    local p f s
    read -r p f s <<<"$counts"
    passed=$((passed + p))
    failed=$((failed + f))
    skipped=$((skipped + s))
  elif [ $rc -ne 0 ]; then
    failed=$((failed + 1))
  fi
  return $rc
}

# run_tests <build folder> [ctest options]: the tests that work the processor, one per
# core, then those that wait on a line, several per core.
run_tests() {
  local dir=$1; shift
  local rc=0
  run_ctest "$jobs" "$dir" -LE waits "$@" || rc=1
  run_ctest "$wait_jobs" "$dir" -L waits "$@" || rc=1
  return $rc
}

status=0

begin_stage "normal build and tests"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_WERROR=ON \
  "${cache_args[@]}" >/dev/null
cmake --build build -j "$jobs"
part_done build
QT_QPA_PLATFORM=offscreen run_tests build || status=1
part_done tests
end_stage

begin_stage "Debian package"
# Each check of the package counts as one test; its last line gives the counts.
package_log=$results/package.log
package_rc=0
bash scripts/package-check.sh build 2>&1 | tee "$package_log" || package_rc=$?
if counts=$(sed -nE 's/^package: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' "$package_log" | tail -n 1) &&
   [ -n "$counts" ]; then
  read -r p f <<<"$counts"
  passed=$((passed + p))
  failed=$((failed + f))
elif [ $package_rc -ne 0 ]; then
  failed=$((failed + 1))
fi
[ $package_rc -eq 0 ] || status=1
end_stage

begin_stage "AddressSanitizer + UndefinedBehaviorSanitizer"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVO_GUI=OFF \
  -DKAVO_SANITIZE=address,undefined "${cache_args[@]}" >/dev/null
cmake --build build-asan -j "$jobs" --target kavo_test_binaries
part_done build
run_tests build-asan || status=1
part_done tests
end_stage

begin_stage "ThreadSanitizer (threaded tests)"
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVO_GUI=OFF \
  -DKAVO_SANITIZE=thread -DKAVO_ONLY_LABEL=threaded "${cache_args[@]}" >/dev/null
cmake --build build-tsan -j "$jobs" --target kavo_test_binaries
part_done build
# kavo-cli in its own process: only the runs with threads beyond the engine's (two
# cradles at once; Ctrl-C, the Cases/CliCtrlC tests) add to what the in-process
# sessions already show under ThreadSanitizer; the other Cli tests mostly wait on the
# handset, and run in the other stages.
run_tests build-tsan -L threaded -E '^Cli[.]' || status=1
run_ctest "$jobs" build-tsan -L threaded -R '^Cli[.]ApplyOnTwoPorts' || status=1
part_done tests
end_stage

begin_stage "fuzzing (${fuzz_seconds} s per target)"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKAVO_FUZZ=ON -DKAVO_TESTS=OFF -DKAVO_GUI=OFF "${cache_args[@]}" >/dev/null
cmake --build build-fuzz -j "$jobs" --target kavo_fuzzers
part_done build

# One fuzz target: runs it for its time and leaves "clean" or "failed" in
# build-fuzz/<name>.result. Each target runs on one core, so $jobs of them run at once.
fuzz_one() {
  local fuzzer=$1 corpus=build-fuzz/corpus/$1 seeds=()
  mkdir -p "$corpus"
  [ -d "tests/fuzz/seeds/$fuzzer" ] && seeds=("tests/fuzz/seeds/$fuzzer")
  if build-fuzz/"$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
      -artifact_prefix=build-fuzz/"$fuzzer"- "$corpus" "${seeds[@]}" >build-fuzz/"$fuzzer".log 2>&1; then
    echo clean >build-fuzz/"$fuzzer".result
  else
    echo failed >build-fuzz/"$fuzzer".result
  fi
}
fuzzers=()
if [ -f build-fuzz/fuzzers.txt ]; then
  while read -r fuzzer; do
    [ -n "$fuzzer" ] && fuzzers+=("$fuzzer")
  done < build-fuzz/fuzzers.txt
fi
for fuzzer in "${fuzzers[@]}"; do
  rm -f build-fuzz/"$fuzzer".result
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
    wait -n || true
  done
  fuzz_one "$fuzzer" &
done
wait
for fuzzer in "${fuzzers[@]}"; do
  echo "-- $fuzzer"
  if [ "$(cat build-fuzz/"$fuzzer".result 2>/dev/null)" = clean ]; then
    echo "   clean: $(grep -Eo 'Done [0-9]+ runs.*' build-fuzz/"$fuzzer".log | tail -n 1)"
    passed=$((passed + 1))
  else
    tail -n 60 build-fuzz/"$fuzzer".log
    echo "   FAILED: $fuzzer"
    failed=$((failed + 1))
    status=1
  fi
done
part_done "fuzz runs"
end_stage

echo
echo "stage times:"
for line in "${stage_lines[@]}"; do
  echo "  $line"
done
printf '  %-46s %5d s\n' "all" $((SECONDS - script_start))
echo
if [ "$skipped" -gt 0 ]; then
  echo "total: $passed passed, $failed failed, $skipped skipped"
else
  echo "total: $passed passed, $failed failed"
fi
exit $status
