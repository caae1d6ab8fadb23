#!/usr/bin/env bash
# Builds KELVO (installing missing packages) and starts it:
#   ./kelvo.sh [DATA-DIRECTORY] [/x]     (switches in any position)
# The data directory is the one given, else ~/kelvo-data; it is created
# when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=OFF >/dev/null
cmake --build "$here/build" --target kelvo support_files
args=("$@")
has_directory=
for arg in "$@"; do
  # A slash and one character is a switch (the program knows /x); anything
  # else names the data directory.
  [[ ${#arg} == 2 && $arg == /? ]] || has_directory=1
done
[[ -n $has_directory ]] || args+=("$HOME/kelvo-data")
exec "$here/build/kelvo" "${args[@]}"
