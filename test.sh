#!/usr/bin/env bash
# Builds KELVO with its tests (installing missing packages) and runs every
# test.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/install-deps.sh" --test
# KELVO_WERROR=ON (as CI sets it) turns compiler warnings into errors.
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=ON \
  -DKELVO_WERROR="${KELVO_WERROR:-OFF}" >/dev/null
cmake --build "$here/build"
cd "$here/build"
ctest --output-on-failure -j2 "$@"
