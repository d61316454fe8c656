# shellcheck shell=sh
# Sourced by the scripts (". scripts/lib.sh"), not run.

# Compile jobs at once: QH3_JOBS, or the processors this may run on.
# shellcheck disable=SC2034
jobs="${QH3_JOBS:-$(nproc)}"

# The other platforms the judge's programs are built for (cmake's QH3_PLATFORMS):
# QH3_PLATFORMS, empty for none, or both.
# shellcheck disable=SC2034
platforms="${QH3_PLATFORMS-linux-arm64;windows-x86-64}"
# The package sets of scripts/deps.sh those builds and their tests need.
# shellcheck disable=SC2034
platform_deps="${platforms:+platforms}"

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

# The project's version, x.y.z, from the project() line of the top CMakeLists.txt
# (the one version that --version, the man pages and the packages carry).
project_version() {
    sed -n 's/^project(qh3voter VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$1/CMakeLists.txt"
}
