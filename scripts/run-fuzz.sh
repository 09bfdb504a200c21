#!/usr/bin/env bash
# Runs every libFuzzer target for a short while from its committed corpus. New inputs go to a
# scratch folder, not into the repository: add one by hand only when it shows a fault.
set -euo pipefail
bin_dir=${1:-build/fuzz/bin}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
for target in "$bin_dir"/fuzz_*; do
  name=$(basename "$target"); name=${name#fuzz_}
  scratch=$(mktemp -d)
  echo "== $name ($seconds s)"
  "$target" -max_total_time="$seconds" -max_len=65536 "$scratch" "$root/fuzz/corpus/$name"
  rm -rf "$scratch"
done
