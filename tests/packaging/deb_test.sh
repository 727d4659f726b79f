#!/usr/bin/env bash
# Builds the .deb with CPack and installs it with dpkg into a scratch root whose package database
# is a copy of this machine's: dpkg then checks the package's dependencies against the packages
# really installed here (whose libraries the scratch tester loads), without touching the real
# system. The installed tester must answer --version.
set -euo pipefail
build=$1
scratch=$(mktemp -d)
fail() {
  echo "FAIL: $*" >&2
  echo "(the package and the scratch root are left in $scratch)" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$scratch/cpack.log")"
deb=$(find "$scratch/out" -maxdepth 1 -name '*.deb' -print -quit)
[ -n "$deb" ] || fail "cpack made no .deb"

depends=$(dpkg-deb --field "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
# Found by dpkg-shlibdeps from what the tester is linked against.
for library in libc6 libstdc++6 libqt6core6 libqt6widgets6 libxlsxwriter4; do
  grep -Fxq "$library" <<<"$names" || fail "Depends lacks $library: $depends"
done

root=$scratch/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
cp /var/lib/dpkg/status "$root/var/lib/dpkg/status"
touch "$root/var/lib/dpkg/available"
if ! dpkg --root="$root" --force-not-root --log=/dev/null -i "$deb" >"$scratch/dpkg.log" 2>&1; then
  fail "dpkg -i failed: $(grep -v 'files list file' "$scratch/dpkg.log")"
fi
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' zevodu | grep -q 'install ok installed' ||
  fail "zevodu not installed in the scratch root"

for file in usr/bin/Zevodu usr/bin/portmode usr/share/applications/com.tenvik.zevodu.desktop \
  usr/share/man/man1/Zevodu.1.gz usr/share/icons/hicolor/48x48/apps/com.tenvik.zevodu.png; do
  [ -e "$root/$file" ] || fail "$file not installed by the package"
done
version=$("$root/usr/bin/Zevodu" --version) || fail "packaged Zevodu --version failed"
[[ $version == "Zevodu "[0-9]* ]] || fail "packaged Zevodu --version printed: $version"

rm -rf "$scratch"
