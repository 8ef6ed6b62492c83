#!/usr/bin/env bash
# The Debian package builds from the install step: the programs (the
# uninstaller among them), their manual pages and desktop files under /usr,
# the copyright and changelog (which names no per-user installer), the
# helper's polkit action (a password at every run), dependencies found by
# dpkg-shlibdeps, no installer log (dpkg keeps the file list) and no
# per-user installer, no maintainer script, the variable-data folder of the
# machine-wide camera-profile database (/var/lib/lumivane, empty), menu
# entries that pass desktop-file-validate, and no error or warning of
# lintian (installed by scripts/install-deps); the package, its menu entries
# and its program all name the one version the build was configured with.
# Usage: package_test.sh <build folder> <version> [shared]
# shared: the build's own libraries are shared libraries that stay in the
# build (the sanitizer build), which its programs find through a run path
# there; lintian's tag for that run path is then expected, not a fault.
set -euo pipefail
build="$1"
version="$2"
lintian_options=(--no-tag-display-limit)
[ "${3:-}" != "shared" ] || lintian_options+=(--suppress-tags custom-library-search-path)
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
cpack --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.txt" 2>&1 || { cat "$out/cpack.txt"; exit 1; }
deb=("$out"/lumivane_*_amd64.deb)
[ -f "${deb[0]}" ] || { echo "no package made"; cat "$out/cpack.txt"; exit 1; }
dpkg-deb -c "${deb[0]}" >"$out/listing.txt"
awk '{print $6}' "$out/listing.txt" >"$out/contents.txt"
for wanted in ./usr/bin/lumivane ./usr/bin/lumivane-settings-router ./usr/bin/lumivane-uninstaller \
              ./usr/lib/lumivane/UninstallerHelper ./usr/lib/lumivane/modules/lumivane-video-capture.so ./usr/lib/lumivane/modules/lumivane-program.so \
              ./usr/share/mime/packages/lumivane.xml \
              ./usr/share/applications/lumivane.desktop ./usr/share/applications/lumivane-settings-router.desktop \
              ./usr/share/man/man1/lumivane.1.gz ./usr/share/man/man1/lumivane-settings-router.1.gz \
              ./usr/share/man/man1/lumivane-uninstaller.1.gz \
              ./usr/share/doc/lumivane/copyright ./usr/share/doc/lumivane/changelog.gz \
              ./usr/share/polkit-1/actions/com.lumivanesoftware.installer.policy \
              ./var/lib/lumivane/; do
  grep -qx "$wanted" "$out/contents.txt" || { echo "missing from the package: $wanted"; exit 1; }
done
if grep -q ./usr/bin/amplon3 "$out/contents.txt"; then
  grep -qx ./usr/share/man/man1/amplon3.1.gz "$out/contents.txt" || { echo "amplon3 has no manual page"; exit 1; }
  # Its built-in settings: the neutral setting and the document sizes (the
  # listing's names end at a blank: the whole lines are looked at).
  for wanted in "./usr/share/amplon3/Amplon/Factory Default.r1o" ./usr/share/amplon3/Size-Presets/Default.r1o \
                "./usr/share/amplon3/Size-Presets/Print 01.r1o" "./usr/share/amplon3/Size-Presets/Screen 01.r1o"; do
    grep -qF " $wanted" "$out/listing.txt" || { echo "missing from the package: $wanted"; exit 1; }
  done
fi
if grep -E "Installer\.log|lumivane-installer" "$out/contents.txt"; then
  echo "the package carries an installer log or the per-user installer"; exit 1
fi
dpkg-deb -e "${deb[0]}" "$out/control"
for script in preinst postinst prerm postrm; do
  [ ! -e "$out/control/$script" ] || { echo "the package has a $script script"; exit 1; }
done
grep -q "^Depends: .*libqt5core5a" "$out/control/control" || { echo "no dependencies found"; exit 1; }
[ "$(dpkg-deb -f "${deb[0]}" Version)" = "$version" ] || { echo "package version $(dpkg-deb -f "${deb[0]}" Version), not $version"; exit 1; }
[ "${deb[0]##*/}" = "lumivane_${version}_amd64.deb" ] || { echo "package named ${deb[0]##*/}"; exit 1; }
dpkg-deb -x "${deb[0]}" "$out/root"
# The changelog speaks of what the package carries: no per-user installer.
if zcat "$out/root/usr/share/doc/lumivane/changelog.gz" | grep -qi "per-user"; then
  echo "the changelog names an installer the package does not carry"; exit 1
fi
grep -q "<allow_active>auth_admin</allow_active>" "$out/root/usr/share/polkit-1/actions/com.lumivanesoftware.installer.policy" ||
  { echo "the helper's action keeps an authorization between runs"; exit 1; }
said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$out/root/usr/bin/lumivane" --version)"
[ "$said" = "Lumivane X7 $version" ] || { echo "the packaged program says '$said'"; exit 1; }
for page in lumivane lumivane-settings-router lumivane-uninstaller; do
  zcat "$out/root/usr/share/man/man1/$page.1.gz" | head -1 | grep -qF "\"Lumivane X7 $version\"" ||
    { echo "the manual page of $page does not name version $version"; exit 1; }
done
for entry in "$out"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry"
  grep -qE "^Exec=(lumivane|amplon3)" "$entry" || { echo "$entry: Exec does not name the program in PATH"; exit 1; }
  case "${entry##*/}" in
    lumivane*.desktop|amplon3.desktop)
      grep -qx "X-Lumivane-Version=$version" "$entry" || { echo "$entry: not marked with version $version"; exit 1; } ;;
  esac
done
if command -v lintian >/dev/null; then
  # Errors and warnings fail; what lintian only informs of is shown.
  lintian "${lintian_options[@]}" "${deb[0]}" >"$out/lintian.txt" 2>&1 || true
  cat "$out/lintian.txt"
  if grep -E "^(E|W): " "$out/lintian.txt"; then
    echo "lintian finds errors or warnings"; exit 1
  fi
else
  echo "lintian is not installed (scripts/install-deps installs it): not checked"
  [ -z "${CI:-}" ] || exit 1
fi
echo "package: ${deb[0]##*/}, $(wc -l <"$out/contents.txt") entries"
