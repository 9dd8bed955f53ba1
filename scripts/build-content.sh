#!/usr/bin/env bash
# Makes the game's content set from content/ into a build folder (default: build/): the
# generator draws into BUILD/content, the archives main.pak and data.pak and the loose
# properties\ files go beside the programs in BUILD/bin, where the game runs. Only what
# changed is made again, and an archive is packed again only when a file of its tree changed.
# HM_CONTENT_JOBS sets the generator's threads (default 4).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
bin="$build/bin"
stage="$build/content"
cmake --build "$build" --target hm-content hm-particles hm-pak >/dev/null
"$bin/hm-content" "$here/content" "$stage" --jobs "${HM_CONTENT_JOBS:-4}"

pack() {
    local tree="$stage/$1" archive="$bin/$2"
    if [ ! -f "$archive" ] || [ -n "$(find "$tree" -newer "$archive" -print -quit)" ] ||
       [ "$tree" -nt "$archive" ]; then
        "$bin/hm-pak" create "$archive" "$tree"
        echo "build-content: packed $2"
    fi
}
pack main main.pak
pack data data.pak

# The files the game reads before it adds any archive.
(cd "$stage/loose" && find . -type f) | while read -r file; do
    mkdir -p "$bin/$(dirname "$file")"
    cmp -s "$stage/loose/$file" "$bin/$file" || cp "$stage/loose/$file" "$bin/$file"
done
