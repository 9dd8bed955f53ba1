#!/usr/bin/env bash
# Installs what is missing, builds the game and its content, and starts it with the given arguments.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DHM_TESTS=OFF >/dev/null
cmake --build "$build"
if [ -x "$here/scripts/build-content.sh" ]; then
    "$here/scripts/build-content.sh" "$build"
fi
cd "$build/bin"
exec ./hollowmere "$@"
