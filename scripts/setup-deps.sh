#!/usr/bin/env bash
# Installs the Debian packages the project needs. Packages already present are
# left alone, so a second run installs nothing.
#   scripts/setup-deps.sh          everything: build, tests, fuzzing, window, package
#   scripts/setup-deps.sh guide    the same and a headless browser for the guide's pages
# Runs apt as root, or through sudo for any other user.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  ccache                              # the compiler cache of the test script
  clang                               # fuzzing; its runtime package follows below
  libgtest-dev libgmock-dev libbenchmark-dev
  libpugixml-dev
  libsqlitecpp-dev libpqxx-dev        # the handset register: SQLite, PostgreSQL
  postgresql                          # the register tests' own PostgreSQL server
  qt6-base-dev libgl-dev              # the window
  xvfb xauth fonts-dejavu-core        # headless window tests and screenshots
  libx11-dev libxtst6                 # real X input events in the window test
  qt6-translations-l10n               # Qt's own dialog texts in the chosen language
  xdg-utils                           # opening the help page in the browser
  dpkg-dev                            # the Debian package (cpack, dpkg-shlibdeps)
  lintian desktop-file-utils appstream udev man-db   # checks of the package
  gnumeric                            # ssconvert: the apply report read as a spreadsheet
)
# scripts/setup-deps.sh guide: also a headless browser, for pictures of the guide's
# pages (scripts/guide-pages.sh).
if [ "${1:-}" = guide ]; then
  packages+=(chromium)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
updated=no

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# True when apt knows an installable version of the package.
available() {
  LC_ALL=C apt-cache policy "$1" 2>/dev/null |
    grep -qE '^[[:space:]]*Candidate:[[:space:]]*[^([:space:]]'
}

apt_update() {
  if [ "$updated" = no ]; then
    "${sudo_cmd[@]}" apt-get update -qq
    updated=yes
  fi
}

install() {
  echo "Installing: $*"
  apt_update
  # Through env, because sudo does not pass the caller's environment on.
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "$@"
}

missing=()
for p in "${packages[@]}"; do
  if ! installed "$p"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  install "${missing[@]}"
fi

# libFuzzer and the sanitizer runtimes come in a package named after clang's major
# version, so it is chosen only once clang is there: whatever version the release ships.
major=$( { clang --version 2>/dev/null || true; } |
          sed -nE 's/.*clang version ([0-9]+).*/\1/p' | sed -n 1p)
if [ -z "$major" ]; then
  major=$(clang -dumpversion 2>/dev/null | cut -d. -f1 || true)
fi
if [ -z "$major" ]; then
  echo "setup-deps: cannot tell the version of clang; install clang's runtime package" \
       "(libclang-rt-<version>-dev) by hand for the fuzz and sanitizer builds." >&2
  exit 0
fi
runtime=libclang-rt-$major-dev
if ! installed "$runtime"; then
  if ! available "$runtime"; then
    apt_update
  fi
  if available "$runtime"; then
    install "$runtime"
  else
    echo "setup-deps: there is no package $runtime for clang $major; its runtimes (libFuzzer," \
         "sanitizers) may come with libclang-common-$major-dev instead. If the fuzz build" \
         "fails to link, install the package that holds them for this release." >&2
  fi
fi
