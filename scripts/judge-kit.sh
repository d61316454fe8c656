#!/bin/sh
# Makes the judge kit for a contest description: sh scripts/judge-kit.sh contest.toml
# The kit (qh3voter with the contest's settings, QH3VOTER.DAT and JUDGES.TXT) is
# the .tar.gz it names at the end; hand it to every judge.
set -eu
if [ $# -ne 1 ]; then
    echo "usage: sh scripts/judge-kit.sh CONTEST.toml" >&2
    exit 2
fi
contest="$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
cd "$(dirname "$0")/.."
sh scripts/deps.sh
echo "Building the judge kit for $contest ..."
log="$(mktemp)"
if ! { cmake -S . -B build-kit -DCMAKE_BUILD_TYPE=Release -DQH3_TESTS=OFF \
        -DQH3_CONTEST="$contest" && cmake --build build-kit -j "$(nproc)" --target judge-kit; } \
        >"$log" 2>&1; then
    cat "$log"
    rm -f "$log"
    exit 1
fi
# What qh3dat found doubtful in the description is worth seeing.
grep -E "^[^ ]+:[0-9]+: " "$log" || true
rm -f "$log"
echo "The kit: $(pwd)/$(ls build-kit/qh3-judge-kit-*.tar.gz | head -1)"
