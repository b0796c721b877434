#!/usr/bin/env bash
# The user guide in data/help: every language's guide has the same sections (the ids of
# its headings, in the same order), so that a translation can follow the English one
# section by section; every local link and picture resolves; the pictures are the
# window tests' screenshots named in screenshots.txt, and each of those is shown.
# Usage: check_guide.sh <help folder>
set -uo pipefail
help=${1:?usage: check_guide.sh <help folder>}
status=0
fail() { echo "FAIL: $*"; status=1; }

ids() { grep -oE '<h[23][^>]* id="[^"]+"' "$1" | sed -E 's/.*id="([^"]+)"/\1/'; }

reference=$help/en/index.html
[ -s "$reference" ] || fail "no English guide"
[ -s "$help/de/index.html" ] || fail "no German guide"
expected=$(ids "$reference")
[ "$(wc -l <<<"$expected")" -ge 10 ] || fail "the English guide has fewer than 10 sections"
for page in "$help"/*/index.html; do
  language=$(basename "$(dirname "$page")")
  if [ "$(ids "$page")" != "$expected" ]; then
    fail "$language: its sections differ from the English guide's:"
    diff <(echo "$expected") <(ids "$page") | sed 's/^/      /'
  fi
  grep -q "<html lang=\"$language\"" "$page" || fail "$language: <html lang> is not \"$language\""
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
