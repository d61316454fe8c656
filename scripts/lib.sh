# shellcheck shell=sh
# Sourced by the scripts (". scripts/lib.sh"), not run.

# Compile jobs at once: QH3_JOBS, or the processors this may run on.
# shellcheck disable=SC2034
jobs="${QH3_JOBS:-$(nproc)}"

# Runs a command with its output held back: shown, on standard error, only where
# the command fails, and then the script ends.
quietly() {
    quietly_log="$(mktemp)"
    quietly_status=0
    "$@" >"$quietly_log" 2>&1 || quietly_status=$?
    [ "$quietly_status" -eq 0 ] || cat "$quietly_log" >&2
    rm -f "$quietly_log"
    [ "$quietly_status" -eq 0 ] || exit 1
}
