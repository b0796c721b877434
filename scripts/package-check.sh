#!/usr/bin/env bash
# Builds the Debian package from a build folder whose programs are built, and checks it
# as a technician's machine would use it:
#   - the guide's screenshots come from the window tests (scripts/guide-screenshots.sh);
#   - cpack builds the .deb; it holds every file the programs need, and its
#     dependencies were computed (shlibdeps) and can be met by apt;
#   - lintian finds no error; the desktop entry, the AppStream file and the udev rule
#     are valid; the manual pages format without warnings;
#   - unpacked into a scratch root (or installed with dpkg, when run as root with
#     KAVO_PACKAGE_INSTALL=dpkg), kavo-cli --version and kavo-cli read --simulate run
#     from the installed files, and the window finds its language file under the
#     installed prefix; every page and picture the guide links to is there.
# Prints one line per check and "package: N passed, M failed" at the end; exits 1
# when a check failed.
# Usage: scripts/package-check.sh [build-folder]   (default: build)
set -uo pipefail
cd "$(dirname "$0")/.."
source_dir=$(pwd)
build=$(cd "${1:-build}" && pwd) || exit 1

passed=0
failed=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/check.log

# check <name> <command...>: runs the command, counts and reports it; its output is
# shown only when it fails.
check() {
  local name=$1; shift
  if "$@" >"$log" 2>&1; then
    passed=$((passed + 1))
    echo "ok      $name"
  else
    failed=$((failed + 1))
    echo "FAILED  $name"
    sed 's/^/        /' "$log" | tail -n 40
  fi
}
# note <text>: a step that was left out, said plainly (not counted).
note() { echo "note    $*"; }

# ---- the package ----
make_screenshots() { bash scripts/guide-screenshots.sh "$build"; }
check "the guide's screenshots from the window tests" make_screenshots

deb=""
build_package() {
  cmake --build "$build" -j1 --target manual_pages package_changelog || return 1
  rm -f "$build"/kavo-programmer_*.deb
  (cd "$build" && cpack -G DEB) || return 1
  deb=$(ls "$build"/kavo-programmer_*.deb 2>/dev/null | head -n 1)
  [ -n "$deb" ] && echo "built $deb"
}
check "cpack builds the Debian package" build_package
if [ -z "$deb" ]; then
  echo "package: $passed passed, $((failed + 1)) failed"
  exit 1
fi
echo "        $(basename "$deb")"

contents() {
  local listing missing=0 path
  listing=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's#^\./#/#')
  local expected=(
    /usr/bin/kavo-programmer /usr/bin/kavo-cli /usr/bin/kavo-handset-sim
    /usr/share/kavo-programmer/languages.xml
    /usr/share/kavo-programmer/help/index.html /usr/share/kavo-programmer/help/guide.css
    /usr/share/kavo-programmer/help/de/index.html /usr/share/kavo-programmer/help/en/index.html
    /usr/share/applications/kavo-programmer.desktop
    /usr/share/icons/hicolor/scalable/apps/kavo-programmer.svg
    /usr/share/metainfo/org.kavelin.kavo_programmer.metainfo.xml
    /usr/share/man/man1/kavo-programmer.1.gz /usr/share/man/man1/kavo-cli.1.gz
    /usr/share/man/man1/kavo-handset-sim.1.gz
    /usr/lib/udev/rules.d/60-kavo-cradle.rules
    /usr/share/doc/kavo-programmer/copyright /usr/share/doc/kavo-programmer/changelog.gz
  )
  while read -r path; do
    [ -n "$path" ] && expected+=("/usr/share/kavo-programmer/help/screenshots/$path")
  done < <(grep -v '^[[:space:]]*\(#\|$\)' data/help/screenshots.txt)
  for path in "${expected[@]}"; do
    if ! grep -qxF "$path" <<<"$listing"; then
      echo "not in the package: $path"
      missing=1
    fi
  done
  return $missing
}
check "the package holds programs, data, guide, desktop files, manual pages, udev rule" contents

dependencies() {
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  echo "Depends: $depends"
  local names lib
  names=$(tr ',' '\n' <<<"$depends" | sed -E 's/^[[:space:]]*//; s/[[:space:]].*//')
  for lib in libc6 libstdc++6 libqt6widgets6 libqt6core6 libpugixml1v5; do
    grep -qxF "$lib" <<<"$names" || { echo "no dependency on $lib"; return 1; }
  done
}
check "dependencies computed by shlibdeps" dependencies

if command -v apt-get >/dev/null; then
  apt_resolves() { apt-get install --simulate --no-install-recommends "$deb"; }
  check "apt can meet the package's dependencies" apt_resolves
else
  note "apt-get is not here: the dependencies were not tried"
fi

run_lintian() {
  # Errors fail; warnings are shown.
  local out
  out=$(lintian --tag-display-limit 0 "$deb" 2>&1)
  echo "$out"
  ! grep -q '^E: ' <<<"$out"
}
if command -v lintian >/dev/null; then
  check "lintian: no errors" run_lintian
  lintian --tag-display-limit 0 "$deb" 2>/dev/null | grep '^W: ' | sed 's/^/        /'
else
  failed=$((failed + 1))
  echo "FAILED  lintian is not installed (scripts/setup-deps.sh installs it)"
fi

