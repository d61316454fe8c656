#!/bin/sh
# The judge program in real terminal emulators on a virtual X display (Xvfb): xterm
# as it comes, xterm with metaSendsEscape, urxvt, tmux inside xterm (also with
# alternate-screen off) and GNU screen inside xterm. xdotool presses the keys as a
# judge would. A case passes on the form written (byte for byte as a run with the
# keys on standard input writes it), exit status 0, and the same stty -a before and
# after; a case that writes no form passes on exit status 1 and no form. The screen is read as text:
# xterm and urxvt print it on request (ESC [ i, to a print command), tmux by
# capture-pane, screen by hardcopy.
#
#   real_terminals.sh QH3VOTER QH3VOTER.DAT [SET-UP...]
#
# Exit status 0: all passed; 1: a case failed; 77: skipped, a program is missing
# (a failure instead with QH3_REAL_TERMINALS=required, as CI has it).
# Each terminal set-up has a display of its own and runs its cases one after
# another, the set-ups side by side.
set -u
program=$1
data=$2
shift 2
skip=77
# Any one wait, generous for a busy machine of two cores; each ends as soon as
# what it waits for holds.
wait_limit=20

missing=""
for tool in Xvfb xterm urxvt tmux screen xdotool; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
if [ -n "$missing" ]; then
    if [ "${QH3_REAL_TERMINALS:-}" = required ]; then
        echo "real_terminals: not installed:$missing (scripts/deps.sh installs them)"
        exit 1
    fi
    echo "real_terminals: skipped, not installed:$missing (scripts/deps.sh installs them)"
    exit $skip
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/qh3-terminals.XXXXXX")
# Every process the set-ups start is listed here by its id, with a word its command
# line holds, and ended at exit by its id while the id is still that process's.
pids="$work/pids"
: >"$pids"
track() { echo "$1 $2" >>"$pids"; }
# The set-ups themselves, children of this shell until it waits for them.
setup_pids=""
cleanup() {
    trap - EXIT INT TERM HUP
    for pid in $setup_pids; do
        kill "$pid" 2>/dev/null
    done
    while read -r pid tag; do
        if { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF -- "$tag"; then
            kill "$pid" 2>/dev/null
        fi
    done <"$pids"
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# ---- The cases ---------------------------------------------------------------------
# name | form it must write, or none | options | steps
# Options: latin1, plain xterm runs the case in a Latin-1 (C) locale; keypad, an
# earlier program left the keypad in application mode (ESC =).
# Steps, separated by ';':
#   keys K...   presses the keys (xdotool names) about 120 ms apart
#   slow K...   the same, 150 ms apart
#   wait TEXT   until the screen shows TEXT
#   save NAME   the screen as it stands, kept for the set-up under NAME
#   same NAME   until the screen is exactly the one saved as NAME
#   size C R    the window to C columns and R rows, until the terminal has that size
#   go          starts the program (the case begins with keys typed before it)
#   alone TEXT  once the program has ended, the screen holds TEXT on a row of its own
#               and nothing else (the terminal is held open until the case ends)
#   cursor C R  until the terminal's cursor stands at column C, row R (1-based), where
#               a screen reader or a magnifier looks for the next key; tmux alone
#               tells where its cursor is, so the other set-ups pass over it
# "plain" comes first: it saves the screens the resizes are compared with.
cases='
plain|10001.FRM||cursor 4 14; keys 1 0; cursor 6 14; keys 0 0 1; wait Slap a key!; cursor 61 16; save slap; keys space; wait Hit any key to continue; cursor 27 5; keys space; wait YOUR SELECTION; cursor 19 8; save menu; keys 1; wait Hit a key to get out; keys space
escape-then-id|10001.FRM||slow Escape 1 0 0 0 1; wait Slap a key!; keys space space 1 space
keys-that-type-no-digit|10001.FRM|keypad|keys 1 F1 0 shift+F1 0 Home Delete ctrl+Up 0 KP_End KP_Home KP_Up KP_Begin KP_Insert KP_Delete KP_Next Num_Lock KP_Add KP_Multiply KP_Subtract KP_Divide KP_Decimal KP_Enter KP_1 Num_Lock; wait Slap a key!; keys space space 1 space
alt-n-at-menu|10001.FRM||keys 1 0 0 0 1; wait Slap a key!; keys space; wait Hit any key to continue; keys space; wait YOUR SELECTION; keys alt+n; wait Hit a key to get out; keys space
alt-m-at-menu|SUPMENT.FRM|latin1|keys 1 0 0 0 1; wait Slap a key!; keys space; wait Hit any key to continue; keys space; wait YOUR SELECTION; keys alt+m; wait Hit any key to exit; keys space
typed-ahead|10001.FRM||keys 1 0 0 0 1 space space 1 space; wait 10001  1; go
resize|10001.FRM||keys 1 0 0 0 1; size 60 20; size 80 15; size 80 24; same slap; keys space; wait Hit any key to continue; keys space; wait YOUR SELECTION; size 40 10; size 80 24; same menu; keys 1; wait Hit a key to get out; keys space
closing-line|none||keys 9 0 0 0 1; wait Slap a key!; keys space; alone qh3voter: Invalid judge type c (CORE, etc.)..exiting!
'
setups=${*:-xterm xterm-meta urxvt tmux tmux-noalt screen}

# ---- What each form must hold: the program with its keys on standard input --------

mkdir "$work/expected"
cp "$data" "$work/expected/QH3VOTER.DAT"
choice() { # choice 1|2: the forms a run with that menu choice writes, kept in expected/
    (cd "$work/expected" && printf '10001  %s ' "$1" | "$program" >/dev/null 2>&1)
}
if ! choice 1 || ! choice 2 || [ ! -s "$work/expected/10001.FRM" ] ||
    [ ! -s "$work/expected/SUPMENT.FRM" ]; then
    echo "real_terminals: the program wrote no forms with its keys on standard input"
    exit 1
fi

# The program's side of each case, run in the terminal: what the script needs to
# know of the terminal, then the program once "go" is there, then how it ended.
cat >"$work/run.sh" <<'EOF'
dir=$1
program=$2
cd "$dir" || exit 1
echo "$WINDOWID" >wid
tty >tty
stty -a >stty.before
: >ready
while [ ! -e go ]; do sleep 0.05; done
[ -e keypad ] && printf '\033='
"$program"
echo $? >status.new
stty -a >stty.after
mv status.new status
while [ ! -e release ]; do sleep 0.05; done
EOF
printf '%s\n' 'set -g status off' \
    '# the default, said here: tmux holds a typed Escape this long' \
    'set -g escape-time 500' >"$work/tmux.conf"
# As the Linux console has it: no alternate screen.
{ cat "$work/tmux.conf" && echo 'set -g alternate-screen off'; } >"$work/tmux-noalt.conf"
printf '%s\n' 'startup_message off' \
    '# the default, said here: screen holds a typed Escape this long' \
    'maptimeout 300' >"$work/screenrc"
: >"$work/xresources"
mkdir -m 700 "$work/screens"
export SCREENDIR="$work/screens"
# No user's resources for the emulators: each case sets what it is about.
export XENVIRONMENT="$work/xresources"
unset TMUX STY

# ---- One set-up ----------------------------------------------------------------------

now() { date +%s; }

# until SECONDS COMMAND...: true as soon as COMMAND succeeds, false when time is up.
until_true() {
    until_end=$(($(now) + $1))
    shift
    while ! "$@"; do
        [ "$(now)" -ge "$until_end" ] && return 1
        sleep 0.1
    done
}

# The same for a file to appear, within 5 s: the screen's readers wait so inside
# the waits above.
file_appears() {
    appears_end=$(($(now) + 5))
    while [ ! -s "$1" ]; do
        [ "$(now)" -ge "$appears_end" ] && return 1
        sleep 0.05
    done
}

# The screen's text into $case_dir/screen.txt, without blanks at the line ends
# (xterm prints those where blanks were written, not where a cell was never drawn).
dump() {
    read_screen && sed 's/ *$//' "$case_dir/screen.raw" >"$case_dir/screen.txt"
}
read_screen() {
    rm -f "$case_dir/screen.raw" "$case_dir/screen.txt" "$case_dir/printed"
    case $setup in
    tmux*)
        tmux -L "$socket" capture-pane -p -t qh3 >"$case_dir/screen.raw" 2>/dev/null
        ;;
    screen)
        screen -S "$session" -X hardcopy "$case_dir/printed" >/dev/null 2>&1 &&
            file_appears "$case_dir/printed" && sleep 0.05 &&
            mv "$case_dir/printed" "$case_dir/screen.raw"
        ;;
    *)
        # The print command renames its file once complete.
        printf '\033[i' >"$tty" && file_appears "$case_dir/printed" &&
            mv "$case_dir/printed" "$case_dir/screen.raw"
        ;;
    esac
    [ -e "$case_dir/screen.raw" ]
}
shows() { dump && grep -qF "$1" "$case_dir/screen.txt"; }
same_as() { dump && cmp -s "$case_dir/screen.txt" "$refs/$1"; }
alone() { dump && [ "$(grep -v '^$' "$case_dir/screen.txt")" = "$1" ]; }
cursor_at() {
    [ "$(tmux -L "$socket" display-message -p -t qh3 '#{cursor_x},#{cursor_y}' 2>/dev/null)" = \
        "$(($1 - 1)),$(($2 - 1))" ]
}
sized() { [ "$(stty -F "$tty" size 2>/dev/null)" = "$2 $1" ]; }
raw() { stty -F "$tty" -a 2>/dev/null | grep -q -- '-icanon'; }

