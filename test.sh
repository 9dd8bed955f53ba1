#!/usr/bin/env bash
# Installs what is missing, builds everything but the benchmarks with the sanitizers on, and runs
# every test headless; a whole run also makes the plain build and runs its suite.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build-test"
# A compiler cache, where the machine has one, shares the objects between checkouts and rebuilds.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_SANITIZE=ON -DHM_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build"
"$here/scripts/build-content.sh" "$build"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HM_HEADLESS=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
# Every test program runs its tests in a shuffled order. One seed serves the whole run and is
# printed, so that an order that fails can be run again.
seed="${GTEST_RANDOM_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}"
export GTEST_RANDOM_SEED="$seed"
echo "Tests run in a shuffled order, seed $seed (GTEST_RANDOM_SEED=$seed ./test.sh repeats it)"
# The ctest parallelism asked for (-j N, -jN, --parallel N), for the second runs below.
jobs="$(nproc)"
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    case "${args[i]}" in
    -j | --parallel) [ $((i + 1)) -lt ${#args[@]} ] && jobs="${args[i + 1]}" ;;
    -j[0-9]*) jobs="${args[i]#-j}" ;;
    --parallel=*) jobs="${args[i]#--parallel=}" ;;
    esac
done
failed_log="$build/Testing/Temporary/LastTestsFailed.log"
# Whether the first argument is one of the others.
listed() {
    local wanted="$1" item
    shift
    for item in "$@"; do
        [ "$item" = "$wanted" ] && return 0
    done
    return 1
}
# Ends a process and every process it started.
kill_tree() {
    local child
    for child in $(pgrep -P "$1"); do
        kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}
status=0
needed_second_run=()
# A whole run (no ctest arguments) also makes the by-hand build of the README in build/, in its
# plain default configuration with warnings as errors, and runs the suite there once more but for
# the real-time programs (under Xvfb, and the recorded game), which have their run in the
# sanitizer build: a warning of that configuration, or a test that passes only under the
# sanitizers, fails the run. The plain build and its suite run beside the sanitizer suite, at the
# lowest priority, on the processor time that suite leaves; their output is shown once the
# sanitizer suite is over.
plain="$here/build"
plain_build_log="$build/plain-build.log"
plain_tests_log="$build/plain-tests.log"
plain_pid=""
if [ $# -eq 0 ]; then
    rm -f "$plain_build_log" "$plain_tests_log"
    (
        # The defaults are given: ./run.sh builds its Release without the tests in the same folder.
        nice -n 19 cmake -S "$here" -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_WERROR=ON \
            -DHM_SANITIZE=OFF -DHM_TESTS=ON -DHM_BENCH=ON -DHM_FUZZ=OFF "${launcher[@]}" >"$plain_build_log" 2>&1 &&
            nice -n 19 cmake --build "$plain" >>"$plain_build_log" 2>&1 &&
            nice -n 19 "$here/scripts/build-content.sh" "$plain" >>"$plain_build_log" 2>&1 || exit 1
        nice -n 19 ctest --test-dir "$plain" --output-on-failure -j "$jobs" -LE '^(xvfb|realtime)$' --no-tests=error \
            >"$plain_tests_log" 2>&1 || exit 2
    ) &
    plain_pid=$!
fi
rm -f "$failed_log"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
# The programs under Xvfb play the game in real time beside the other tests (label xvfb), and the
# recorded game runs the game's own loading thread and sounds in real time (label realtime): one
# that fails is run once more, so that a click lost on a loaded machine does not fail the run (a
# fault that holds fails both times). Any other test that fails fails the run at once. Every test
# that needed its second run is listed at the end, so that an intermittent fault is seen.
if [ "$status" -ne 0 ] && [ -f "$failed_log" ]; then
    mapfile -t failed < <(cut -d: -f2- "$failed_log")
    mapfile -t realtime < <(ctest --test-dir "$build" -N -L '^(xvfb|realtime)$' | sed -n 's/^ *Test *#[0-9]*: //p')
    again=()
    others=()
    for test in "${failed[@]}"; do
        if listed "$test" "${realtime[@]}"; then
            again+=("$test")
        else
            others+=("$test")
        fi
    done
    if [ ${#again[@]} -gt 0 ]; then
        echo "Running again: ${again[*]}"
        pattern="^($(printf '%s\n' "${again[@]}" | sed 's/[][\.*^$+?(){}|]/\\&/g' | paste -sd '|'))\$"
        rm -f "$failed_log"
        second=0
        ctest --test-dir "$build" --output-on-failure -j "$jobs" -R "$pattern" || second=$?
        # Without the list of failures (ctest itself failed) none counts as passed.
        still=("${again[@]}")
        if [ "$second" -eq 0 ]; then
            still=()
        elif [ -f "$failed_log" ]; then
            mapfile -t still < <(cut -d: -f2- "$failed_log")
        fi
        for test in "${again[@]}"; do
            if ! listed "$test" "${still[@]}"; then
                needed_second_run+=("$test")
            fi
        done
        [ "$second" -eq 0 ] && [ ${#others[@]} -eq 0 ] && status=0
    fi
fi
# A whole run (no ctest arguments) also runs the drawing tests with the pixel kernels forced to
# each level; a level the processor lacks falls back to the highest it has.
if [ "$status" -eq 0 ] && [ $# -eq 0 ]; then
    for level in scalar sse2 avx2; do
        echo "pixel kernels forced to $level"
        HM_SIMD=$level ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^graphics_(images|display|draw)/' ||
            status=$?
    done
fi
if [ -n "$plain_pid" ]; then
    plain_status=0
    if [ "$status" -ne 0 ]; then
        # The run has failed already: the plain build is not waited for.
        kill_tree "$plain_pid"
        wait "$plain_pid" 2>/dev/null || true
    else
        echo "the plain build in $plain and its suite"
        wait "$plain_pid" || plain_status=$?
        case "$plain_status" in
        0) tail -n 8 "$plain_tests_log" ;;
        2) cat "$plain_tests_log" ;;
        *) cat "$plain_build_log" ;;
        esac
        [ "$plain_status" -eq 0 ] || status=1
    fi
fi
if [ ${#needed_second_run[@]} -eq 0 ]; then
    echo "Tests that needed a second run: none"
else
    echo "Tests that needed a second run (passed on it): ${needed_second_run[*]}"
fi
exit "$status"
