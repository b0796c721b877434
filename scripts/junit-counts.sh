#!/usr/bin/env bash
# Reads the JUnit result file of one ctest run (ctest --output-junit <file>) and prints
#   <passed> <failed> <skipped>
# on one line. Exits 1, printing nothing, when the file is missing or holds no
# testsuite element with a test count.
#
# ctest writes the counts as attributes of the testsuite element:
#   tests     every test, disabled ones included
#   failures  tests that ran and failed (a time-out included)
#   skipped   tests that did not run: those skipped on purpose (SKIP_RETURN_CODE,
#             SKIP_REGULAR_EXPRESSION, GTEST_SKIP) and those that could not be started
#             (missing executable, failed fixture), which ctest's own summary counts as
#             failed; the testcase elements tell them apart by their skipped message
#   disabled  tests with the DISABLED property
# Skipped on purpose and disabled tests are counted as skipped, those that could not be
# started as failed, so the failed count matches ctest's own summary.
# Only grep, sed, tr and wc: nothing beyond what a fresh Debian machine has.
set -euo pipefail

file=${1:?usage: junit-counts.sh <junit-file>}
[ -r "$file" ] || exit 1

# The whole file on one line: ctest puts every attribute on a line of its own.
flat=$(tr '\r\n\t' '   ' <"$file")

# The opening tag of the testsuite element. Attribute values are matched as quoted
# strings, so a '>' inside one does not end the tag early.
attr="[[:space:]]+[A-Za-z_:.-]+[[:space:]]*=[[:space:]]*(\"[^\"]*\"|'[^']*')"
tag=$( { grep -oE "<testsuite($attr)*[[:space:]]*/?>" <<<"$flat" || true; } | sed -n 1p)
[ -n "$tag" ] || exit 1

# The number in attribute $1 of the tag; $2 when the attribute is absent.
attribute() {
  local value
  value=$(sed -nE "s/.*[[:space:]]$1[[:space:]]*=[[:space:]]*[\"']([0-9]+)[\"'].*/\1/p" <<<"$tag")
  echo "${value:-$2}"
}

tests=$(attribute tests "")
[ -n "$tests" ] || exit 1
failures=$(attribute failures 0)
errors=$(attribute errors 0)
skipped=$(attribute skipped 0)
disabled=$(attribute disabled 0)

# Skipped on purpose: ctest's message for those starts with SKIP_ (SKIP_RETURN_CODE=<n>,
# SKIP_REGULAR_EXPRESSION_MATCHED). Text inside the file is escaped, so test output
# cannot fake such an element.
on_purpose=$( { grep -oE "<skipped[[:space:]]+message[[:space:]]*=[[:space:]]*[\"']SKIP_" \
                  <<<"$flat" || true; } | wc -l)
if [ "$on_purpose" -gt "$skipped" ]; then
  on_purpose=$skipped
fi
not_started=$((skipped - on_purpose))

passed=$((tests - failures - errors - skipped - disabled))
if [ "$passed" -lt 0 ]; then
  exit 1
fi
echo "$passed $((failures + errors + not_started)) $((on_purpose + disabled))"
