#!/bin/sh
# Builds the dBASE engine's fuzz targets (table reader and index reader)
# with libFuzzer and the address and undefined-behaviour sanitizers, and
# runs each for a bounded time. Inputs that crash are copied into
# tests/data/db/ as fixtures (fuzz_crash_*), where a test opens them.
#
#   bench/fuzz_db.sh [seconds per target]     (default 60, or $FUZZ_SECONDS)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-${FUZZ_SECONDS:-60}}
work=${FUZZ_WORK:-${TMPDIR:-/tmp}/kelvo-fuzz}
cxx=${CXX_FUZZ:-clang++}
mkdir -p "$work"

engine="$root/src/datastore/db/*.cpp"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src"

status=0
for target in table_reader index_reader; do
  echo "== building fuzz_$target"
  # shellcheck disable=SC2086
  $cxx $flags -o "$work/fuzz_$target" "$root/bench/fuzz/fuzz_$target.cpp" \
      "$root/src/core/file_access.cpp" $engine
  corpus="$work/corpus_$target"
  mkdir -p "$corpus"
  case $target in
    table_reader) ext=dbf ;;
    index_reader) ext=ndx ;;
  esac
  for seed in "$root"/tests/data/db/*."$ext"; do
    [ -f "$seed" ] && cp "$seed" "$corpus/"
  done
  echo "== running fuzz_$target for ${seconds}s"
  artifacts="$work/artifacts_$target/"
  mkdir -p "$artifacts"
  if ! "$work/fuzz_$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
        -rss_limit_mb=2048 -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" \
        > "$work/fuzz_$target.log" 2>&1; then
    status=1
    echo "fuzz_$target found a failing input; log: $work/fuzz_$target.log"
  fi
  tail -n 12 "$work/fuzz_$target.log"
  for found in "$artifacts"*; do
    [ -f "$found" ] || continue
    name="fuzz_crash_${target}_$(basename "$found" | tr -c 'A-Za-z0-9_\n' '_').$ext"
    cp "$found" "$root/tests/data/db/$name"
    echo "kept $name in tests/data/db/"
  done
done
exit $status
