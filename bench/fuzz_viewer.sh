#!/bin/sh
# Fuzzes the report viewer's file reading (BrowseTextFile) with libFuzzer
# and the address and undefined-behaviour sanitizers for a bounded time.
# The seeds are small text files of every kind (long lines past the
# viewer's buffer, tabs, form feeds, CR, no last newline) and the inputs
# kept in tests/data/viewer/; an input that makes the viewer fail is
# copied there, where the data-screen tests replay it.
#
#   bench/fuzz_viewer.sh [seconds]     (default 60)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
work=${FUZZ_WORK:-$root/build-fuzz-viewer}
mkdir -p "$work/corpus" "$work/crashes"
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I$root/src"
sources="$root/src/data_screens/report/report_viewer.cpp $(ls "$root"/src/core/*.cpp "$root"/src/platform/*.cpp \
  "$root"/src/screen/*.cpp "$root"/src/shell/ui/*.cpp)"
bin="$work/report_viewer_fuzz"
echo "== building $bin"
# shellcheck disable=SC2086
clang++ $flags "$root/bench/fuzz/report_viewer_fuzz.cpp" $sources -lncursesw -lcups -o "$bin"

c="$work/corpus"
printf 'line one\nline two\n\tTabbed\tcolumns\n\fNext page\n' > "$c/seed_plain"
printf 'no last newline' > "$c/seed_open"
printf 'cr\rcr\r\r\n' > "$c/seed_cr"
head -c 70000 /dev/zero | tr '\0' 'A' > "$c/seed_long_line"
i=0; : > "$c/seed_many_lines"; while [ $i -lt 3000 ]; do echo "row $i	of a long report" >> "$c/seed_many_lines"; i=$((i + 1)); done
for kept in "$root"/tests/data/viewer/*; do [ -f "$kept" ] && cp "$kept" "$c/"; done

echo "== fuzzing the report viewer for ${seconds}s"
status=0
if ! "$bin" -max_total_time="$seconds" -max_len=100000 -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$work/crashes/" -print_final_stats=1 "$c" > "$work/fuzz_viewer.log" 2>&1; then
  echo "!! the report viewer failed; see $work/fuzz_viewer.log"
  status=1
fi
tail -n 12 "$work/fuzz_viewer.log" | grep -E "stat::|ERROR|SUMMARY" || true
mkdir -p "$root/tests/data/viewer"
for found in "$work"/crashes/*; do
  [ -f "$found" ] || continue
  cp "$found" "$root/tests/data/viewer/fuzz_$(basename "$found")"
  echo "kept fuzz_$(basename "$found") in tests/data/viewer/"
done
exit $status
