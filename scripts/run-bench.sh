#!/usr/bin/env bash
# Runs the benchmarks (Google Benchmark) and the whole-journal comparisons that need files:
# loading the generated 100k journal against node's JSON.parse of the same file, and the resident
# size of the loaded journal against its compact JSON.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin="$root/build/release/bin"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bin/quellmark_bench" --benchmark_counters_tabular=true "$@"

echo
echo "== Whole-journal comparisons (generated, 100k trades)"
"$bin/quellmark_journal_tool" generate 100000 42 "$work/journal.json"
"$bin/quellmark_journal_tool" generate 100000 42 "$work/compact.json" --compact
echo "journal.json: $(stat -c %s "$work/journal.json") bytes; compact: $(stat -c %s "$work/compact.json") bytes"
if command -v node >/dev/null 2>&1; then
  node -e '
    const fs = require("fs");
    const text = fs.readFileSync(process.argv[1], "utf8");
    const t0 = process.hrtime.bigint();
    JSON.parse(text);
    console.log("node JSON.parse: " + (Number(process.hrtime.bigint() - t0) / 1e6).toFixed(0) + " ms");
  ' "$work/journal.json"
fi
/usr/bin/time -f "quellmark load (read + parse + decode + validate + normalise): %e s wall, peak resident %M KB" \
  "$bin/quellmark_journal_tool" load "$work/journal.json"
