#!/usr/bin/env bash
# What building, running and testing the module needs on Debian or Ubuntu:
# a compiler, the XCB headers, an X server without a screen (Xvfb), sway with
# the Wayland and xkbcommon headers for the test clients of the wlroots route,
# a GTK 3 text view (python3-gi), terminals (foot, xterm) and a second virtual
# keyboard (wtype) as real clients there, xdotool as the latency benchmark's
# baseline, mmdebstrap for the Debian 11 root
# that the portable Linux binary is built in, and, on x86-64 hosts only
# (where x86-64 Windows Node runs under Wine), mingw-w64 with Wine for the
# Windows module and its tests.
set -euo pipefail
packages=(
  build-essential python3 clang clang-format
  libxcb1-dev libxcb-xtest0-dev libxcb-randr0-dev libxcb-xkb-dev libxcb-xinput-dev libx11-dev
  xvfb xauth x11-xserver-utils x11-xkb-utils
  sway wlr-randr libwayland-dev libxkbcommon-dev wayland-protocols xkb-data
  python3-gi gir1.2-gtk-3.0 wtype foot xterm
  xdotool
  valgrind
  mmdebstrap debian-archive-keyring
)
if [ "$(uname -m)" = x86_64 ]; then
  packages+=(g++-mingw-w64-x86-64 wine wine64)
fi
# Chromium, a real client for the text tests, from Debian (Ubuntu has only a
# snap of it).
. /etc/os-release
if [ "${ID:-}" = debian ]; then
  packages+=(chromium)
fi
sudo=""
[ "$(id -u)" = 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