# The first fault of a case, with the screen as it stood, into the case's report.
fail() {
    [ "$failed" = 1 ] && return
    failed=1
    {
        echo "FAIL $setup $case_name: $*"
        if [ -n "$tty" ] && dump; then
            echo "---- the screen:"
            cat "$case_dir/screen.txt"
            echo "----"
        fi
    } >>"$case_dir/report"
}

# Starts the terminal of this set-up on the case's folder.
start_terminal() {
    locale=C.UTF-8
    [ "$setup" = xterm ] && [ "$options" = latin1 ] && locale=C
    print="cat >'$case_dir/printing' && mv '$case_dir/printing' '$case_dir/printed'"
    case $setup in
    xterm | xterm-meta)
        # xterm's own defaults but for metaSendsEscape, said here against any others.
        meta=false
        [ "$setup" = xterm-meta ] && meta=true
        LANG=$locale LC_ALL=$locale xterm -xrm "*metaSendsEscape: $meta" \
            -xrm '*eightBitInput: true' -xrm "*printerCommand: $print" \
            -xrm '*printAttributes: 0' -e sh "$work/run.sh" "$case_dir" "$program" &
        ;;
    urxvt)
        LANG=$locale LC_ALL=$locale urxvt -print-pipe "$print" \
            -e sh "$work/run.sh" "$case_dir" "$program" &
        ;;
    tmux*)
        LANG=$locale LC_ALL=$locale xterm -e tmux -L "$socket" -f "$work/$setup.conf" \
            new-session -s qh3 "sh '$work/run.sh' '$case_dir' '$program'" &
        ;;
    screen)
        LANG=$locale LC_ALL=$locale xterm -e screen -c "$work/screenrc" -S "$session" \
            sh "$work/run.sh" "$case_dir" "$program" &
        ;;
    esac
    terminal=$!
    track "$terminal" "$case_dir"
}

