#!/bin/sh
# Builds everything and runs all tests. QH3_SANITIZE=ON builds with ASan and UBSan
# in a build folder of its own; QH3_WERROR=ON makes warnings errors (CI does).
set -eu
cd "$(dirname "$0")/.."
sh scripts/deps.sh
sanitize="${QH3_SANITIZE:-OFF}"
werror="${QH3_WERROR:-OFF}"
if [ "$sanitize" = ON ]; then build=build-sanitize; else build=build; fi
jobs="$(nproc)"
cmake -S . -B "$build" -DQH3_TESTS=ON -DQH3_WERROR="$werror" -DQH3_SANITIZE="$sanitize" >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 120
