#!/usr/bin/env bash
# Builds the interpreter's libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (clang and its runtime libraries come with scripts/setup). Fuzzing is run by hand: fuzz/run.sh.
#   fuzz/build.sh [build folder]     (default: build-libfuzzer at the top of the tree)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-libfuzzer}"
jobs="${JOBS:-4}"

CC=clang CXX=clang++ cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUM_LIBFUZZER=ON -DKESTRUM_BUILD_BENCH=OFF >/dev/null
cmake --build "$out" --target interpreter_fuzzer -j "$jobs"
echo "built $out/fuzz/interpreter_fuzzer"
