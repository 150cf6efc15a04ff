#!/usr/bin/env bash
# Builds the interpreter's libFuzzer target with clang, AddressSanitizer and UndefinedBehaviorSanitizer.
# Not part of the CMake build or CI: fuzzing is run by hand (see fuzz/run.sh).
#   fuzz/build.sh [build folder]     (default: build-libfuzzer at the top of the tree)
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build-libfuzzer}"
jobs="${JOBS:-4}"

# clang and its runtime libraries (libFuzzer, sanitizers) come from Debian.
packages=(clang libclang-rt-14-dev)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cxx="${CXX:-clang++}"
flags="-std=c++20 -g -O1 -fno-omit-frame-pointer -I$root -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"

# A small ninja file: one object per source, rebuilt when the source or a header it includes changed.
mkdir -p "$out"
{
  echo "cxx = $cxx"
  echo "flags = $flags"
  echo "rule cc"
  echo "  command = \$cxx \$flags -MMD -MF \$out.d -c \$in -o \$out"
  echo "  depfile = \$out.d"
  echo "  deps = gcc"
  echo "rule link"
  echo "  command = \$cxx -fsanitize=fuzzer,address,undefined \$in -o \$out"
  objects=()
  for src in "$root"/interpreter/*.cpp "$root"/platform/variant/*.cpp "$root"/tools/pasrun/value_text.cpp \
             "$root"/fuzz/interpreter_fuzzer.cpp; do
    obj="obj/$(echo "${src#"$root"/}" | tr '/' '_').o"
    objects+=("$obj")
    echo "build $obj: cc $src"
  done
  echo "build interpreter_fuzzer: link ${objects[*]}"
} >"$out/build.ninja"

ninja -C "$out" -j "$jobs"
echo "built $out/interpreter_fuzzer"
