#!/usr/bin/env bash
# Runs the interpreter's fuzzer for a while from an empty working folder (so that no used unit is
# read from disk), seeded with seeds/ and the regressions, with the language's words as dictionary.
# Findings land in the output folder; every one that is fixed goes to regressions/.
#   tests/interpreter/fuzz/run.sh SECONDS [JOBS] [OUTPUT_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
seconds=${1:?seconds}
jobs=${2:-1}
out=${3:-$root/build-fuzz}
fuzzer="$out/interpreter_fuzzer"
[ -x "$fuzzer" ] || "$here/build.sh" "$out"
mkdir -p "$out/corpus" "$out/findings" "$out/cwd"
cp -n "$here"/seeds/* "$here"/regressions/* "$out/corpus/" 2>/dev/null || true
cd "$out/cwd"
exec "$fuzzer" "$out/corpus" -dict="$here/pascal.dict" -max_len=2048 -timeout=20 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -fork="$jobs" -ignore_timeouts=1 -ignore_crashes=1 -ignore_ooms=1 -artifact_prefix="$out/findings/" -print_final_stats=1
