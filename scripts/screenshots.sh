#!/usr/bin/env bash
# Renders every screen and overlay into PNG files under build/screenshots/ for review by eye.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$root/build/release/bin/quellmark_screenshots"
out="$root/build/screenshots"
mkdir -p "$out"
if [ ! -x "$tool" ]; then
  echo "quellmark_screenshots is not built yet"
  exit 0
fi
QT_QPA_PLATFORM=offscreen "$tool" "$out"
# The dashboard again at a device pixel ratio of 2.
QT_QPA_PLATFORM=offscreen QT_SCALE_FACTOR=2 "$tool" "$out" --hidpi
echo "screenshots written to $out"
