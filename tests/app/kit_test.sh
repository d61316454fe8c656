#!/bin/sh
# The judge kit unpacked in an empty folder, with an empty environment: qh3voter
# runs a whole sign-in from piped keys, and qh3tally, run as JUDGES.TXT says,
# checks the form filled in as JUDGES.TXT says, with the answers it describes.
# When static, both programs are stripped and need no shared library at all.
#   kit_test.sh ARCHIVE NAME STATIC CONTEST PLATFORM [EMULATOR]
# A linux-arm64 kit's programs run under EMULATOR (qemu); a windows-x86-64 kit's
# are checked for what they are, not run, and its JUDGES.TXT has CR LF line ends.
set -eu
archive="$1"
name="$2"
static="$3"
contest="$4"
platform="$5"
runner="${6:-}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
case "$platform" in
windows-*)
    unzip -q "$archive" -d "$dir"
    exe=.exe
    ;;
*)
    tar xzf "$archive" -C "$dir"
    exe=""
    ;;
esac
cd "$dir/$name"
[ "$(ls | LC_ALL=C sort | tr '\n' ' ')" = "JUDGES.TXT QH3VOTER.DAT qh3tally$exe qh3vote.txt qh3voter$exe " ]
# The examples file the voting form names, as the coordinator wrote it (in LF
# line ends), in CR LF for Windows judges as JUDGES.TXT is.
examples="$(dirname "$contest")/qh3vote.txt"
if [ -n "$exe" ]; then
    sed "s/\$/$(printf '\r')/" "$examples" | cmp - qh3vote.txt
else
    cmp qh3vote.txt "$examples"
fi
# Fails, naming the program, unless `what` is so.
program_is() {
    program="$1" what="$2"
    shift 2
    if ! "$@"; then
        echo "$program is not $what:"
        file "$program"
        exit 1
    fi
}
no_symbols() {
    ! readelf -S "$1" | grep -q '\.symtab'
}
# Linked statically: no interpreter and no dynamic section.
no_libraries() {
    ! readelf -l "$1" | grep -q -E 'INTERP|DYNAMIC'
}
machine_is() {
    readelf -h "$1" | grep -q -E "^ *Machine: +$2\$"
}
# A console program for 64-bit Windows (PE32+) without a symbol table, which asks
# for none but Windows' own libraries.
windows_console_program() {
    file -b "$1" | grep -q '^PE32+ executable (console) x86-64' &&
        ! x86_64-w64-mingw32-objdump -f "$1" | grep -q HAS_SYMS &&
        ! x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^.*DLL Name: //p' |
            grep -v -i -E '^(kernel32|msvcrt|user32|advapi32|shell32|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
}
for program in qh3voter$exe qh3tally$exe; do
    case "$platform" in
    windows-x86-64) program_is $program "a static, stripped Windows console program" \
        windows_console_program $program ;;
    linux-arm64) program_is $program "an arm64 program" machine_is $program AArch64 ;;
    *) program_is $program "an x86-64 program" machine_is $program "Advanced Micro Devices X86-64" ;;
    esac
    [ "$static" = ON ] && [ -z "$exe" ] || continue
    program_is $program "statically linked" no_libraries $program
    program_is $program "stripped" no_symbols $program
done

# The judges' editors' line ends: every line of the Windows one ends in CR LF; the
# lines are read below without them.
if [ -n "$exe" ]; then
    if LC_ALL=C grep -n -v "$(printf '\r')\$" JUDGES.TXT || [ "$(tail -c 2 JUDGES.TXT | od -An -c | tr -d ' ')" != '\r\n' ]; then
        echo "JUDGES.TXT has lines above that do not end in CR LF"
        exit 1
    fi
    tr -d '\r' <JUDGES.TXT >judges
    mv judges JUDGES.TXT
elif LC_ALL=C grep -q "$(printf '\r')" JUDGES.TXT; then
    echo "JUDGES.TXT has a CR"
    exit 1
fi
grep -q "^  qh3vote.txt in this kit shows what helpful comments look like" JUDGES.TXT

# Plain ASCII within 78 columns, and what judges are told of the backups and where
# to mail the form.
if LC_ALL=C grep -n -v '^[ -~]*$' JUDGES.TXT ||
    awk 'length > 78 { print; bad = 1 } END { exit !bad }' JUDGES.TXT; then
    echo "JUDGES.TXT has the lines above outside plain ASCII within 78 columns"
    exit 1
fi
grep -q "Mail your filled-in <ID>.FRM to" JUDGES.TXT
grep -q "There are 100 such names, up to <ID>.B99" JUDGES.TXT
# The due date the description gives.
due="$(sed -n 's/^due_date = "\(.*\)".*$/\1/p' "$contest")"
grep -q -x -F "  Your form is due by $due." JUDGES.TXT

# The check command as JUDGES.TXT gives it, for this judge's form: in a Windows
# console the programs are found in the current folder.
if [ -n "$exe" ]; then
    [ "$(sed -n 's/^ *\(qh3tally check 12345\.FRM .*\)$/\1/p' JUDGES.TXT)" = \
        "qh3tally check 12345.FRM --data QH3VOTER.DAT" ]
    grep -q -x "      qh3voter" JUDGES.TXT
    # PowerShell, where Open in Terminal lands, runs the folder's programs by .\
    grep -q -x '      \.\\qh3voter' JUDGES.TXT
    grep -q -x '      \.\\qh3tally check 12345\.FRM --data QH3VOTER\.DAT' JUDGES.TXT
    grep -q "^  Unzip the kit" JUDGES.TXT
    echo "the Windows kit holds its programs and its judges' instructions"
    exit 0
fi
check="$(sed -n 's/^ *\(\.\/qh3tally check 12345\.FRM .*\)$/\1/p' JUDGES.TXT)"
[ "$check" = "./qh3tally check 12345.FRM --data QH3VOTER.DAT" ]
grep -q -x "      ./qh3voter" JUDGES.TXT

printf '10001  1 ' | env -i $runner ./qh3voter >screen 2>&1
grep -q "OK, your voting form has been created." screen
rm screen
# Runs `command` (with 12345 standing for FORM's ID) under an empty environment:
# its exit status must be `status`; what it printed is left in `said`.
answers() {
    form="$1" status="$2" command="$3"
    id="${form%.FRM}"
    set +e
    env -i sh -c "$runner $(echo "$command" | sed "s/12345/$id/g")" >said 2>&1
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
[ "$(cat said)" = "10001.FRM: 7 of 7 songs fully scored, 0 commented (no comment on NIGHTFJ.MOD,\
 SALTWND.S3M, EMBERLY.XM, COPPERS.IT, HOLLOWS.MOD, ...), 0 errors, 0 notes" ]

# One score with a comma: an error on that row's line, and exit status 1.
cp 10001.FRM good
awk '!done && sub(/ 7\.5 \|/, " 7,5 |") { done = 1 } 1' good >10001.FRM
answers 10001.FRM 1 "$check"
says "10001\.FRM:[0-9]+: error: [A-Z0-9]+\.[A-Z0-9]*: '7,5' is no score \(0 to 10, at most one digit\
 after the point\)"
says "10001\.FRM: 6 of 7 songs fully scored, 0 commented \(no comment on NIGHTFJ\.MOD, [^)]*, \.\.\.\),\
 1 error, 0 notes"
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
says "12345\.FRM: 1 of 1 song fully scored, 0 commented \(no comment on SONGNAM\.MOD\), 0 errors,\
 1 note"

# A mistyped command.
answers 10001.FRM 2 "./qh3tally chek 12345.FRM"
echo "the kit ran on its own"
