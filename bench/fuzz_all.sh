#!/bin/sh
# Runs every fuzz target for a bounded time each (the table and index
# readers, the formula evaluator and the number reader, the three
# support-file readers, the report viewer; the help viewer's file reading
# is the help-file target) and reports executions and failing inputs per
# target. Each script keeps or names its failing inputs as it says; the
# exit status is 1 when any target failed.
#
#   bench/fuzz_all.sh [seconds per target]     (default 60)
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
seconds=${1:-60}
out=${FUZZ_ALL_WORK:-$root/build-fuzz-all}
rm -rf "$out"
mkdir -p "$out"
support_build=${KELVO_FUZZ_BUILD:-$root/build-fuzz}
rm -rf "$support_build/fuzz/crashes"

status=0
FUZZ_WORK="$out/db" "$here/fuzz_db.sh" "$seconds" > "$out/db.txt" 2>&1 || status=1
FUZZ_WORK="$out/forms" "$here/fuzz_forms.sh" "$seconds" > "$out/forms.txt" 2>&1 || status=1
KELVO_FUZZ_BUILD="$support_build" "$here/fuzz_support.sh" "$seconds" > "$out/support.txt" 2>&1 || status=1
FUZZ_WORK="$out/viewer" "$here/fuzz_viewer.sh" "$seconds" > "$out/viewer.txt" 2>&1 || status=1

# Executions: the final statistics, else the last progress line.
execs() {
  [ -f "$1" ] || { echo "not run"; return; }
  n=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$1" | tail -n 1 | grep -o '[0-9]*$')
  [ -n "$n" ] || n=$(grep -o '^#[0-9]*' "$1" | tail -n 1 | tr -d '#')
  echo "${n:-0}"
}
failures() { ls "$@" 2>/dev/null | wc -l; }

printf '%-22s %14s %10s\n' target executions failures
report() { printf '%-22s %14s %10s\n' "$1" "$2" "$3"; }
report table_reader "$(execs "$out/db/fuzz_table_reader.log")" "$(failures "$out"/db/artifacts_table_reader/*)"
report index_reader "$(execs "$out/db/fuzz_index_reader.log")" "$(failures "$out"/db/artifacts_index_reader/*)"
report formula_evaluator "$(execs "$out/forms/fuzz_evaluate.log")" "$(failures "$out"/forms/crashes_evaluate/*)"
report number_reader "$(execs "$out/forms/fuzz_number.log")" "$(failures "$out"/forms/crashes_number/*)"
for reader in qsl qfl hlp; do
  report "support_$reader" "$(execs "$support_build/fuzz/$reader.log")" \
    "$(failures "$support_build"/fuzz/crashes/"${reader}"_*)"
done
report report_viewer "$(execs "$out/viewer/fuzz_viewer.log")" "$(failures "$out"/viewer/crashes/*)"
[ $status -eq 0 ] || echo "a target failed or did not build: see $out/*.txt"
exit $status
