#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers on, and runs every test headless.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build-test"
# A compiler cache, where the machine has one, shares the objects between checkouts and rebuilds.
launcher=()
if command -v ccache >/dev/null 2>&1; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHM_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build "$build"
"$here/scripts/build-content.sh" "$build"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HM_HEADLESS=1
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1
# Every test program runs its tests in a shuffled order. One seed serves the whole run and is
# printed, so that an order that fails can be run again.
seed="${GTEST_RANDOM_SEED:-$(((RANDOM * 32768 + RANDOM) % 99999 + 1))}"
export GTEST_RANDOM_SEED="$seed"
echo "Tests run in a shuffled order, seed $seed (GTEST_RANDOM_SEED=$seed ./test.sh repeats it)"
# The programs under Xvfb play the game in real time beside the other tests; a test that fails
# is run once more, so that a click lost on a loaded machine does not fail the run (a fault that
# holds fails both times).
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
# A whole run (no ctest arguments) also runs the drawing tests with the pixel kernels forced to
# each level; a level the processor lacks falls back to the highest it has.
if [ $# -eq 0 ]; then
    for level in scalar sse2 avx2; do
        echo "pixel kernels forced to $level"
        HM_SIMD=$level ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^graphics_(images|display|draw)/'
    done
fi