# The multiplexers' servers leave the terminal's family: listed by their ids too.
note_servers() {
    case $setup in
    tmux*)
        tmux -L "$socket" display-message -p '#{pid}' >"$case_dir/servers" 2>/dev/null
        ;;
    screen)
        for socket_file in "$SCREENDIR"/*."$session"; do
            [ -e "$socket_file" ] && basename "$socket_file" | cut -d. -f1 >"$case_dir/servers"
        done
        ;;
    esac
    # tmux renames its server "tmux: server (SOCKET)"; screen keeps its words.
    [ -e "$case_dir/servers" ] && track "$(cat "$case_dir/servers")" "$socket"
}

step() {
    what=${1%% *}
    text=${1#"$what"}
    text=${text# }
    set -f
    # shellcheck disable=SC2086 # the step's words are its arguments
    set -- $text
    set +f
    case $what in
    keys | slow)
        delay=120
        [ "$what" = slow ] && delay=150
        xdotool key --delay "$delay" "$@" || fail "xdotool could not press $*"
        ;;
    wait)
        until_true $wait_limit shows "$text" || fail "the screen never showed \"$text\""
        ;;
    save)
        if ! dump || ! cp "$case_dir/screen.txt" "$refs/$1"; then
            fail "could not read the screen"
        fi
        ;;
    same)
        if [ ! -e "$refs/$1" ]; then
            fail "no screen saved as $1"
        elif ! until_true $wait_limit same_as "$1"; then
            fail "the screen is not drawn again as it was; it was:
$(cat "$refs/$1")"
        fi
        ;;
    size)
        if ! xdotool windowsize --usehints "$wid" "$1" "$2" ||
            ! until_true $wait_limit sized "$1" "$2"; then
            fail "the window did not become $1x$2"
        fi
        ;;
    go)
        : >"$case_dir/go"
        ;;
    cursor)
        case $setup in
        tmux*)
            until_true $wait_limit cursor_at "$1" "$2" ||
                fail "the cursor is not at $1,$2 but at $(tmux -L "$socket" display-message \
                    -p -t qh3 '#{cursor_x},#{cursor_y}' 2>/dev/null) (0-based)"
            ;;
        esac
        ;;
    alone)
        if ! until_true $wait_limit test -e "$case_dir/status"; then
            fail "the program did not end"
        elif ! until_true $wait_limit alone "$text"; then
            fail "the screen does not hold \"$text\" alone"
        fi
        ;;
    *)
        fail "unknown step $what"
        ;;
    esac
}

run_case() {
    failed=0
    case_dir="$work/$setup-$case_name"
    socket="qh3-terminals-$$-$setup-$case_name"
    session=$socket
    mkdir "$case_dir"
    cp "$data" "$case_dir/QH3VOTER.DAT"
    : >"$case_dir/report"
    [ "$options" = keypad ] && : >"$case_dir/keypad"
    tty=""
    start=$(now)
    start_terminal
    if ! until_true $wait_limit test -e "$case_dir/ready"; then
        fail "the terminal never started the case"
        kill "$terminal" 2>/dev/null
        cat "$case_dir/report"
        return
    fi
    tty=$(cat "$case_dir/tty")
    wid=$(cat "$case_dir/wid")
    note_servers
    timeout 10 xdotool windowfocus --sync "$wid" || fail "the window took no focus"
    case $steps in
    *'; go') ;;
    *)
        : >"$case_dir/go"
        until_true $wait_limit raw || fail "the program never took the terminal"
        step "wait Enter your 5-digit Judge ID Number now."
        ;;
    esac
    rest=$steps
    while [ "$failed" = 0 ] && [ -n "$rest" ]; do
        this=${rest%%;*}
        if [ "$this" = "$rest" ]; then rest=""; else rest=${rest#*;}; fi
        step "$(echo "$this" | sed 's/^ *//')"
    done
    : >"$case_dir/release"
    want_status=0
    written="./$form"
    if [ "$form" = none ]; then
        want_status=1
        written='./*.FRM'
    fi
    if [ "$failed" = 0 ]; then
        if ! until_true $wait_limit test -e "$case_dir/status"; then
            fail "the program did not end"
        elif [ "$(cat "$case_dir/status")" != "$want_status" ]; then
            fail "exit status $(cat "$case_dir/status")"
        elif [ "$form" != none ] && ! cmp -s "$case_dir/$form" "$work/expected/$form"; then
            fail "$form is not the one the keys on standard input write"
        elif [ "$(cd "$case_dir" && echo ./*.FRM)" != "$written" ]; then
            fail "forms written: $(cd "$case_dir" && echo ./*.FRM)"
        elif ! cmp -s "$case_dir/stty.before" "$case_dir/stty.after"; then
            fail "the terminal's settings changed: $(diff "$case_dir/stty.before" "$case_dir/stty.after")"
        fi
    fi
    if [ "$failed" = 1 ] || ! until_true $wait_limit sh -c "! kill -0 $terminal 2>/dev/null"; then
        fail "the terminal stayed after the program ended"
        kill "$terminal" 2>/dev/null
        [ -e "$case_dir/servers" ] && kill "$(cat "$case_dir/servers")" 2>/dev/null
    fi
    [ "$failed" = 0 ] && echo "ok   $setup $case_name ($(($(now) - start)) s)" >"$case_dir/report"
    # In one piece, among the other set-ups' lines.
    cat "$case_dir/report"
}

