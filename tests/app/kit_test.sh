#!/bin/sh
# The judge kit unpacked in an empty folder runs a whole sign-in from piped keys
# with an empty environment; when static, it needs no shared library at all.
set -eu
archive="$1"
name="$2"
static="$3"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
tar xzf "$archive" -C "$dir"
cd "$dir/$name"
[ "$(ls | sort | tr '\n' ' ')" = "JUDGES.TXT QH3VOTER.DAT qh3voter " ]
if [ "$static" = ON ] && ldd ./qh3voter >/dev/null 2>&1; then
    echo "qh3voter is not statically linked:"
    ldd ./qh3voter
    exit 1
fi
printf '10001  1 ' | env -i ./qh3voter >screen
[ -s 10001.FRM ]
grep -q "OK, your voting form has been created." screen
grep -q "Mail your filled-in <ID>.FRM to" JUDGES.TXT
grep -q "There are 100 such names, up to <ID>.B99" JUDGES.TXT
echo "the kit ran on its own"
