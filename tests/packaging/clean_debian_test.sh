#!/usr/bin/env bash
# Installs the .deb on a clean Debian 12: a minimal bookworm made by debootstrap in the build
# tree, where apt must find every dependency the package names. The installed tester must start,
# judge the example recordings, print a report of a saved job and open its window. Needs root
# (debootstrap, chroot) and the Debian mirror; the scratch root stays behind only on failure.
# Usage: clean_debian_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
mirror=${ZEVODU_DEBIAN_MIRROR:-http://deb.debian.org/debian}
scratch=$build/clean-debian
root=$scratch/root
fail() {
  echo "FAIL: $*" >&2
  echo "(the scratch root is left in $root)" >&2
  exit 1
}
mounted=()
cleanup() {
  local m
  for m in "${mounted[@]}"; do umount -l "$m" 2>/dev/null || true; done
}
trap cleanup EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

cleanup_old() {
  local m
  for m in proc dev/pts dev sys; do umount -l "$root/$m" 2>/dev/null || true; done
  rm -rf "$scratch"
}
cleanup_old
mkdir -p "$scratch/out"

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' -print -quit)
[ -n "$deb" ] || fail "cpack made no .deb"

echo "Making a minimal Debian 12 in $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$scratch/debootstrap.log" 2>&1 ||
  fail "debootstrap failed: $(tail -n 20 "$scratch/debootstrap.log")"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mkdir -p "$root/tmp/zevodu/job" "$root/tmp/zevodu/out"
cp "$deb" "$root/tmp/zevodu/zevodu.deb"
"$build/tests/packaging/make_example_job" "$root/tmp/zevodu/job" || fail "no example job made"

echo "Installing the package with apt"
in_root apt-get update -q >"$scratch/apt.log" 2>&1 || fail "apt-get update: $(tail -n 20 "$scratch/apt.log")"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q /tmp/zevodu/zevodu.deb \
  >>"$scratch/apt.log" 2>&1 || fail "apt-get install: $(tail -n 30 "$scratch/apt.log")"

version=$(in_root Zevodu --version) || fail "Zevodu --version failed"
[[ $version == "Zevodu "[0-9]* ]] || fail "Zevodu --version printed: $version"
echo "Installed: $version"
in_root sh -c 'command -v portmode' >/dev/null || fail "portmode is not on the PATH"
for file in usr/share/applications/com.tenvik.zevodu.desktop \
  usr/share/icons/hicolor/scalable/apps/com.tenvik.zevodu.svg \
  usr/share/icons/hicolor/48x48/apps/com.tenvik.zevodu.png \
  usr/share/metainfo/com.tenvik.zevodu.metainfo.xml \
  usr/share/man/man1/Zevodu.1.gz usr/share/man/man1/portmode.1.gz \
  usr/share/doc/zevodu/examples/quiet_tank.raw; do
  [ -f "$root/$file" ] || fail "$file not installed by the package"
done

# The verdicts of the installed program on the example recordings it ships with.
examples=/usr/share/doc/zevodu/examples
verdict() {
  in_root env XDG_CONFIG_HOME=/tmp/zevodu/config Zevodu --replay-reference "$examples/$1" \
    --replay-test "$examples/$2" | awk -F'\t' '$1 == "result" { print $2 }'
}
[ "$(verdict quiet_tank.raw tight_tank.raw)" = GOOD ] || fail "a tight tank was not judged GOOD"
[ "$(verdict quiet_tank.raw leaking_tank.raw)" = FAIL ] || fail "a leaking tank was not judged FAIL"

# The report of a saved job, as PDF; the fonts come from the package's dependencies.
in_root env XDG_CONFIG_HOME=/tmp/zevodu/config QT_QPA_PLATFORM=offscreen Zevodu \
  --report /tmp/zevodu/job/tank-test.usr --tank 1 --output /tmp/zevodu/out/tank1.pdf \
  >"$scratch/report.log" 2>&1 || fail "--report failed: $(cat "$scratch/report.log")"
text=$(pdftotext "$root/tmp/zevodu/out/tank1.pdf" -) || fail "the report is no PDF"
for expected in "PLOT OF VERIZO TEST DATA" "Acme Fuel" "North diesel" "TEST RESULT"; do
  grep -Fq "$expected" <<<"$text" || fail "the report lacks \"$expected\": $text"
done

# The window opens and stays up until stopped.
status=0
in_root env XDG_CONFIG_HOME=/tmp/zevodu/config XDG_RUNTIME_DIR=/tmp/zevodu QT_QPA_PLATFORM=offscreen \
  timeout 5 Zevodu >"$scratch/window.log" 2>&1 || status=$?
[ "$status" -eq 124 ] || fail "the window did not stay up (exit $status): $(cat "$scratch/window.log")"

cleanup
mounted=()
cleanup_old
echo "The package installs and works on a clean Debian 12."
