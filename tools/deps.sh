# Sourced by the commands in tools/ (run, test, bench, package): each names
# the lists below that it needs, and the Debian packages of those lists that
# are missing are installed.
velmora_need() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            echo "velmora: installing ${missing[*]} with sudo" >&2
            sudo apt-get update -qq && sudo DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
            return
        fi
        echo "velmora: missing Debian packages: ${missing[*]} (install them as root: apt-get install ${missing[*]})" >&2
        exit 1
    fi
    echo "velmora: installing ${missing[*]}" >&2
    apt-get update -qq &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# The Qt backend also speaks to the X server's keyboard extension itself, and
# on Wayland speaks to the compositor through the toolkit's platform interface,
# with the xdg-shell protocol's header generated from its description.
# On X11 it presents from shared memory, and reads XInput 2's reports of key
# presses, on connections of its own (XInput's protocol header only: its two
# requests are sent by the backend, not by the extension's library).
VELMORA_APP_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev libgl-dev
    libxcb-xkb-dev libxcb-shm0-dev libxcb-xinput-dev libx11-dev libwayland-dev libwayland-bin wayland-protocols)
VELMORA_BUILD_PACKAGES=("${VELMORA_APP_PACKAGES[@]}" libgtest-dev libgmock-dev)
# tools/package: CPack reads the Debian package's dependencies off the binary
# with dpkg-shlibdeps, which needs file.
VELMORA_PACKAGE_PACKAGES=(dpkg-dev file)
# The tests also build the package, have lintian review it, try the
# packaged program on a headless Wayland compositor (weston, with the
# toolkit's Wayland platform), and read the program as a screen reader does
# (a private D-Bus session, the accessibility bus and Python's AT-SPI client).
# The end-to-end runs use weston on Wayland, and openbox where a window must
# be minimised and restored, or made full screen with wmctrl, on X11; xrdb
# sets the X resources' Xft.dpi, as desktops do for their scale, and
# xsettingsd gives Xft/DPI through XSETTINGS and changes it while the program
# runs, as a desktop's settings daemon does.
VELMORA_TEST_PACKAGES=(python3 xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick fonts-dejavu-core
    desktop-file-utils appstream valgrind "${VELMORA_PACKAGE_PACKAGES[@]}" lintian weston qt6-wayland
    openbox wmctrl dbus-daemon at-spi2-core python3-pyatspi xsettingsd)
# tools/bench: the in-process benchmarks, a private X server to run the
# program in, synthetic input, the damage extension to count presents, and
# Xlib with its shared-memory extension for the floor without a toolkit;
# weston and the toolkit's Wayland platform for the holds on Wayland, and perf
# for bench/tick_profile.py.
VELMORA_BENCH_PACKAGES=(python3 libbenchmark-dev xvfb xauth xdotool libxcb1-dev libxcb-damage0-dev
    libx11-dev libxext-dev fonts-dejavu-core weston qt6-wayland linux-perf)
