# Sourced by bench/run-startup and bench/run-idle: builds qmaster, qmconfig and the
# pseudo-terminal harness, and sets $build and $harness.
# QM_BUILD_DIR chooses the build directory (default: build/).
root=$(cd "$(dirname "$0")/.." && pwd)
build=${QM_BUILD_DIR:-$root/build}
case $build in /*) ;; *) build=$(pwd)/$build ;; esac
mkdir -p "$build"

if [ -f "$root/editor/qmaster_main.cpp" ]; then
    if ! { cmake -S "$root" -B "$build" >/dev/null &&
           cmake --build "$build" -j"$(nproc)" --target qmaster qmconfig >"$build/bench-build.log" 2>&1; }; then
        echo "warning: building qmaster failed (see $build/bench-build.log); using what is there" >&2
    fi
fi

harness=$build/pty_harness
if [ ! -x "$harness" ] || [ "$root/bench/pty_harness.cpp" -nt "$harness" ]; then
    # shellcheck disable=SC2046
    g++ -std=c++20 -O2 -Wall -Wextra "$root/bench/pty_harness.cpp" \
        $(pkg-config --cflags --libs vterm) -lutil -o "$harness"
fi
