#!/bin/sh
# Builds everything and runs all tests. Each choice gets a build folder of its own:
#   QH3_SANITIZE=ON   with AddressSanitizer and UndefinedBehaviorSanitizer
#   QH3_WERROR=ON     warnings are errors (CI does this)
#   CXX=clang++       another compiler
#   QH3_BUILD_TYPE    Release, Debug, ... (default RelWithDebInfo)
#   QH3_JOBS=N        N compile jobs at once (default: the processors)
#   QH3_SKIP_LABELS=REGEX  leaves out the tests with a label it matches (ctest -LE)
#   QH3_PLATFORMS="linux-arm64;windows-x86-64"  the other platforms built and
#                     tested, under qemu and wine (the default: both; empty: none)
#   QH3_SKIP_DEPS=1   installs no package (scripts/deps.sh)
# The tests are of the sample contest: a folder configured for another contest
# before (cmake -DQH3_CONTEST=...) is set back to it.
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
# shellcheck disable=SC2086 # no set at all where no other platform is built
case "$(basename "${CXX:-}")" in
clang*) sh scripts/deps.sh tests terminals browser $platform_deps clang ;;
*) sh scripts/deps.sh tests terminals browser $platform_deps ;;
esac
sanitize="${QH3_SANITIZE:-OFF}"
werror="${QH3_WERROR:-OFF}"
type="${QH3_BUILD_TYPE:-RelWithDebInfo}"
build=build
[ -n "${CXX:-}" ] && build="$build-$(basename "$CXX")"
[ "$type" != RelWithDebInfo ] && build="$build-$(echo "$type" | tr 'A-Z' 'a-z')"
[ "$sanitize" = ON ] && build="$build-sanitize"
# Most tests spend their seconds waiting on the judge program's sign-in animation,
# not computing: it takes some 16 of them to a processor to keep the processors
# busy. 64 at most, each a program or two on a pseudo-terminal, so that the
# sanitizers' copies fit in memory.
tests_at_once=$((jobs * 16 + 4))
[ "$tests_at_once" -gt 64 ] && tests_at_once=64
echo "Building in $build/ ..."
quietly cmake -S . -B "$build" -DCMAKE_BUILD_TYPE="$type" -DQH3_TESTS=ON -DQH3_WERROR="$werror" \
    -DQH3_SANITIZE="$sanitize" -DQH3_CONTEST="$(pwd)/examples/contest.toml" -DQH3_CONTEST_OPTIONS= \
    -DQH3_PLATFORMS="$platforms"
quietly cmake --build "$build" -j "$jobs"
set --
if [ -n "${QH3_SKIP_LABELS:-}" ]; then
    echo "Leaving out the tests labelled $QH3_SKIP_LABELS"
    set -- -LE "$QH3_SKIP_LABELS"
fi
echo "Running the tests ..."
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! ctest --test-dir "$build" -j "$tests_at_once" --output-on-failure --timeout 120 "$@" \
    >"$log" 2>&1; then
    grep -v -E "^ +Start |Passed +[0-9.]+ sec$" "$log"
    exit 1
fi
grep -E "tests passed|Total Test time" "$log"
