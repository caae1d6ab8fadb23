#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-san/, warnings as errors) and runs
# every test but the end-to-end ones, which drive the real binary in a
# terminal and take long under the sanitizers.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/install-deps.sh" --test
cmake -S "$here" -B "$here/build-san" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=ON \
  -DKELVO_SANITIZE=ON -DKELVO_WERROR=ON >/dev/null
# The test programs and what they start, not the benchmarks. The
# end-to-end suite is built (a test program left unbuilt would stand in
# ctest's list as a failing test) but not run.
targets=()
for dir in "$here"/tests/*/; do
  compgen -G "$dir*_test.cpp" >/dev/null && targets+=("tests_$(basename "$dir")")
done
cmake --build "$here/build-san" --target "${targets[@]}"
cd "$here/build-san"
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1} \
  ctest --output-on-failure -j2 -LE e2e "$@"
