#!/usr/bin/env bash
# Installs the Debian packages the project needs. Packages already present are
# left alone, so a second run installs nothing.
#   scripts/setup-deps.sh          everything: build, tests, fuzzing, window
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  clang libclang-rt-14-dev            # libFuzzer and the sanitizer runtimes
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  qt6-base-dev libgl-dev              # the window
  xvfb xauth fonts-dejavu-core        # headless window tests and screenshots
  libx11-dev libxtst6                 # real X input events in the window test
  qt6-translations-l10n               # Qt's own dialog texts in the chosen language
  xdg-utils                           # opening the help page in the browser
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
