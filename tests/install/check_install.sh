#!/usr/bin/env bash
# cmake --install into a scratch prefix: the binaries in bin/, the PDF helper in libexec/, the
# desktop entry, the AppStream metainfo, the icons and the man page where the freedesktop
# conventions look for them; the desktop entry and the metainfo pass their validators; the
# installed command line runs.
#   check_install.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

id=com.quellmark.desktop
expected=(
  bin/quellmark
  bin/quellmark-cli
  libexec/quellmark/quellmark-report-pdf
  share/applications/$id.desktop
  share/metainfo/$id.metainfo.xml
  share/icons/hicolor/scalable/apps/$id.svg
  share/man/man1/quellmark-cli.1
)
for size in 16 24 32 48 64 128 256 512; do
  expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done
status=0
for f in "${expected[@]}"; do
  if [ ! -s "$prefix/$f" ]; then
    echo "missing after install: $f"
    status=1
  fi
done
for size in 16 24 32 48 64 128 256 512; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || continue
  # The PNG header's width and height.
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  if [ "$dims" != "${size}x${size}" ]; then
    echo "icon ${size}x${size} is $dims"
    status=1
  fi
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || status=1
appstreamcli validate --no-net --explain "$prefix/share/metainfo/$id.metainfo.xml" || status=1
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" || { echo "metainfo release is not $version"; status=1; }
# The man page formats without warnings.
warnings=$(groff -man -ww -z "$prefix/share/man/man1/quellmark-cli.1" 2>&1)
if [ -n "$warnings" ]; then
  echo "man page: $warnings"
  status=1
fi
out=$("$prefix/bin/quellmark-cli" --version)
if [ "$out" != "$version" ]; then
  echo "installed quellmark-cli --version printed '$out'"
  status=1
fi
exit $status
