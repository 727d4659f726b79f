#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks that the desktop finds everything there:
# both programs, the menu entry, the theme icons at their sizes, the metainfo and the manual
# pages; the installed tester answers --version.
set -euo pipefail
build=$1
root=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  echo "(the installed tree is left in $root)" >&2
  exit 1
}

cmake --install "$build" --prefix "$root/usr" >/dev/null || fail "cmake --install failed"

id=com.tenvik.zevodu
share=$root/usr/share
for program in Zevodu portmode; do
  [ -x "$root/usr/bin/$program" ] || fail "bin/$program missing or not executable"
done
[ -f "$share/applications/$id.desktop" ] || fail "desktop entry missing"
[ -f "$share/metainfo/$id.metainfo.xml" ] || fail "metainfo missing"
[ -s "$share/icons/hicolor/scalable/apps/$id.svg" ] || fail "SVG icon missing"
grep -q '<svg' "$share/icons/hicolor/scalable/apps/$id.svg" || fail "SVG icon is no SVG"
for size in 16 22 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$png" ] || fail "PNG icon $size missing"
  # A PNG's width and height are the two big-endian words after the IHDR tag.
  read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
    awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
    fail "PNG icon $size is ${width}x${height}"
done
for page in Zevodu portmode; do
  man1=$share/man/man1/$page.1.gz
  [ -f "$man1" ] || fail "manual page $page(1) missing"
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$man1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "manual page $page(1) warns: $warnings"
done

# The installed tree as a whole, as software centres read it: the metainfo, its desktop entry
# and its icon found where the metainfo says.
appstreamcli validate-tree --no-net "$root" >/dev/null ||
  fail "$(appstreamcli validate-tree --no-net "$root" 2>&1)"

version=$("$root/usr/bin/Zevodu" --version) || fail "installed Zevodu --version failed"
[[ $version == "Zevodu "[0-9]* ]] || fail "installed Zevodu --version printed: $version"

rm -rf "$root"