run_setup() {
    setup=$1
    refs="$work/$setup-screens"
    mkdir "$refs"
    # Its framebuffer in a file of the scratch folder: the word it is known by.
    mkdir "$work/$setup.fb"
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 -fbdir "$work/$setup.fb" \
        3>"$work/$setup.display" >"$work/$setup.xvfb.log" 2>&1 &
    xvfb=$!
    track "$xvfb" "$work/$setup.fb"
    if ! until_true $wait_limit test -s "$work/$setup.display"; then
        echo "FAIL $setup: Xvfb did not start"
        cat "$work/$setup.xvfb.log"
        : >"$work/$setup.failed"
        return
    fi
    DISPLAY=":$(cat "$work/$setup.display")"
    export DISPLAY
    echo "$cases" | while IFS='|' read -r case_name form options steps; do
        [ -z "$case_name" ] && continue
        run_case
        [ "$failed" = 0 ] || : >"$work/$setup.failed"
    done
    kill "$xvfb"
}

started=$(now)
for setup in $setups; do
    run_setup "$setup" &
    setup_pids="$setup_pids $!"
done
for pid in $setup_pids; do
    wait "$pid"
done
setup_pids=""
status=0
for setup in $setups; do
    [ -e "$work/$setup.failed" ] && status=1
done
echo "real_terminals: $(($(now) - started)) s"
exit $status
