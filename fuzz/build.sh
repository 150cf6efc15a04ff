#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer (clang
# and its runtime libraries come with scripts/setup): interpreter_fuzzer, form_file_fuzzer,
# grid_layout_fuzzer, rule_file_fuzzer and settings_fuzzer in the build folder's fuzz/. Fuzzing is
# run by hand: fuzz/run.sh.
#   fuzz/build.sh [build folder]     (default: build-libfuzzer at the top of the tree)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-libfuzzer}"
jobs="${JOBS:-4}"
targets=(interpreter_fuzzer form_file_fuzzer grid_layout_fuzzer rule_file_fuzzer settings_fuzzer)

CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUM_LIBFUZZER=ON -DKESTRUM_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target "${targets[@]}" -j "$jobs"
for target in "${targets[@]}"; do echo "built $out/fuzz/$target"; done
