# SPDX-License-Identifier: MIT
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
# presses, on connections of its own. Before the toolkit starts, it reads the
# session bus's address with the D-Bus library. The translations are compiled
# by the toolkit's lrelease.
VELMORA_APP_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-base-private-dev libgl-dev
    libxcb-xkb-dev libxcb-shm0-dev libxcb-xinput-dev libx11-dev libwayland-dev libwayland-bin wayland-protocols
    libdbus-1-dev qt6-l10n-tools)
VELMORA_BUILD_PACKAGES=("${VELMORA_APP_PACKAGES[@]}" libgtest-dev libgmock-dev)
# tools/package: dpkg-buildpackage and debhelper make the packages (the
# build's own packages are debian/control's Build-Depends, the lists above);
# the AppStream metadata names the developer in the form the release's
# appstreamcli reads.
VELMORA_PACKAGE_PACKAGES=(build-essential dpkg-dev debhelper file xz-utils appstream)
# The tests also build the package, have lintian review it (and
# hardening-check, of devscripts, its binary), install and purge it, try the
# packaged program on a headless Wayland compositor (weston, with the
# toolkit's Wayland platform), and read the program as a screen reader does
# (a private D-Bus session, the accessibility bus and Python's AT-SPI client).
# The end-to-end runs use weston on Wayland, and openbox where a window must
# be minimised and restored, or made full screen with wmctrl, on X11; xrdb
# sets the X resources' Xft.dpi, as desktops do for their scale, and
# xsettingsd gives Xft/DPI through XSETTINGS and changes it while the program
# runs, as a desktop's settings daemon does. The translated runs take the
# toolkit's own translations, and make their locales from the source
# definitions with localedef; the install check composes the AppStream
# catalog, which reads the scalable icon through gdk-pixbuf's SVG loader
# (librsvg2-common), and reviews the manual page with mandoc. xrestop lists
# the X server's clients with their resources, for a run to find the
# connection the picture is presented on, and xkill (x11-utils) kills it.
VELMORA_TEST_PACKAGES=(python3 xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick fonts-dejavu-core
    desktop-file-utils appstream appstream-compose valgrind "${VELMORA_PACKAGE_PACKAGES[@]}" lintian devscripts
    weston qt6-wayland openbox wmctrl dbus-daemon at-spi2-core python3-pyatspi qt6-translations-l10n locales
    mandoc librsvg2-common xsettingsd xrestop)
# tools/bench: the in-process benchmarks, a private X server to run the
# program in, synthetic input, the damage extension to count presents, and
# Xlib with its shared-memory extension for the floor without a toolkit;
# weston and the toolkit's Wayland platform for the holds on Wayland, perf
# for bench/tick_profile.py, and pixman's region, which the damage's joins are
# measured against.
VELMORA_BENCH_PACKAGES=(python3 libbenchmark-dev xvfb xauth xdotool libxcb1-dev libxcb-damage0-dev
    libx11-dev libxext-dev fonts-dejavu-core weston qt6-wayland linux-perf libpixman-1-dev)
