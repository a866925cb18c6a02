#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz and runs each briefly; fails on a crash.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${BH_FUZZ_SECONDS:-20}"
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DBH_FUZZ=ON -DBH_BUILD_TESTS=ON -DBH_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers

mkdir -p build-fuzz/corpus
status=0
for fuzzer in build-fuzz/tests/fuzz/*Fuzz; do
  [ -x "$fuzzer" ] || continue
  name=$(basename "$fuzzer")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  # Seed with the checked-in fixtures the parser reads.
  case "$name" in
    PlistFuzz) cp -n tests/fixtures/assets/*.plist tests/fixtures/assets/broken/*.plist "$corpus"/ 2>/dev/null || true ;;
    DateHeaderFuzz)
      printf 'Server:x\nDate:Mon, 21 Dec 2026 00:30:21 GMT\n' >"$corpus/client-form"
      printf 'Date: Thu, 01 jan 2026 00:00:05\r\n' >"$corpus/blank-lower-month" ;;
    SavedValueFuzz)
      printf 'true' >"$corpus/bool"; printf -- '-12' >"$corpus/negative"; printf '7x' >"$corpus/leading" ;;
  esac
  echo "fuzzing $name for ${seconds}s"
  if ! "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="build-fuzz/$name-" "$corpus" >"build-fuzz/$name.log" 2>&1; then
    echo "$name failed; see build-fuzz/$name.log" >&2
    tail -40 "build-fuzz/$name.log" >&2
    status=1
  fi
done
exit $status
