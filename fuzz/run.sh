#!/usr/bin/env bash
# Runs the interpreter fuzzer built by fuzz/build.sh in fork mode, collecting every finding.
#   fuzz/run.sh [seconds] [jobs]      (default: 600 seconds, 4 jobs)
# The working corpus grows in build-libfuzzer/corpus (seeded from fuzz/corpus and fuzz/regressions);
# findings (crash-*, timeout-*, oom-*) land in build-libfuzzer/findings; the log in
# build-libfuzzer/fuzz-<time>.log. A finding, once mended, goes into fuzz/regressions.
# Every process works in its own empty scratch folder under build-libfuzzer/tmp.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${BUILD:-$root/build-libfuzzer}"
seconds="${1:-600}"
jobs="${2:-4}"

mkdir -p "$out/corpus" "$out/findings" "$out/tmp"
cp -n "$root"/fuzz/corpus/* "$root"/fuzz/regressions/* "$out/corpus/"
log="$out/fuzz-$(date +%Y%m%d-%H%M%S).log"

# The fuzzer works in a scratch folder of its own under TMPDIR.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
TMPDIR="$out/tmp" "$out/fuzz/interpreter_fuzzer" \
  -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=8192 \
  -dict="$root/fuzz/interpreter.dict" -artifact_prefix="$out/findings/" \
  "$out/corpus" 2>&1 | tee "$log" | grep --line-buffered -E '^#[0-9]+:|INFO: fuzzed|crash|ERROR' || true
rm -rf "$out/tmp"
echo "log: $log"
