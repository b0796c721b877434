#!/usr/bin/env bash
# check_guide.sh must fail on a broken guide: it is run on copies of the shipped guide
# with one fault each, and must report that fault (and pass on the unchanged copy).
# Usage: check_guide_selftest.sh <data folder>   (the folder holding help/ and languages.xml)
set -uo pipefail
data=${1:?usage: check_guide_selftest.sh <data folder>}
check=$(dirname "$0")/check_guide.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# case <name> <expected words in the report> <command run in the copy's data folder>
case_() {
  local name=$1 expected=$2 fault=$3
  rm -rf "$work/data"
  mkdir -p "$work/data"
  cp -r "$data/help" "$data/languages.xml" "$work/data/"
  (cd "$work/data" && eval "$fault")
  local report
  report=$(bash "$check" "$work/data/help" 2>&1)
  local rc=$?
  if [ -z "$expected" ]; then
    if [ $rc -eq 0 ]; then
      echo "ok: $name"
    else
      echo "FAIL: $name: the unchanged guide does not pass:"; echo "$report"; status=1
    fi
  elif [ $rc -eq 0 ] || ! grep -qF -- "$expected" <<<"$report"; then
    echo "FAIL: $name: expected a failure naming \"$expected\", got (exit $rc):"
    echo "$report" | sed 's/^/    /'
    status=1
  else
    echo "ok: $name"
  fi
}

case_ "unchanged guide passes" "" ":"
case_ "a guide missing" "no guide in fr/" "rm -r help/fr"
case_ "a section missing" "it: its sections differ" \
  "sed -i 's/<h3 id=\"r6\">/<h3>/' help/it/index.html"
case_ "a picture of another language" "ru: ../screenshots/EN/TabSheetVyx.png is not a screenshot of the window in RU" \
  "sed -i 's#../screenshots/RU/TabSheetVyx.png#../screenshots/EN/TabSheetVyx.png#' help/ru/index.html"
case_ "a button the window never shows" "en: names \"Read all\"" \
  "sed -i 's#<b>Write all</b>#<b>Read all</b> and <b>Write all</b>#' help/en/index.html"
case_ "a button named otherwise than the window" "es: the window's SpeedButtonStart" \
  "sed -i 's#Conectar#Enlazar#g' help/es/index.html"
case_ "a changed window text the guide does not follow" "de: the window's labelAnleitung" \
  "sed -i 's#<labelAnleitung>Anleitung<#<labelAnleitung>Handbuch öffnen<#' languages.xml"
case_ "the start page without a guide" "the start page does not list ru/" \
  "sed -i '/ru\\/index.html/d' help/index.html"
case_ "a broken link" "does not exist" \
  "sed -i 's#../guide.css#../nowhere.css#' help/fr/index.html"
exit $status
