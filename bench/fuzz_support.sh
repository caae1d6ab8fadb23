#!/bin/sh
# Runs the three support-file readers under libFuzzer with AddressSanitizer
# for a bounded time each: the screen library (ShowScreen), the form library
# (LocateForm/FormFieldCount/LoadFormFields) and the help file (HelpFile and
# ShowHelp). Seeds are the support files built from tests/data/support/sample
# and from assets/. Inputs that make a reader fail are written to
# <build>/fuzz/crashes/; copy them to tests/data/support/{qsl,qfl,hlp}/ so the
# support-file tests replay them.
#
#   bench/fuzz_support.sh [seconds-per-reader]   (default 60)
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${KELVO_FUZZ_BUILD:-$ROOT/build-fuzz}
SECONDS_EACH=${1:-60}
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVO_BUILD_TESTS=OFF \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link $SAN" >/dev/null
cmake --build "$BUILD" --target kelvo_forms kelvo-assets -j2

FUZZ="$BUILD/fuzz"
mkdir -p "$FUZZ/crashes" "$FUZZ/seeds"
"$BUILD/tools/kelvo-assets" build "$ROOT/tests/data/support/sample" "$FUZZ/seeds/sample" >/dev/null
"$BUILD/tools/kelvo-assets" build "$ROOT/assets" "$FUZZ/seeds/assets" >/dev/null || true

LIBS="$BUILD/libkelvo_forms.a $BUILD/libkelvo_ui.a $BUILD/libkelvo_screen.a $BUILD/libkelvo_platform.a $BUILD/libkelvo_core.a"
status=0
for reader in qsl qfl hlp; do
  ext=$(echo "$reader" | tr a-z A-Z)
  exe="$FUZZ/support_${reader}_fuzz"
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer $SAN -I"$ROOT/src" \
    "$ROOT/bench/fuzz/support_${reader}_fuzz.cpp" -Wl,--start-group $LIBS -Wl,--end-group -lncursesw -lcups -o "$exe"
  corpus="$FUZZ/corpus_$reader"
  mkdir -p "$corpus"
  for seed in "$FUZZ"/seeds/*/KELVO.$ext; do [ -f "$seed" ] && cp "$seed" "$corpus/seed_$(basename "$(dirname "$seed")")"; done
  for kept in "$ROOT/tests/data/support/$reader"/*; do [ -f "$kept" ] && cp "$kept" "$corpus/"; done
  echo "== fuzzing the $ext reader for ${SECONDS_EACH}s"
  if ! "$exe" "$corpus" -max_total_time="$SECONDS_EACH" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$FUZZ/crashes/${reader}_" -print_final_stats=1 2>"$FUZZ/${reader}.log"; then
    echo "!! the $ext reader failed; see $FUZZ/${reader}.log and $FUZZ/crashes/"
    status=1
  fi
  tail -n 12 "$FUZZ/${reader}.log" | grep -E "stat::number_of_executed_units|stat::peak_rss_mb|ERROR|SUMMARY" || true
done
exit $status
