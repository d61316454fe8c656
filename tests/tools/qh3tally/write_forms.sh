#!/bin/sh
# Has the judge program write blank forms for qh3tally's tests: the data file from
# the test contest, then KEYS typed for each form, each in a folder of its own so
# that the programs run side by side.
# Run as: write_forms.sh QH3DAT QH3VOTER CONTEST.toml OUTPUT_DIR [KEYS...]
set -eu
qh3dat="$1" voter="$2" contest="$3" out="$4"
shift 4
[ "$#" -gt 0 ] || set -- "11111  1 " "22222  1 " "33333  1 " "11111  2 "
mkdir -p "$out"
"$qh3dat" build "$contest" -o "$out/QH3VOTER.DAT" >/dev/null
for keys in "$@"; do
    dir="$out/run-$(echo "$keys" | tr -d ' ')"
    mkdir -p "$dir"
    cp "$out/QH3VOTER.DAT" "$dir/"
    (cd "$dir" && printf '%s' "$keys" | "$voter" >/dev/null) &
done
wait
for dir in "$out"/run-*; do
    mv "$dir"/*.FRM "$out/"
    rm -r "$dir"
done
