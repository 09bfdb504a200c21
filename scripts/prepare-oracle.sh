#!/usr/bin/env bash
# Installs the npm package decimal.js into the build folder: the differential test of our
# decimal arithmetic runs it as an oracle. Without node or npm (or the registry) the test skips itself.
set -u
build_dir=${1:-build/release}
oracle="$build_dir/oracle"
if [ -d "$oracle/node_modules/decimal.js" ]; then exit 0; fi
if ! command -v npm >/dev/null 2>&1 || ! command -v node >/dev/null 2>&1; then
  echo "note: node/npm not found; the decimal oracle test will be skipped"
  exit 0
fi
mkdir -p "$oracle"
if ! (cd "$oracle" && npm install --silent --no-audit --no-fund --prefix . decimal.js@10 >/dev/null 2>&1); then
  echo "note: could not install decimal.js; the decimal oracle test will be skipped"
fi
exit 0
