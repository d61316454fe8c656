#!/bin/sh
# cmake --install into a scratch prefix: the programs in bin/ answer --version with
# the project's version, and each man page in share/man/man1 renders without a
# warning, by man and by groff with every warning on, with that version in its
# footer.
# Run as: install_test.sh BUILD_DIR PROJECT_VERSION
set -eu
build="$1"
version="$2"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() {
    echo "$program: $*"
    exit 1
}
for program in qh3voter qh3dat qh3tally; do
    "$prefix/bin/$program" --version | grep -q "^$program $version\( \|\$\)" ||
        fail "--version does not say $version"
    page="$prefix/share/man/man1/$program.1"
    MANWIDTH=80 man --warnings=w -l "$page" >"$prefix/page" 2>"$prefix/warnings"
    groff -man -Tutf8 -ww -z "$page" 2>>"$prefix/warnings"
    if [ -s "$prefix/warnings" ]; then
        cat "$prefix/warnings"
        fail "its man page renders with warnings"
    fi
    grep -q "EXIT STATUS" "$prefix/page" || fail "its man page has no EXIT STATUS"
    grep -q "^NAME" "$prefix/page" || fail "its man page has no NAME"
    footer="$(grep -v '^ *$' "$prefix/page" | tail -n 1)"
    echo "$footer" | grep -q "^qh3voter $version " ||
        fail "the man page's footer is not 'qh3voter $version': $footer"
done
echo "installed and rendered: qh3voter, qh3dat, qh3tally, version $version"
