'use strict';
// A headless GNOME desktop: mutter, the desktop portal and its GNOME
// backend, with virtual monitors laid out left to right.
const { skip, startHeadless, seatPerson, storeGrant, copyIn } = require('./headless');

const GNOME = {
  name: 'headless GNOME',
  root: 'trixie-gnome',
  packages: [
    'mutter', 'xdg-desktop-portal', 'xdg-desktop-portal-gnome', 'libei1', 'libei-dev', 'libxkbcommon0',
    'libwayland-client0', 'dbus', 'dbus-user-session', 'dbus-bin', 'nodejs', 'fuse3', 'xkb-data', 'ca-certificates',
    // For the benchmark's floor, built inside.
    'gcc', 'libc6-dev', 'libdbus-1-dev', 'pkg-config',
  ],
  display: 'korvel-gnome',
  env: { XDG_CURRENT_DESKTOP: 'GNOME' },
  person: 'gnome-person.js',
  session: `
env -u WAYLAND_DISPLAY mutter --headless --wayland --no-x11 --wayland-display "$WAYLAND_DISPLAY" \\
  $MONITORS > "$LOG_DIR/mutter.log" 2>&1 &
for i in $(seq 300); do grep -q "Using Wayland display name" "$LOG_DIR/mutter.log" && break; sleep 0.05; done
`,
};

// The same desktop as users run it now, from Debian testing.
const CURRENT_GNOME = { ...GNOME, name: 'headless GNOME of Debian testing', root: 'testing-gnome', suite: 'testing' };

// Monitors by their sizes ("WxH").
const starter = (desktop) => ({ monitors = ['1280x720'] } = {}) =>
  startHeadless(desktop, { MONITORS: monitors.map((size) => `--virtual-monitor ${size}`).join(' ') });
const startGnome = starter(GNOME);
const startCurrentGnome = starter(CURRENT_GNOME);

// What the portal suite asks of either GNOME: other monitors, and the
// logical size of the one at the origin. mutter lays the monitors out on
// its own: the size of the one at the origin, as it tells.
const GNOME_CASES = {
  monitorCases: [{ monitors: ['800x600', '1280x720'] }],
  monitorCount: ({ monitors }) => monitors.length,
  async mainSize(person) {
    const monitors = (await person.tell('layout')).split(' ').slice(1).map((monitor) => monitor.split(',').map(Number));
    if (monitors.length !== 2) throw new Error(`two monitors were asked for, mutter has ${monitors.length}`);
    return monitors.find(([x, y]) => x === 0 && y === 0).slice(2);
  },
};

module.exports = { skip, startGnome, startCurrentGnome, seatPerson, storeGrant, copyIn, CURRENT_GNOME, GNOME_CASES };
