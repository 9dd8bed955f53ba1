#!/usr/bin/env bash
# Takes a picture of every screen of the game for a person to look at: the loading screen, the
# name entry, the main menu, the options, the help pages, the records, the profiles, the comic,
# the map, a briefing, a level with its in-game menu, its end and statistics, the shop and the
# bonus game with its statistics. The real program plays on a virtual X display of its own
# (Xvfb, 1280 x 1024), driven with xdotool: once in the first start's full screen, once in an
# 800 x 600 window. The pictures go to OUT/full-screen/ and OUT/window/, numbered in the order
# they were taken; nothing is committed.
#
#   scripts/screenshots.sh [BUILD [OUT]]
#
# BUILD is the build folder (default build-screenshots/, a Release build made when missing; an
# existing one, such as ./test.sh's build-test/, is used as it is configured), OUT the pictures'
# folder (default BUILD/screenshots). Arguments after OUT go to the tour program (for example
# --gtest_filter=Window.* for the window alone).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/install-deps.sh"
build="${1:-$here/build-screenshots}"
out="${2:-$build/screenshots}"
shift $(($# < 2 ? $# : 2))
if [ ! -f "$build/CMakeCache.txt" ]; then
    launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHM_BENCH=OFF "${launcher[@]}" >/dev/null
fi
build="$(cd "$build" && pwd)"
cmake --build "$build" --target hollowmere hm-screen-tour
"$here/scripts/build-content.sh" "$build"
mkdir -p "$out"
out="$(cd "$out" && pwd)"
# The tour program itself runs headless, as the tests do; the game it starts has a display of
# its own.
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HM_HEADLESS=1
cd "$build"
HM_SCREENSHOTS="$out" "$build/bin/hm-screen-tour" "$@"
echo "screenshots: $out/full-screen and $out/window"
