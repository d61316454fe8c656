#!/bin/sh
# Fuzzes every target for SECONDS_PER_TARGET seconds (default 60) in a Clang build
# of its own (build-fuzz), several targets at a time. Each starts from a copy of
# its checked-in seeds in a scratch folder, so new inputs never flood the
# repository; what crashes, hangs or runs out of memory is left there too, and the
# script ends non-zero when any target found such an input.
#
#   QH3_FUZZ_JOBS=N   targets run at once (default: the processors, at most 4)
#   QH3_FUZZ_TARGETS="T ..."  only these targets (default: all of fuzz/targets.txt)
#   QH3_JOBS=N        N compile jobs at once (default: the processors)
#   QH3_FUZZ_FORK=N   N worker processes per target that go on past a crash, for
#                     long runs while a known fault stays unfixed
#   QH3_FUZZ_BUILD=DIR  the Clang build to fuzz in (default build-fuzz): one made with
#                     -DQH3_FUZZ=ON already, such as CI's sanitizer build, is reused
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
seconds="${1:-60}"
case "$seconds" in
'' | *[!0-9]*)
    echo "usage: $0 [SECONDS_PER_TARGET]" >&2
    exit 2
    ;;
esac

# fuzz/ is built with the tests, so their libraries are needed too.
sh scripts/deps.sh tests clang

all_targets="$(awk '/^[a-z]/ { printf "%s%s", sep, $1; sep = " " }' fuzz/targets.txt)"
targets="${QH3_FUZZ_TARGETS:-$all_targets}"
for t in $targets; do
    case " $all_targets " in
    *" $t "*) ;;
    *)
        echo "$0: no fuzz target $t; the targets are: $all_targets" >&2
        exit 2
        ;;
    esac
done
build="${QH3_FUZZ_BUILD:-build-fuzz}"
binaries=""
for t in $targets; do binaries="$binaries fuzz_$t"; done
quietly cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DQH3_FUZZ=ON -DQH3_TESTS=ON
# shellcheck disable=SC2086
quietly cmake --build "$build" -j "$jobs" --target $binaries

max_len() {
    awk -v target="$1" '$1 == target { print $2 }' fuzz/targets.txt
}

# A sanitizer's report names where the fault is only with its stack.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
work="$(mktemp -d "${TMPDIR:-/tmp}/qh3-fuzz-XXXXXX")"
root="$(pwd)"

run_target() {
    t="$1"
    dir="$work/$t"
    mkdir -p "$dir/corpus" "$dir/crashes"
    cp fuzz/corpus/"$t"/* "$dir/corpus/"
    set -- "$dir/corpus" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/crashes/"
    if [ "$t" = qh3dat_build ]; then
        set -- "$@" -dict="$root/fuzz/qh3dat_build.dict"
    fi
    if [ -n "${QH3_FUZZ_FORK:-}" ]; then
        set -- "$@" -fork="$QH3_FUZZ_FORK" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1
    fi
    status=0
    (cd "$dir" && "$root/$build/fuzz/fuzz_$t" "$@") >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
}

at_once="${QH3_FUZZ_JOBS:-$(nproc)}"
[ "$at_once" -gt 4 ] && at_once=4
echo "Fuzzing each target for $seconds s, $at_once at a time; working folder: $work"
running=0
for t in $targets; do
    run_target "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$at_once" ]; then
        wait
        running=0
    fi
done
wait

found=0
for t in $targets; do
    dir="$work/$t"
    stats="$(grep -E 'cov: [0-9]+' "$dir/log" | tail -n 1 || true)"
    cov="$(echo "$stats" | sed -n 's/.*cov: \([0-9]*\).*/\1/p')"
    ft="$(echo "$stats" | sed -n 's/.*ft: \([0-9]*\).*/\1/p')"
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -n 1)"
    [ -n "$runs" ] || runs="$(echo "$stats" | sed -n 's/^#\([0-9]*\).*/\1/p')"
    faults="$(find "$dir/crashes" -type f | wc -l)"
    if [ "$faults" -gt 0 ] || [ "$(cat "$dir/status")" -ne 0 ]; then
        result="FAULT ($faults inputs in $dir/crashes, log $dir/log)"
        found=1
    else
        result="no fault"
    fi
    printf '%-13s %10s executions  cov %-6s ft %-6s %s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
        "$result"
done
exit "$found"
