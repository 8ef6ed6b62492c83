#!/usr/bin/env bash
# The install step stages every deliverable of the build (component Runtime,
# what the package ships and the per-user installer copies), and each menu
# entry passes desktop-file-validate.
# Usage: install_tree_test.sh <build folder> <expected listing>
set -euo pipefail
build="$1"
expected="$2"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage/root" cmake --install "$build" --prefix /usr --component Runtime >"$stage/runtime.txt" 2>&1 || {
  cat "$stage/runtime.txt"; exit 1; }
(cd "$stage/root" && find . -mindepth 1 | LC_ALL=C sort) >"$stage/listing.txt"
if ! grep -q amplon3 "$stage/listing.txt"; then
  # Without the sister program its absence is said, not passed over.
  grep -q "Amplon 3 is not part of this build" "$stage/runtime.txt" || { echo "no line names Amplon 3's absence"; exit 1; }
fi
diff -u "$expected" "$stage/listing.txt"
for entry in "$stage"/root/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry"
done
echo "install tree: $(wc -l <"$stage/listing.txt") entries as expected"
