#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with. Quick when all are present.
# When another installation holds the package manager's lock (a desktop that updates itself
# right after start-up, say), it says so and waits for it, up to apt's usual lock timeout.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libsdl2-dev libx11-dev libpng-dev zlib1g-dev libjpeg62-turbo-dev
    libvorbisidec-dev libopenmpt-dev libmpg123-dev libopenjp2-7-dev
    libfreetype-dev libfontconfig-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    # the peer that the blit benchmarks compare with
    libpixman-1-dev
    libcairo2-dev libvorbis-dev
    # test tools: a virtual X display driven by xdotool, and an independent image decoder; a
    # small window manager and the X utilities that look at windows
    xvfb xdotool imagemagick openbox x11-utils
    # the linker that links the many test programs quickly, and pgrep for the test script
    lld procps
)

# How long to wait for another installation, in seconds, and how often to try again.
lock_timeout=300
lock_retry=5

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

# Runs apt-get with the arguments. While another installation holds a lock of the package
# manager, apt-get stops at once without doing anything; it is tried again until the lock is
# free or the timeout has passed. Its output is shown as it comes.
apt_get() {
    local log status waited=0 said=""
    log="$(mktemp)"
    while :; do
        status=0
        $sudo apt-get "$@" 2>&1 | tee "$log" || status="${PIPESTATUS[0]}"
        if [ "$status" -eq 0 ]; then
            rm -f "$log"
            return 0
        fi
        if ! grep -qE "Could not get lock|Unable to acquire the dpkg frontend lock|Unable to lock" "$log" ||
            [ "$waited" -ge "$lock_timeout" ]; then
            rm -f "$log"
            return "$status"
        fi
        if [ -z "$said" ]; then
            echo "Another package installation is running; waiting for it to finish" \
                "(up to $((lock_timeout / 60)) minutes)..."
            said=1
        fi
        sleep "$lock_retry"
        waited=$((waited + lock_retry))
    done
}

apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
