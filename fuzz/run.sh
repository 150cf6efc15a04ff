#!/usr/bin/env bash
# Runs one fuzzer built by fuzz/build.sh in fork mode, collecting every finding.
#   fuzz/run.sh TARGET [seconds] [jobs]     TARGET: interpreter, form_file, grid_layout, rule_file
#                                           or settings (default: 600 seconds, 4 jobs)
# The target's working corpus grows in build-libfuzzer/runs/TARGET/corpus, seeded from its corpus
# and regressions in fuzz/ (fuzz/corpus and fuzz/regressions for the interpreter, fuzz/TARGET/...
# for the others); findings (crash-*, timeout-*, oom-*, leak-*) land in
# build-libfuzzer/runs/TARGET/findings, the log in build-libfuzzer/runs/TARGET/fuzz-<time>.log.
# A finding, once mended, goes into the target's regressions folder. Every process works in its
# own empty scratch folder under build-libfuzzer/runs/TARGET/tmp. Targets may run side by side.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${BUILD:-$root/build-libfuzzer}"
target="${1:?usage: fuzz/run.sh interpreter|form_file|grid_layout|rule_file|settings [seconds] [jobs]}"
seconds="${2:-600}"
jobs="${3:-4}"

case "$target" in
  interpreter) seeds=("$root/fuzz/corpus" "$root/fuzz/regressions") ;;
  form_file | grid_layout | rule_file | settings) seeds=("$root/fuzz/$target/corpus" "$root/fuzz/$target/regressions") ;;
  *) echo "unknown target: $target" >&2; exit 2 ;;
esac
dict=()
[ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")

run="$out/runs/$target"
mkdir -p "$run/corpus" "$run/findings" "$run/tmp"
for folder in "${seeds[@]}"; do
  [ -d "$folder" ] && find "$folder" -maxdepth 1 -type f ! -name '.*' -exec cp -n {} "$run/corpus/" \;
done
log="$run/fuzz-$(date +%Y%m%d-%H%M%S).log"

# The fuzzer works in a scratch folder of its own under TMPDIR.
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
TMPDIR="$run/tmp" "$out/fuzz/${target}_fuzzer" \
  -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=8192 \
  "${dict[@]}" -artifact_prefix="$run/findings/" \
  "$run/corpus" 2>&1 | tee "$log" | grep --line-buffered -E '^#[0-9]+:|INFO: fuzzed|crash|ERROR' || true
rm -rf "$run/tmp"
echo "log: $log"
