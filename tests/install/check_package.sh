#!/usr/bin/env bash
# The .deb of `make package`: unpacked with dpkg -x into a scratch root (no installation, no
# root rights), its files in /usr, its dependencies found by dpkg-shlibdeps, and the unpacked
# quellmark-cli and its PDF helper run from there. Exits 77 (skipped) when no package was built.
#   check_package.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
journal=$(cd "$(dirname "$0")/.." && pwd)/cli/data/journal_bare.json
deb=$(ls -t "$build"/package/quellmark_"$version"_*.deb 2>/dev/null | head -n 1 || true)
if [ -z "$deb" ]; then
  echo "no package in $build/package (make package builds it)"
  exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

dpkg-deb --info "$deb" >/dev/null
dpkg -x "$deb" "$root"
status=0
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libqt6core6 libqt6widgets6 libsqlite3-0 qt6-qpa-plugins tzdata; do
  if ! grep -q "$lib" <<<"$depends"; then
    echo "Depends lacks $lib: $depends"
    status=1
  fi
done
for f in usr/bin/quellmark usr/bin/quellmark-cli usr/libexec/quellmark/quellmark-report-pdf \
         usr/share/applications/com.quellmark.desktop.desktop usr/share/man/man1/quellmark-cli.1; do
  [ -s "$root/$f" ] || { echo "package lacks /$f"; status=1; }
done
out=$("$root/usr/bin/quellmark-cli" --version)
if [ "$out" != "$version" ]; then
  echo "unpacked quellmark-cli --version printed '$out'"
  status=1
fi
# The unpacked command line finds its unpacked helper and draws a PDF with it.
HOME="$root" XDG_DATA_HOME="$root/data" \
  "$root/usr/bin/quellmark-cli" report account --pdf --journal "$journal" > "$root/report.pdf" || status=1
if [ "$(head -c 5 "$root/report.pdf")" != "%PDF-" ]; then
  echo "unpacked quellmark-cli report --pdf did not write a PDF"
  status=1
fi
[ $status -eq 0 ] && echo "$(basename "$deb"): unpacked and ran quellmark-cli $out"
exit $status
