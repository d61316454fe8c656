#!/bin/sh
# cmake --install into a scratch prefix: the programs in bin/ answer --version, and
# each man page in share/man/man1 renders without a warning.
set -eu
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for program in qh3voter qh3dat qh3tally; do
    "$prefix/bin/$program" --version | grep -q "^$program [0-9]"
    page="$prefix/share/man/man1/$program.1"
    MANWIDTH=80 man --warnings -l "$page" >"$prefix/page" 2>"$prefix/warnings"
    if [ -s "$prefix/warnings" ]; then
        cat "$prefix/warnings"
        exit 1
    fi
    grep -q "EXIT STATUS" "$prefix/page"
    grep -q "^NAME" "$prefix/page"
done
echo "installed and rendered: qh3voter, qh3dat, qh3tally"
