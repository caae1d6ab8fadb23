#!/usr/bin/env bash
# Builds KELVO (installing missing packages) and starts it on a data
# directory: the one given, else ~/kelvo-data (created when missing).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build" --target kelvo support_files
data_dir=${1:-$HOME/kelvo-data}
mkdir -p "$data_dir"
cd "$data_dir"
exec "$here/build/kelvo" "${@:2}"
