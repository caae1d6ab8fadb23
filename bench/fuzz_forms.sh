#!/bin/sh
# Fuzzes the form engine's formula evaluator and number/date reading with
# libFuzzer for a bounded time. Crashing inputs are left in the work folder
# and should be copied to tests/data/forms/fuzz/<target>/, where the forms
# test suite replays them.
#
#   bench/fuzz_forms.sh [seconds per target]     (default 60)
#   FUZZ_WORK=/some/dir bench/fuzz_forms.sh 300
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-60}
work=${FUZZ_WORK:-$root/build-fuzz-forms}
mkdir -p "$work"

sources="$root/src/forms/evaluate.cpp $root/src/forms/number_text.cpp $root/src/forms/field_types.cpp
 $root/src/forms/date_text.cpp $root/src/forms/stored_values.cpp $root/src/core/text.cpp
 $root/src/core/calendar.cpp $here/fuzz/forms_fuzz_stubs.cpp"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src"

status=0
for target in evaluate number; do
  bin="$work/forms_${target}_fuzz"
  echo "== building $bin"
  # shellcheck disable=SC2086
  clang++ $flags "$here/fuzz/forms_${target}_fuzz.cpp" $sources -o "$bin"
  corpus="$work/corpus_$target"
  mkdir -p "$corpus" "$work/crashes_$target"
  seeds="$root/tests/data/forms/fuzz/$target"
  echo "== fuzzing $target for $seconds s"
  if ! "$bin" -max_total_time="$seconds" -max_len=512 -timeout=10 -rss_limit_mb=1024 \
      -artifact_prefix="$work/crashes_$target/" -print_final_stats=1 "$corpus" "$seeds" \
      > "$work/fuzz_$target.log" 2>&1; then
    echo "!! $target: failure, see $work/fuzz_$target.log and $work/crashes_$target/"
    status=1
  fi
  tail -n 12 "$work/fuzz_$target.log" | grep -E "stat::|Done|ERROR|SUMMARY" || true
done
exit $status
