#!/usr/bin/env bash
# Installs what is needed, builds everything and runs every test:
#   1. the normal build (g++, warnings as errors) and all tests, then the Debian package
#      built from it, installed into a scratch root and checked (scripts/package-check.sh),
#   2. the unit and integration tests under AddressSanitizer + UndefinedBehaviorSanitizer,
#   3. the threaded tests under ThreadSanitizer,
#   4. every fuzz target (clang, libFuzzer) for KAVO_FUZZ_SECONDS (default 30) each.
# Any failing test, sanitizer report or fuzz crash makes it exit non-zero.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh

jobs=${KAVO_JOBS:-$(nproc)}
fuzz_seconds=${KAVO_FUZZ_SECONDS:-30}
passed=0
failed=0
skipped=0
runs=0
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Runs ctest in a build folder and adds its counts, read from ctest's own JUnit result
# file, to the totals. A run that leaves no readable result file but fails counts as
# one failure.
run_ctest() {
  local dir=$1; shift
  runs=$((runs + 1))
  local junit=$results/run-$runs.xml
  local rc=0 counts
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 \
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

status=0

echo "== normal build =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen run_ctest build || status=1

echo "== Debian package =="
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

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVO_GUI=OFF \
  -DKAVO_SANITIZE=address,undefined >/dev/null
cmake --build build-asan -j "$jobs"
run_ctest build-asan || status=1

echo "== ThreadSanitizer (threaded tests) =="
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKAVO_GUI=OFF \
  -DKAVO_SANITIZE=thread -DKAVO_ONLY_LABEL=threaded >/dev/null
cmake --build build-tsan -j "$jobs"
run_ctest build-tsan -L threaded || status=1

echo "== fuzzing (${fuzz_seconds}s per target) =="
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DKAVO_FUZZ=ON -DKAVO_TESTS=OFF -DKAVO_GUI=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"
if [ -f build-fuzz/fuzzers.txt ]; then
  while read -r fuzzer; do
    [ -n "$fuzzer" ] || continue
    corpus=build-fuzz/corpus/$fuzzer
    mkdir -p "$corpus"
    seeds=()
    [ -d "tests/fuzz/seeds/$fuzzer" ] && seeds=("tests/fuzz/seeds/$fuzzer")
    echo "-- $fuzzer"
    if build-fuzz/"$fuzzer" -max_total_time="$fuzz_seconds" -print_final_stats=0 \
        -artifact_prefix=build-fuzz/"$fuzzer"- "$corpus" "${seeds[@]}" >build-fuzz/"$fuzzer".log 2>&1; then
      echo "   clean: $(grep -Eo 'Done [0-9]+ runs.*' build-fuzz/"$fuzzer".log | tail -n 1)"
      passed=$((passed + 1))
    else
      tail -n 60 build-fuzz/"$fuzzer".log
      echo "   FAILED: $fuzzer"
      failed=$((failed + 1))
      status=1
    fi
  done < build-fuzz/fuzzers.txt
fi

echo
if [ "$skipped" -gt 0 ]; then
  echo "total: $passed passed, $failed failed, $skipped skipped"
else
  echo "total: $passed passed, $failed failed"
fi
exit $status