# ---- the installed files ----
root=$work/root
install_files() {
  if [ "$(id -u)" -eq 0 ] && [ "${KAVO_PACKAGE_INSTALL:-}" = dpkg ]; then
    root=""
    apt-get install -y --no-install-recommends "$deb"
  else
    mkdir -p "$root" && dpkg-deb -x "$deb" "$root"
  fi
}
check "install the package (${KAVO_PACKAGE_INSTALL:-scratch root})" install_files

check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/kavo-programmer.desktop"
check "appstreamcli validate --no-net" \
  appstreamcli validate --no-net "$root/usr/share/metainfo/org.kavelin.kavo_programmer.metainfo.xml"

rules=$root/usr/lib/udev/rules.d/60-kavo-cradle.rules
# The shape of every rule line: comma-separated KEY[{attr}] OP "value" pairs.
udev_lines() {
  local pair='[A-Z_]+(\{[A-Za-z0-9_]+\})?[[:space:]]*(==|!=|=|\+=|-=|:=)[[:space:]]*"[^"]*"'
  local line bad=0 count=0
  while IFS= read -r line; do
    [[ $line =~ ^[[:space:]]*(#|$) ]] && continue
    count=$((count + 1))
    if ! [[ $line =~ ^$pair([[:space:]]*,[[:space:]]*$pair)*[[:space:]]*$ ]]; then
      echo "not a rule: $line"
      bad=1
    fi
  done <"$rules"
  [ $count -gt 0 ] || { echo "no rule in $rules"; return 1; }
  # The CP210x cradle by its USB ids, to group dialout, hidden from ModemManager.
  grep -E '^SUBSYSTEM=="tty"' "$rules" | grep 'ATTRS{idVendor}=="10c4"' | grep 'ATTRS{idProduct}=="ea60"' |
    grep 'GROUP="dialout"' | grep -q 'ENV{ID_MM_DEVICE_IGNORE}="1"' ||
    { echo "no rule for the CP210x cradle (10c4:ea60) with group dialout and ID_MM_DEVICE_IGNORE"; bad=1; }
  return $bad
}
check "udev rule: every line a rule, the CP210x cradle to dialout, ModemManager off" udev_lines
if udevadm verify --help >/dev/null 2>&1; then
  check "udevadm verify" udevadm verify --resolve-names=never "$rules"
else
  note "udevadm verify is not in this udev ($(udevadm --version 2>/dev/null || echo 'not installed')): the rule was checked by its shape only"
fi

manual_pages() {
  local page warnings bad=0
  for page in kavo-programmer kavo-cli kavo-handset-sim; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
      echo "$page.1: $warnings"
      bad=1
    fi
  done
  return $bad
}
check "manual pages format without warnings" manual_pages

# The guide's pages and pictures: every local link of every page resolves.
guide_links() {
  local help=$root/usr/share/kavo-programmer/help page target bad=0 count=0
  for page in "$help"/index.html "$help"/*/index.html; do
    while read -r target; do
      case $target in http:* | https:* | mailto:* | \#*) continue ;; esac
      target=${target%%#*}
      [ -n "$target" ] || continue
      count=$((count + 1))
      if [ ! -s "$(dirname "$page")/$target" ]; then
        echo "${page#"$help"/}: $target is missing"
        bad=1
      fi
    done < <(grep -oE '(src|href)="[^"]*"' "$page" | sed -E 's/^(src|href)="//; s/"$//')
  done
  echo "$count links"
  [ $count -gt 0 ] && return $bad
}
check "every page and picture the guide links to is installed" guide_links

# Run from the installed files, with nothing of the build tree on the way: an empty
# PATH and a fresh current folder.
bin=$root/usr/bin
run_dir=$work/run
mkdir -p "$run_dir" "$work/empty"
mkdir -m 700 "$work/xdg"
version() {
  local out
  out=$(cd "$run_dir" && env PATH="$work/empty" "$bin/kavo-cli" --version) || return 1
  echo "$out"
  [ "$out" = "kavo-cli $(sed -nE 's/^project\(kavo_programmer VERSION ([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")" ]
}
check "kavo-cli --version from the installed files" version

read_simulated() {
  # The simulated handset must be the installed one: the PATH is empty.
  (cd "$run_dir" && timeout 120 env PATH="$work/empty" "$bin/kavo-cli" read --simulate --out handset.xml) || return 1
  grep -q '<wurzelKAVELIN>' "$run_dir/handset.xml" &&
    grep -q '<serialnumber value="[0-9]\{12\}"/>' "$run_dir/handset.xml"
}
check "kavo-cli read --simulate from the installed files" read_simulated

# The window reports the language file's load on standard error: "No error" when it
# found languages.xml. Found under the installed prefix, and only there: without that
# file the same start reports an error.
language_file() {
  local share=$root/usr/share/kavo-programmer out
  start_window() {
    (cd "$run_dir" && timeout 3 env PATH="$work/empty" QT_QPA_PLATFORM=offscreen \
       XDG_RUNTIME_DIR="$work/xdg" "$bin/kavo-programmer" 2>&1 || true)
  }
  out=$(start_window)
  echo "with the file: $out"
  grep -qx 'No error' <<<"$out" || return 1
  mv "$share/languages.xml" "$share/languages.xml.away"
  out=$(start_window)
  mv "$share/languages.xml.away" "$share/languages.xml"
  echo "without it: $out"
  ! grep -qx 'No error' <<<"$out"
}
if [ -x "$bin/kavo-programmer" ]; then
  check "the installed window finds its language file under the prefix" language_file
fi

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
