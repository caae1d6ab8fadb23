#!/usr/bin/env bash
# Idle cost and responsiveness of the program in a real terminal (tmux):
#   - CPU used by the idle main menu over 10 seconds (target: well under 1%
#     of one core),
#   - bytes written to the terminal for one highlight move (only the cells
#     that changed should go out),
#   - time from a key to the first byte of the updated screen.
#
# Usage: bench/idle_cpu.sh [program [data-dir [program arguments...]]]
#   program   the binary to start (default: build/kelvo beside this script)
#   data-dir  a directory whose files are copied into the scratch directory
#             the program runs in (default: none, a fresh start)
# Environment:
#   READY_TEXT   text that shows the screen is up (default: the main menu title)
#   SETUP_KEYS   tmux keys sent when READY_TEXT does not show within 10 s,
#                e.g. to get past the first-run configuration (default: F10)
#   MOVE_KEYS    two tmux keys that move the highlight and back (default: Down Up)
#   IDLE_SECONDS how long to measure the idle CPU (default: 10)
#   TERM_NAME    TERM for the program (default: xterm-256color)
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
program="${1:-$here/../build/kelvo}"
data_dir="${2:-}"
shift $(( $# > 2 ? 2 : $# ))
program_args=""
for a in "$@"; do program_args+=" '$a'"; done
ready_text="${READY_TEXT:-Kelvo Manager Main Menu}"
setup_keys="${SETUP_KEYS:-F10}"
read -r -a move_keys <<<"${MOVE_KEYS:-Down Up}"
idle_seconds="${IDLE_SECONDS:-10}"
term_name="${TERM_NAME:-xterm-256color}"

command -v tmux >/dev/null || { echo "idle_cpu: tmux is not installed" >&2; exit 2; }
[ -x "$program" ] || { echo "idle_cpu: no program at $program (build it first)" >&2; exit 2; }
program="$(cd "$(dirname "$program")" && pwd)/$(basename "$program")"

work="$(mktemp -d "${TMPDIR:-/tmp}/kelvo-bench.XXXXXX")"
socket="kelvo-bench-$$"
conf="$work/tmux.conf"
out="$work/pane-output"
printf 'set -g status off\nset -g remain-on-exit on\nset -g escape-time 0\n' >"$conf"
tmx() { env -u TMUX tmux -L "$socket" -f "$conf" "$@"; }
cleanup() {
  local socket_path
  socket_path="$(tmx display-message -p '#{socket_path}' 2>/dev/null || true)"
  tmx kill-server >/dev/null 2>&1 || true
  [ -n "$socket_path" ] && rm -f "$socket_path"
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/data"
if [ -n "$data_dir" ]; then cp -r "$data_dir"/. "$work/data/"; fi
: >"$out"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
size_of() { stat -c %s "$out"; }
screen() { tmx capture-pane -p -t main; }
wait_for_text() {  # text timeout_seconds
  local end=$(( $(now_ms) + $2 * 1000 ))
  while [ "$(now_ms)" -lt "$end" ]; do
    screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  return 1
}
# Waits until the program has written nothing for 300 ms.
wait_quiet() {
  local last; last=$(size_of); local since; since=$(now_ms)
  while [ $(( $(now_ms) - since )) -lt 300 ]; do
    sleep 0.02
    local s; s=$(size_of)
    if [ "$s" != "$last" ]; then last=$s; since=$(now_ms); fi
  done
}

tmx new-session -d -s main -x 80 -y 25 -c "$work/data" \
  "exec env TERM=$term_name LANG=C.UTF-8 LC_ALL=C.UTF-8 '$program'$program_args"
tmx pipe-pane -t main -o "cat >> '$out'"

if ! wait_for_text "$ready_text" 10; then
  for k in $setup_keys; do tmx send-keys -t main "$k"; sleep 0.3; done
  if ! wait_for_text "$ready_text" 10; then
    echo "idle_cpu: \"$ready_text\" did not appear; the screen shows:" >&2
    screen >&2
    exit 1
  fi
fi
pid="$(tmx display-message -p -t main '#{pane_pid}')"
wait_quiet

# ---- Idle CPU -------------------------------------------------------------
# CPU time in nanoseconds: the scheduler's own count when the kernel
# offers it, else user + system clock ticks.
if [ -r "/proc/$pid/schedstat" ]; then
  cpu_ns() { awk '{ print $1 }' "/proc/$pid/schedstat"; }
else
  hz="$(getconf CLK_TCK)"
  cpu_ns() { awk -v hz="$hz" '{ printf "%.0f", ($14 + $15) * 1e9 / hz }' "/proc/$pid/stat"; }
fi
t0="$(cpu_ns)"; w0="$(now_ms)"; b0="$(size_of)"
sleep "$idle_seconds"
t1="$(cpu_ns)"; w1="$(now_ms)"; b1="$(size_of)"
idle_pct="$(awk -v ns=$((t1 - t0)) -v ms=$((w1 - w0)) 'BEGIN { printf "%.2f", 100 * ns / 1e6 / ms }')"
idle_bytes=$((b1 - b0))

# ---- Bytes and latency per highlight move -----------------------------------
moves=10
latencies=()
bytes=()
for ((i = 0; i < moves; i++)); do
  k="${move_keys[$((i % ${#move_keys[@]}))]}"
  wait_quiet
  before="$(size_of)"
  start="$(date +%s%N)"
  tmx send-keys -t main "$k"
  while [ "$(size_of)" = "$before" ]; do
    if [ $(( ($(date +%s%N) - start) / 1000000 )) -gt 3000 ]; then
      echo "idle_cpu: the screen did not change after key $k" >&2
      exit 1
    fi
  done
  latencies+=( $(( ($(date +%s%N) - start) / 1000 )) )
  wait_quiet
  bytes+=( $(( $(size_of) - before )) )
done
# What one tmux command costs by itself, to read the latency against.
overheads=()
for ((i = 0; i < 5; i++)); do
  start="$(date +%s%N)"; tmx display-message -p -t main '' >/dev/null
  overheads+=( $(( ($(date +%s%N) - start) / 1000 )) )
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

echo "program:                    $program"
echo "terminal:                   $term_name, 80x25 in tmux"
echo "idle CPU over ${idle_seconds} s:         ${idle_pct}% of one core (target < 1%)"
echo "bytes written while idle:   $idle_bytes"
echo "bytes per highlight move:   median $(median "${bytes[@]}"), all: ${bytes[*]}"
echo "key to first screen byte:   median $(median "${latencies[@]}") us, all: ${latencies[*]}"
echo "  (includes one tmux command, alone: median $(median "${overheads[@]}") us)"
