#!/usr/bin/env bash
# The user guide in data/help, in each of the window's six languages (help/<folder>, the
# folders the Hilfe menu looks up: de en ru es fr it): every guide has the same sections
# (the ids of its headings, in the same order), so that a translation can follow the
# English one section by section; it shows the screenshots of its own language only;
# it names the window's buttons, pages and menus with the window's own texts of that
# language (data/languages.xml) and no button the window never shows ("Read all"); the
# start page lists every guide; every local link and picture resolves; the pictures
# are the window tests' screenshots named in screenshots.txt, and each of those is shown.
# Usage: check_guide.sh <help folder>   (languages.xml is looked up beside it)
set -uo pipefail
help=${1:?usage: check_guide.sh <help folder>}
languages_xml=$help/../languages.xml
status=0
fail() { echo "FAIL: $*"; status=1; }

ids() { grep -oE '<h[23][^>]* id="[^"]+"' "$1" | sed -E 's/.*id="([^"]+)"/\1/'; }

# The guide folders and the window's language codes (its screenshot folders).
folders=(de en ru es fr it)
declare -A code_of=([de]=DE [en]=EN [ru]=RU [es]=SP [fr]=F [it]=I)

# window_text <code> <key>: the text of an element of that language in languages.xml
# (the element's first text, before any Hint).
window_text() {
  awk -v code="$1" -v key="$2" '
    index($0, "<language name=\"" code "\"") { inside = 1; next }
    inside && /<\/language>/ { exit }
    inside && (i = index($0, "<" key ">")) {
      text = substr($0, i + length(key) + 2); sub(/<.*/, "", text); print text; exit
    }' "$languages_xml"
}
# The window's texts a guide must use as they are: the buttons, pages, menus and status
# texts it names.
named_keys=(SpeedButtonStart labelStatus7 labelStatus12 labelStatus14 ButtonAll_W ButtonCOMRefresh
            TabSheetPC_COM TabSheetMORVAN TabSheetTAG TabSheetManual labelDatei labelDatei1
            labelDatei2 labelDatei3 labelSprache labelHilfe labelAnleitung labelAbout)
# Buttons of the form description that no layout shows.
hidden_keys=(ButtonAll_R)

reference=$help/en/index.html
[ -s "$reference" ] || fail "no English guide"
[ -s "$languages_xml" ] || fail "no $languages_xml beside the guide"
expected=$(ids "$reference")
[ "$(wc -l <<<"$expected")" -ge 10 ] || fail "the English guide has fewer than 10 sections"
for folder in "${folders[@]}"; do
  [ -s "$help/$folder/index.html" ] || fail "no guide in $folder/"
  grep -q "href=\"$folder/index.html\"" "$help/index.html" || fail "the start page does not list $folder/"
done
for page in "$help"/*/index.html; do
  language=$(basename "$(dirname "$page")")
  if [ "$(ids "$page")" != "$expected" ]; then
    fail "$language: its sections differ from the English guide's:"
    diff <(echo "$expected") <(ids "$page") | sed 's/^/      /'
  fi
  grep -q "<html lang=\"$language\"" "$page" || fail "$language: <html lang> is not \"$language\""
  code=${code_of[$language]:-}
  if [ -z "$code" ]; then
    fail "$language: not a guide folder of the window's languages (${folders[*]})"
    continue
  fi
  # Its pictures are those of its own language.
  while read -r picture; do
    case $picture in
      ../screenshots/"$code"/* | ../screenshots/dialogue/"$code"/*) ;;
      *) fail "$language: $picture is not a screenshot of the window in $code" ;;
    esac
  done < <(grep -oE '<img [^>]*src="[^"]*"' "$page" | sed -E 's/.*src="//; s/"$//')
  # Every other guide is one click away.
  for other in "${folders[@]}"; do
    [ "$other" = "$language" ] || grep -q "href=\"../$other/index.html\"" "$page" ||
      fail "$language: no link to the $other guide"
  done
  # The window's own words.
  for key in "${named_keys[@]}"; do
    text=$(window_text "$code" "$key")
    if [ -z "$text" ]; then
      fail "$language: languages.xml has no $key for $code"
    elif ! grep -qF -- "$text" "$page"; then
      fail "$language: the window's $key (\"$text\") is not named as the window shows it"
    fi
  done
  for key in "${hidden_keys[@]}"; do
    text=$(window_text "$code" "$key")
    [ -n "$text" ] && grep -qF -- "$text" "$page" &&
      fail "$language: names \"$text\" ($key), which no layout of the window shows"
  done
done

listed=$(grep -v '^[[:space:]]*\(#\|$\)' "$help/screenshots.txt" | sort -u)
shown=""
for page in "$help"/index.html "$help"/*/index.html; do
  dir=$(dirname "$page")
  while read -r target; do
    case $target in http:* | https:* | mailto:* | \#*) continue ;; esac
    target=${target%%#*}
    [ -n "$target" ] || continue
    resolved=$(realpath -m "$dir/$target")
    case $resolved in
      "$(realpath -m "$help/screenshots")"/*)
        shot=${resolved#"$(realpath -m "$help/screenshots")"/}
        shown+="$shot"$'\n'
        grep -qxF "$shot" <<<"$listed" || fail "${page#"$help"/}: $target is not in screenshots.txt" ;;
      *)
        [ -s "$resolved" ] || fail "${page#"$help"/}: $target does not exist" ;;
    esac
  done < <(grep -oE '(src|href)="[^"]*"' "$page" | sed -E 's/^(src|href)="//; s/"$//')
  # An anchor of the page itself must exist there.
  while read -r anchor; do
    grep -q "id=\"$anchor\"" "$page" || fail "${page#"$help"/}: #$anchor has no target"
  done < <(grep -oE 'href="#[^"]+"' "$page" | sed -E 's/href="#//; s/"$//' | sort -u)
done
while read -r shot; do
  [ -n "$shot" ] || continue
  grep -qxF "$shot" <<<"$shown" || fail "screenshots.txt names $shot, which no page shows"
done <<<"$listed"

[ $status -eq 0 ] && echo "guide: $(ls -d "$help"/*/ | wc -l) languages, $(wc -l <<<"$expected") sections each, links resolve"
exit $status
