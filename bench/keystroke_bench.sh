#!/bin/sh
# Cost of a keystroke.
#  1. Instructions per keystroke in the editor proper (a whole main-loop turn on the
#     headless machine: view refresh, key read, dispatch), counted with callgrind, for
#     Hebrew typing in the middle of a line, English typing and paging through 6000 lines.
#  2. Bytes sent to an 80x25 terminal per keystroke by the real qmaster, beside nano
#     and vim for English typing and paging (the pseudo-terminal answers no query).
# QM_BUILD_DIR chooses the build directory (default: build-bench/); KEYS the number of
# keystrokes per class (default 1000).
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build-bench}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
keys=${KEYS:-1000}
mkdir -p "$build"
cmake -S "$root" -B "$build" -DQM_BENCH=ON -DQM_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j2 --target keystroke_bench qmaster qmconfig >"$build/keystroke-build.log" 2>&1 ||
    { echo "build failed, see $build/keystroke-build.log" >&2; exit 1; }

echo "Instructions per keystroke (callgrind, $keys keys per class, headless)"
for class in hebrew english paging; do
    count() {
        valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/keystroke_bench" --keys "$class" "$1" 2>&1 |
            sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
    }
    base=$(count 0)
    total=$(count "$keys")
    printf '  %-8s %8d\n' "$class" $(( (total - base) / keys ))
done

bytes=$build/keystroke_bytes
if [ ! -x "$bytes" ] || [ "$root/bench/keystroke_bytes.cpp" -nt "$bytes" ]; then
    g++ -std=c++20 -O2 -Wall -Wextra "$root/bench/keystroke_bytes.cpp" -lutil -o "$bytes"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# An English text of 5990 lines (the editor loads up to 5999) and a Hebrew message (CP862, right-aligned at 64).
awk 'BEGIN { w = "the quick brown fox jumps over the lazy dog and"; for (i = 1; i <= 5990; i++) print w " " i }' >english.txt
awk 'BEGIN { for (i = 1; i <= 60; i++) { s = ""; for (j = 0; j < 50; j++) s = s sprintf("%c", (j % 6 == 5) ? 32 : 128 + (i + j) % 27); printf "%64s\n", s } }' >hebrew.msg
typing='typing some words typing some words '
pages='{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgDn}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}{PgUp}'
right29='{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}{Right}'
left24='{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}{Left}'
run() { # label setup keys command...
    label=$1 setup=$2 k=$3
    shift 3
    rm -f QMaster.* .*.swp
    cp english.txt e.txt
    cp hebrew.msg h.msg
    set -- $("$bytes" --setup "$setup" --keys "$k" -- "$@")
    printf '  %-24s %8s bytes/key\n' "$label" "$3"
}
echo "Bytes to the terminal per keystroke (80x25)"
run "qmaster Hebrew typing" "{Down}{Down}$left24" "vcnu ,dk tk kk vcnu ,dk tk kk " "$build/qmaster" h.msg
run "qmaster English typing" "\t{Down}{Down}$right29" "$typing" "$build/qmaster" e.txt
run "nano English typing" "" "$typing" nano --ignorercfiles +3,30 e.txt
run "vim English typing" "" "$typing" vim -u NONE -N -i NONE -n "+call cursor(3,30)" +startinsert e.txt
run "qmaster paging" "\t" "$pages" "$build/qmaster" e.txt
run "nano paging" "" "$pages" nano --ignorercfiles e.txt
run "vim paging" "" "$pages" vim -u NONE -N -i NONE -n e.txt
