#!/bin/sh
# Builds qh3voter and the sample contest, then starts the program in a scratch
# folder, so the forms it writes stay out of the repository.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
# build/ is the test suite's folder too, configured with the tests.
sh scripts/deps.sh tests
echo "Building qh3voter and the sample contest in build/ (a minute or two the first time) ..."
quietly cmake -S . -B build
quietly cmake --build build -j "$jobs" --target qh3voter sample_contest
dir="$(mktemp -d "${TMPDIR:-/tmp}/qh3voter-XXXXXX")"
cp build/examples/QH3VOTER.DAT "$dir/"
echo "Built. The program runs in $dir, so its forms stay out of the repository."
cat <<'IDS'
Sample judge IDs:
  10001 core veteran      10002 core rookie
  20001 entrant veteran   20002 entrant rookie
  30001 observer veteran  30002 observer rookie
  40000 a judge with no songs
  90001 a bad division letter, 90002 a bad category letter, 55555 not a judge
Press Enter to start.
IDS
read -r _
program="$(pwd)/build/app/qh3voter"
status=0
(cd "$dir" && "$program") || status=$?
echo
echo "qh3voter ended with status $status; its folder: $dir"
ls -l "$dir"
