#!/usr/bin/env bash
# The Debian package builds from the install step: the programs and desktop
# files under /usr, dependencies found by dpkg-shlibdeps, no uninstaller or
# installer log (dpkg keeps the file list), no maintainer script, and menu
# entries that pass desktop-file-validate.
# Usage: package_test.sh <build folder>
set -euo pipefail
build="$1"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.txt" 2>&1 || { cat "$out/cpack.txt"; exit 1; }
deb=("$out"/lumivane_*_amd64.deb)
[ -f "${deb[0]}" ] || { echo "no package made"; cat "$out/cpack.txt"; exit 1; }
dpkg-deb -c "${deb[0]}" | awk '{print $6}' >"$out/contents.txt"
for wanted in ./usr/bin/lumivane ./usr/bin/lumivane-settings-router ./usr/share/mime/packages/lumivane.xml \
              ./usr/share/applications/lumivane.desktop ./usr/share/applications/lumivane-settings-router.desktop; do
  grep -qx "$wanted" "$out/contents.txt" || { echo "missing from the package: $wanted"; exit 1; }
done
if grep -E "uninstaller|Installer\.log|UninstallerHelper" "$out/contents.txt"; then
  echo "the package carries per-user install files"; exit 1
fi
dpkg-deb -e "${deb[0]}" "$out/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$out/control/$script" ] || { echo "the package has a $script script"; exit 1; }
done
grep -q "^Depends: .*libqt5core5a" "$out/control/control" || { echo "no dependencies found"; exit 1; }
dpkg-deb -x "${deb[0]}" "$out/root"
for entry in "$out"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry"
  grep -qE "^Exec=(lumivane|amplon3)" "$entry" || { echo "$entry: Exec does not name the program in PATH"; exit 1; }
done
echo "package: ${deb[0]##*/}, $(wc -l <"$out/contents.txt") entries"
