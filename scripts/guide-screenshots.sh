#!/usr/bin/env bash
# Makes the screenshots that the user guide shows (data/help/screenshots.txt) with the
# window tests' own screenshot run, in <build>/screenshots/, where the install rules
# (data/CMakeLists.txt) take them from:
#   - the pages in each language of the window, without a handset: gui_test on Qt's
#     offscreen platform (<build>/screenshots/<LANGUAGE>/); in German and English also
#     the window after a connection in the standard layout and the reset question
#     (gui_test on fake time with the handset model);
#   - a handset being woken, identified, read and taken out ("r6"): the two screenshot
#     tests of gui_xvfb_test on a virtual X server against the simulated handset, once
#     per language (<build>/screenshots/dialogue/<LANGUAGE>/).
# A run is skipped when the pictures it makes are there already (the test command's
# window tests have made them); --fresh makes them again.
# Usage: scripts/guide-screenshots.sh [--fresh] [build-folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

fresh=no
if [ "${1:-}" = "--fresh" ]; then
  fresh=yes
  shift
fi
build=${1:-build}
list=data/help/screenshots.txt
shots=$build/screenshots

mapfile -t wanted < <(grep -v '^[[:space:]]*\(#\|$\)' "$list")

missing_in() {  # missing_in <prefix regex>: does a wanted picture of that run lack?
  local shot
  for shot in "${wanted[@]}"; do
    if [[ $shot =~ $1 ]] && { [ "$fresh" = yes ] || [ ! -s "$shots/$shot" ]; }; then
      return 0
    fi
  done
  return 1
}

# The window's language codes, as the screenshot folders are named.
languages=(DE EN RU SP F I)

pages=()
for language in "${languages[@]}"; do
  missing_in "^$language/" && pages+=("$language")
done
if [ ${#pages[@]} -gt 0 ]; then
  [ -x "$build/tests/gui/gui_test" ] || { echo "no $build/tests/gui/gui_test: build the target gui_test" >&2; exit 1; }
  echo "screenshots of the pages in ${pages[*]} (gui_test, offscreen)"
  QT_QPA_PLATFORM=offscreen KAVO_SCREENSHOT_LANGUAGES=$(IFS=,; echo "${pages[*]}") "$build/tests/gui/gui_test" \
    --gtest_filter='MainWindowTest.SavesAScreenshotOfEveryPage:StartButtonTest.AfterAConnect*:StartButtonTest.AHandsetBack*:*WindowWriteReview.*:*WindowHistory.*' >"$build/guide-screenshots-pages.log" 2>&1 ||
    { tail -n 30 "$build/guide-screenshots-pages.log"; exit 1; }
fi
for language in "${languages[@]}"; do
  missing_in "^dialogue/$language/" || continue
  [ -x "$build/tests/gui/gui_xvfb_test" ] || { echo "no $build/tests/gui/gui_xvfb_test: build the target gui_xvfb_test" >&2; exit 1; }
  command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (scripts/setup-deps.sh installs it)" >&2; exit 1; }
  echo "screenshots of a connection in $language (gui_xvfb_test, virtual X server)"
  log=$build/guide-screenshots-dialogue-$language.log
  KAVO_SCREENSHOT_LANGUAGE=$language xvfb-run -a -s "-screen 0 1280x1024x24" "$build/tests/gui/gui_xvfb_test" \
    --gtest_filter='XvfbDialogue.StartButtonConnects*:XvfbDialogue.EveryPageShows*' >"$log" 2>&1 ||
    { tail -n 30 "$log"; exit 1; }
done

status=0
for shot in "${wanted[@]}"; do
  if [ ! -s "$shots/$shot" ]; then
    echo "missing: $shots/$shot" >&2
    status=1
  fi
done
[ $status -eq 0 ] && echo "the guide's ${#wanted[@]} screenshots are in $shots/"
exit $status
