#!/bin/sh
# Saves a screenshot of every page of the window in all six languages under
# <build>/screenshots/<language>/<page>.png, for review, and checks each page for cut
# captions and overlapping controls.
# Usage: tests/gui/screenshots.sh [build-folder]   (default: build)
set -eu
build=${1:-build}
test_binary="$build/tests/gui/gui_test"
if [ ! -x "$test_binary" ]; then
  echo "no $test_binary: build the target gui_test first" >&2
  exit 1
fi
# Every cut caption and every overlap of two controls is reported as a failure
# (KAVO_LAYOUT_REVIEW=list in the environment only lists them).
KAVO_SCREENSHOT_LANGUAGES=all "$test_binary" --gtest_filter='MainWindowTest.SavesAScreenshotOfEveryPage'
echo "screenshots in $build/screenshots/"
