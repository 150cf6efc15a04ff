#!/usr/bin/env bash
# Builds the interpreter's libFuzzer target with clang, AddressSanitizer and UndefinedBehavior-
# Sanitizer. Not part of CI: run it by hand, then run.sh.
#   tests/interpreter/fuzz/build.sh [OUTPUT_DIR]   (default build-fuzz)
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
out=${1:-$root/build-fuzz}
mkdir -p "$out/obj"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I"$root")
sources=("$root"/platform/variant/*.cpp "$root"/interpreter/*.cpp "$root"/tests/interpreter/fuzz/fuzz_one.cpp
         "$root"/tests/interpreter/fuzz/fuzz_target.cpp)
printf '%s\n' "${sources[@]}" | xargs -P 4 -I{} sh -c \
  'src="$1"; shift; obj="$0/obj/$(echo "$src" | tr / _).o"; [ "$obj" -nt "$src" ] || clang++ "$@" -c "$src" -o "$obj"' \
  "$out" {} "${flags[@]}"
clang++ -fsanitize=fuzzer,address,undefined "$out"/obj/*.o -o "$out/interpreter_fuzzer"
echo "$out/interpreter_fuzzer"
