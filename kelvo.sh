#!/usr/bin/env bash
# Builds KELVO (installing missing packages) and starts it:
#   ./kelvo.sh [DATA-DIRECTORY] [/x]     (switches in any position)
#   ./kelvo.sh --sample [/x]
#   ./kelvo.sh --help | --version
# The data directory is the one given, else ~/kelvo-data; it is created
# when missing. --sample works on the sample shop in ~/kelvo-sample instead,
# made first when that directory is missing or empty.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
args=()
sample=
option=
for arg in "$@"; do
  if [[ $arg == --sample ]]; then
    sample=1
  else
    args+=("$arg")
    # Options (--help, --version, or a wrong one) go to the program as they
    # are, and no data directory is added or made for them.
    [[ $arg == -* ]] && option=1
  fi
done
if [[ -n $option && -n $sample ]]; then
  echo "kelvo.sh: --sample takes no other option." >&2
  exit 2
fi
has_directory=
for arg in "${args[@]}"; do
  # A slash and one character is a switch (the program knows /x); anything
  # else names the data directory.
  [[ ${#arg} == 2 && $arg == /? ]] || has_directory=1
done
if [[ -n $sample && -n $has_directory ]]; then
  echo "kelvo.sh: --sample works on $HOME/kelvo-sample; give no data directory with it." >&2
  exit 2
fi
"$here/scripts/install-deps.sh"
cmake -S "$here" -B "$here/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVO_BUILD_TESTS=OFF >/dev/null
if [[ -n $option ]]; then
  cmake --build "$here/build" --target kelvo >/dev/null
  status=0
  "$here/build/kelvo" "${args[@]}" || status=$?
  if [[ $status == 0 && " ${args[*]} " =~ " "(-h|--help)" " ]]; then
    echo "kelvo.sh also takes --sample: it works on a sample shop in ~/kelvo-sample."
  fi
  exit "$status"
elif [[ -n $sample ]]; then
  cmake --build "$here/build" --target kelvo support_files kelvo-sample
  shop="$HOME/kelvo-sample"
  if [[ ! -d $shop ]] || [[ -z $(ls -A "$shop") ]]; then
    "$here/build/tools/kelvo-sample" "$shop"
  fi
  args+=("$shop")
else
  cmake --build "$here/build" --target kelvo support_files
  [[ -n $has_directory ]] || args+=("$HOME/kelvo-data")
fi
exec "$here/build/kelvo" "${args[@]}"
