#!/bin/sh
# Random input over the whole program for a bounded time in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer (its own build folder):
# prints inputs and keys sent, screens reached, data changes checked and
# failures. A failure names its seed; KELVO_RANDOM_SEED=<seed> with
# build/tests/tests_robust replays it.
#
#   bench/random_run.sh [seconds] [first-seed]   (default 600 s, seed 1)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KELVO_SAN_BUILD:-$ROOT/build-san}
SECONDS_TOTAL=${1:-600}
SEED=${2:-1}
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD" --target bench_random_run support_files -j"${KELVO_JOBS:-2}" >/dev/null
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  "$BUILD/bench/bench_random_run" "$SECONDS_TOTAL" "$SEED"
