# Shared by scripts/run, scripts/test and .ci/run: package set-up, configure and build.
# shellcheck shell=bash

ORV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build and the tests need.
ORV_BUILD_PACKAGES=(cmake g++ make ninja-build python3 qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-liberation2 fonts-crosextra-carlito fonts-wqy-microhei poppler-utils)
# What running the panel without a display needs in addition.
ORV_RUN_PACKAGES=(xvfb xauth x11-utils imagemagick)

# Installs the given Debian packages that are not installed yet: with apt-get as
# root, through sudo otherwise; without either, prints the apt-get line and stops.
orv_install_packages() {
    local missing=() pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q '^install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing missing packages: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo=(sudo)
        else
            echo "Please install the missing packages as root:" >&2
            echo "  apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y ${missing[*]}" >&2
            exit 1
        fi
    fi
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
}

orv_jobs() { nproc 2>/dev/null || echo 4; }

# orv_build <build dir> [cmake options...]: configures and builds. A new folder
# gets Ninja and RelWithDebInfo; a folder configured before (by hand, perhaps
# with another generator or build type) keeps what it has.
orv_build() {
    local dir=$1
    shift
    local first=()
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        first=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    fi
    cmake -S "$ORV_ROOT" -B "$dir" "${first[@]}" "$@"
    cmake --build "$dir" -j "$(orv_jobs)"
}
