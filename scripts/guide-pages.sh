#!/usr/bin/env bash
# Pictures of the user guide's pages as a reader sees them, for review: lays out the
# guide with its screenshots (as the package installs it) under <build>/guide/help/ and
# has headless Chromium save each language's page as <build>/guide/<language>.png.
# Needs the guide's screenshots (scripts/guide-screenshots.sh) and Chromium
# (scripts/setup-deps.sh guide).
# Usage: scripts/guide-pages.sh [build-folder]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=$build/guide

browser=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$browser" ]; then
  echo "no Chromium: run scripts/setup-deps.sh guide" >&2
  exit 1
fi
bash scripts/guide-screenshots.sh "$build" >/dev/null

rm -rf "$out"
mkdir -p "$out"
cp -r data/help "$out/help"
rm -f "$out/help/screenshots.txt"
while read -r shot; do
  mkdir -p "$out/help/screenshots/$(dirname "$shot")"
  cp "$build/screenshots/$shot" "$out/help/screenshots/$shot"
done < <(grep -v '^[[:space:]]*\(#\|$\)' data/help/screenshots.txt)

profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for page in "$out"/help/*/index.html; do
  language=$(basename "$(dirname "$page")")
  "$browser" --headless --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$profile" --hide-scrollbars --window-size=1000,"${KAVO_GUIDE_HEIGHT:-14000}" \
    --screenshot="$(pwd)/$out/$language.png" "file://$(cd "$(dirname "$page")" && pwd)/index.html" \
    >/dev/null 2>&1
  echo "$out/$language.png"
done
