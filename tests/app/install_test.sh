#!/bin/sh
# cmake --install into a scratch prefix: the programs in bin/ answer --version with
# the project's version, and each man page in share/man/man1 renders without a
# warning, by man and by groff with every warning on, with that version in its
# footer; the tools' pages name no contest in their header. The kit's templates, installed as their own component, are found by the
# installed qh3dat, whose kits of CONTEST carry that contest's settings.
# Run as: install_test.sh BUILD_DIR PROJECT_VERSION CONTEST
set -eu
build="$1"
version="$2"
contest="$3"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() {
    echo "$program: $*"
    exit 1
}
# The contest the installed judge program was built for, as its --version says.
contest_name="$("$prefix/bin/qh3voter" --version | sed -n 's/^qh3voter [^ ]* (\(.*\))$/\1/p')"
[ -n "$contest_name" ] || {
    echo "qh3voter --version names no contest"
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
    # Only the judge program is built for one contest; the tools serve any.
    header="$(grep -v '^ *$' "$prefix/page" | head -n 1)"
    if [ "$program" != qh3voter ] && echo "$header" | grep -qF "$contest_name"; then
        fail "its man page's header names the contest '$contest_name': $header"
    fi
    footer="$(grep -v '^ *$' "$prefix/page" | tail -n 1)"
    echo "$footer" | grep -q "^qh3voter $version " ||
        fail "the man page's footer is not 'qh3voter $version': $footer"
done

cmake --install "$build" --prefix "$prefix" --component kit_templates >/dev/null
program=qh3dat
platforms="$(cd "$prefix" && ls -d lib*/qh3/kit/* | sed 's|.*/||' | tr '\n' ',' | sed 's/,$//')"
case ",$platforms," in
*,linux-x86-64,*) ;;
*) fail "no linux-x86-64 templates were installed: $platforms" ;;
esac
"$prefix/bin/qh3dat" kit "$contest" -o "$prefix/kits" --platform "$platforms" >/dev/null 2>&1 ||
    fail "kit refused the installed templates"
name="$(basename "$contest" .toml)"
for platform in $(echo "$platforms" | tr ',' ' '); do
    case "$platform" in
    windows-*) archive="qh3-judge-kit-$name-$platform.zip" ;;
    *) archive="qh3-judge-kit-$name-$platform.tar.gz" ;;
    esac
    [ -s "$prefix/kits/$archive" ] || fail "made no $archive"
done
tar xzf "$prefix/kits/qh3-judge-kit-$name-linux-x86-64.tar.gz" -C "$prefix/kits"
said="$("$prefix/kits/qh3-judge-kit-$name-linux-x86-64/qh3voter" --version)"
echo "$said" | grep -q "^qh3voter $version ($(sed -n 's/^name = "\(.*\)"$/\1/p' "$contest" | head -n 1))\$" ||
    fail "the kit's program is not the contest's: $said"
echo "installed and rendered: qh3voter, qh3dat, qh3tally, version $version; kits from the installed templates for $platforms"
