#!/bin/sh
# Static analysis: clang-tidy (the checks in .clang-tidy) over the programs' sources,
# then cppcheck over every source file, tests included. Exits non-zero on any finding.
# clang-tidy leaves the tests out because they would triple its time (GoogleTest's
# macros are costly to analyse); QH3_ANALYSE_TESTS=ON takes them in too.
# QH3_JOBS=N: N files at a time, and N compile jobs (default: the processors).
set -eu
cd "$(dirname "$0")/.."
. scripts/lib.sh
# clang-tidy reads the compiler's flags from the build, so that build is made for
# clang; it has the tests on.
sh scripts/deps.sh tests clang analysis

build="build-analysis"
folders="common console contest description forms tally mail signin app tools bench"
if [ "${QH3_ANALYSE_TESTS:-OFF}" = ON ]; then folders="$folders tests"; fi
# Tests on, so that cppcheck sees the test code and clang-tidy can.
quietly cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DQH3_TESTS=ON -DQH3_UNITY_BUILD=OFF -DQH3_PRECOMPILED_TEST_HEADERS=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
# The sources the build makes (the judge program's settings block) must be there.
quietly cmake --build "$build" -j "$jobs" --target qh3_form_text_settings \
    qh3_form_text_other_settings qh3_form_text_words_settings

# The files of those folders that the build compiles, relative to the project, each
# named once with one compile command: clang-tidy analyses a file under every command
# the database holds for it, and the other targets that build a file (the judge
# program's kit, its build for a second contest, the benchmarks) differ only in the
# contest's settings header or a benchmark's switch, which double the time and find
# nothing more.
distinct="$build/distinct"
mkdir -p "$distinct"
files="$(python3 - "$build/compile_commands.json" "$distinct/compile_commands.json" "$(pwd -P)" \
    "$folders" <<'EOF'
import json, os, sys
database, out, root, folders = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4].split()
entries, seen, files = [], set(), []
for entry in json.load(open(database)):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), root)
    if path.split(os.sep)[0] not in folders:
        continue
    if path not in seen:
        seen.add(path)
        entries.append(entry)
        files.append(path)
json.dump(entries, open(out, "w"), indent=2)
print("\n".join(files))
EOF
)"

status=0
start="$(date +%s)"
echo "clang-tidy $(clang-tidy --version | sed -n 's/.*version \([0-9.]*\).*/\1/p'):" \
    "$(echo "$files" | wc -l) files, $(grep -c '"file"' "$distinct/compile_commands.json")" \
    "compile commands, $jobs at a time"
# A file's findings are printed together, and only when it has any.
# shellcheck disable=SC2016
echo "$files" | xargs -P "$jobs" -n 1 sh -c '
    if ! out="$(clang-tidy -p "$0" --quiet "$1" 2>&1)"; then
        printf "%s\n" "$out" | grep -v -E "^[0-9]+ warnings?( and [0-9]+ errors?)? generated\.$"
        exit 1
    fi' "$distinct" || status=1
echo "clang-tidy took $(($(date +%s) - start)) s"

start="$(date +%s)"
echo "$(cppcheck --version): every file of the build"
cppcheck --project="$build/compile_commands.json" --std=c++20 --library=posix,gnu,googletest \
    --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 \
    -j "$jobs" --quiet || status=1
echo "cppcheck took $(($(date +%s) - start)) s"

if [ "$status" -ne 0 ]; then
    echo "analysis: findings above"
fi
exit "$status"
