#!/usr/bin/env bash
# Installs the Debian packages KELVO needs that are missing on this machine.
#   install-deps.sh          what building and running need
#   install-deps.sh --test   also what the test suite needs
set -euo pipefail

# cairo sets the command line's PDF reports, in the DejaVu Sans Mono font.
packages=(g++ cmake ninja-build pkg-config libncurses-dev ncurses-term libcups2-dev libcairo2-dev libfontconfig-dev fonts-dejavu-core)
if [[ "${1:-}" == "--test" ]]; then
  # GoogleTest; tmux for the end-to-end tests; two independent dBASE readers
  # (Perl's XBase and Python's dbf) that check the files we write; a CUPS
  # scheduler and its clients, which the printing tests run privately; a
  # real xterm on a virtual X server, with xdotool to type into it; SQLite,
  # the reference the save benchmark measures against; poppler's pdftotext and
  # pdffonts, which read the command line's PDF reports back.
  packages+=(libgtest-dev libgmock-dev tmux procps libdbd-xbase-perl python3-dbf python3
             cups-daemon cups-client xvfb xterm xdotool libsqlite3-dev poppler-utils)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
