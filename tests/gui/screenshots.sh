#!/bin/sh
# Saves a screenshot of every page of the window in all six languages under
# <build>/screenshots/<language>/<page>.png, for review.
# Usage: tests/gui/screenshots.sh [build-folder]   (default: build)
set -eu
build=${1:-build}
test_binary="$build/tests/gui/gui_test"
if [ ! -x "$test_binary" ]; then
  echo "no $test_binary: build the target gui_test first" >&2
  exit 1
fi
KAVO_SCREENSHOT_LANGUAGES=all "$test_binary" --gtest_filter='MainWindowTest.SavesAScreenshotOfEveryPage'
echo "screenshots in $build/screenshots/"
