# Shared by play.sh and test.sh: installs the Debian packages a script needs, then configures and builds.
# Run the scripts as yourself; only apt-get is run through sudo, and only when a package is missing.
set -euo pipefail

# What building and playing need.
PLAY_PACKAGES="build-essential cmake pkg-config python3 libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libegl-mesa0 libstb-dev"
# What the tests and benchmarks add.
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev"

# install_packages PACKAGE...
install_packages() {
    local missing=""
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing="$missing $p"
        fi
    done
    if [ -n "$missing" ]; then
        if [ "$(id -u)" -eq 0 ]; then
            apt-get update
            DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
        elif command -v sudo >/dev/null 2>&1; then
            sudo apt-get update
            sudo DEBIAN_FRONTEND=noninteractive apt-get install -y $missing
        else
            echo "Please install the missing packages as root:" >&2
            echo "  apt-get update && apt-get install -y$missing" >&2
            exit 1
        fi
    fi
}

# build DIR [cmake options...]
build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" "$@"
    cmake --build "$dir" -j "$(nproc)"
}

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
