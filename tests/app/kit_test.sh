#!/bin/sh
# The judge kit unpacked in an empty folder, with an empty environment: qh3voter
# runs a whole sign-in from piped keys, and qh3tally, run as JUDGES.TXT says,
# checks the form filled in as JUDGES.TXT says, with the answers it describes.
# When static, both programs are stripped and need no shared library at all.
set -eu
archive="$1"
name="$2"
static="$3"
contest="$4"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
tar xzf "$archive" -C "$dir"
cd "$dir/$name"
[ "$(ls | LC_ALL=C sort | tr '\n' ' ')" = "JUDGES.TXT QH3VOTER.DAT qh3tally qh3vote.txt qh3voter " ]
# The examples file the voting form names, as the coordinator wrote it.
cmp qh3vote.txt "$(dirname "$contest")/qh3vote.txt"
grep -q "^  qh3vote.txt in this kit shows what helpful comments look like" JUDGES.TXT
if [ "$static" = ON ]; then
    for program in qh3voter qh3tally; do
        if ldd "./$program" >/dev/null 2>&1; then
            echo "$program is not statically linked:"
            ldd "./$program"
            exit 1
        fi
        if readelf -S "./$program" | grep -q '\.symtab'; then
            echo "$program is not stripped"
            exit 1
        fi
    done
fi

# Plain ASCII within 78 columns, and what judges are told of the backups and where
# to mail the form.
if LC_ALL=C grep -n -v '^[ -~]*$' JUDGES.TXT ||
    awk 'length > 78 { print; bad = 1 } END { exit !bad }' JUDGES.TXT; then
    echo "JUDGES.TXT has the lines above outside plain ASCII within 78 columns"
    exit 1
fi
grep -q "Mail your filled-in <ID>.FRM to" JUDGES.TXT
grep -q "There are 100 such names, up to <ID>.B99" JUDGES.TXT

printf '10001  1 ' | env -i ./qh3voter >screen 2>&1
grep -q "OK, your voting form has been created." screen
rm screen

# The check command as JUDGES.TXT gives it, for this judge's form.
check="$(sed -n 's/^ *\(\.\/qh3tally check 12345\.FRM .*\)$/\1/p' JUDGES.TXT)"
[ "$check" = "./qh3tally check 12345.FRM --data QH3VOTER.DAT" ]
# Runs `command` (with 12345 standing for FORM's ID) under an empty environment:
# its exit status must be `status`; what it printed is left in `said`.
answers() {
    form="$1" status="$2" command="$3"
    id="${form%.FRM}"
    set +e
    env -i sh -c "$(echo "$command" | sed "s/12345/$id/g")" >said 2>&1
    got=$?
    set -e
    if [ "$got" -ne "$status" ]; then
        echo "$command on $form: exit status $got, not $status:"
        cat said
        exit 1
    fi
}
says() {
    if ! grep -q -x -E "$1" said; then
        echo "no line '$1' in:"
        cat said
        exit 1
    fi
}

# Every row scored, with a bar of the judge's own in the SAM|TEC cell and two
# scores with a blank between them in the ORI|PER cell.
row='^\([A-Z0-9 ]*\.[A-Z0-9 ]* | *[0-9]* |\)           |     |           |'
sed "s/$row/\1 7.5 | 8   |  6  | 9   10.0  |/" 10001.FRM >filled
mv filled 10001.FRM
answers 10001.FRM 0 "$check"
[ "$(cat said)" = "10001.FRM: 7 of 7 songs fully scored, 0 commented, 0 problems" ]

# One score with a comma: an error on that row's line, and exit status 1.
cp 10001.FRM good
awk '!done && sub(/ 7\.5 \|/, " 7,5 |") { done = 1 } 1' good >10001.FRM
answers 10001.FRM 1 "$check"
says "10001\.FRM:[0-9]+: error: [A-Z0-9]+\.[A-Z0-9]*: '7,5' is no score \(0 to 10, at most one digit\
 after the point\)"
says "10001\.FRM: 6 of 7 songs fully scored, 0 commented, 1 problem"
line="$(sed -n 's/^10001\.FRM:\([0-9]*\): error: .*/\1/p' said)"
sed -n "${line}p" 10001.FRM | grep -q " 7,5 |"

# The good form under another ID's name: the Judge ID line and the name disagree.
cp good 10002.FRM
answers 10002.FRM 1 "$check"
says "10002\.FRM:[0-9]+: error: the Judge ID line says 10001 but the file is named for 10002"

# The example row JUDGES.TXT shows is read as five scores.
sed -n '/^Scoring/,/^$/p' JUDGES.TXT | grep '|.*|.*|.*|.*|' >12345.FRM
[ "$(wc -l <12345.FRM)" -eq 1 ]
answers 12345.FRM 0 "./qh3tally check 12345.FRM"
says "12345\.FRM: 1 of 1 song fully scored, 0 commented, 1 problem"

# A mistyped command.
answers 10001.FRM 2 "./qh3tally chek 12345.FRM"
echo "the kit ran on its own"
