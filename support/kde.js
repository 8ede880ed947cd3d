'use strict';
// A headless KDE Plasma desktop: KWin's virtual backend, the desktop portal
// and its KDE backend (whose consent dialog needs Plasma's QML modules).
// KWin finds the portal backend's desktop file, and gives it the
// screencast protocol, only with the Plasma menu prefix.
const { skip, startHeadless, seatPerson, storeGrant, copyIn } = require('./headless');

const KDE = {
  name: 'headless KWin',
  root: 'trixie-kde',
  packages: [
    'kwin-wayland', 'kwin-common', 'xdg-desktop-portal', 'xdg-desktop-portal-kde', 'plasma-workspace', 'libei1',
    'libxkbcommon0', 'libwayland-client0', 'dbus', 'dbus-bin', 'dbus-user-session', 'nodejs', 'fuse3', 'xkb-data',
    'ca-certificates',
    // A GTK 3 text view, a real client for text on KDE.
    'python3-gi', 'gir1.2-gtk-3.0',
  ],
  display: 'korvel-kde',
  // A home of the session's own (on its /tmp), so nothing KWin or the
  // person configure outlives the session or stays in the kept root.
  env: { XDG_CURRENT_DESKTOP: 'KDE', XDG_MENU_PREFIX: 'plasma-', HOME: '/tmp/home', QT_QPA_PLATFORM: 'wayland' },
  person: 'kde-person.js',
  session: `
mkdir -p "$HOME/.config"
printf %s "$KXKBRC" > "$HOME/.config/kxkbrc"
printf %s "$OUTPUTS" > "$HOME/.config/kwinoutputconfig.json"
kwin_wayland --virtual --no-lockscreen --no-global-shortcuts --no-kactivities --socket "$WAYLAND_DISPLAY" \\
  --width "$WIDTH" --height "$HEIGHT" --output-count "$COUNT" > "$LOG_DIR/kwin.log" 2>&1 &
for i in $(seq 600); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.05; done
`,
};

// KWin's stored output settings for its virtual outputs, one scale each.
function outputConfig(width, height, scales) {
  const outputs = scales.map((scale, index) => ({
    connectorName: `Virtual-${index}`, mode: { width, height, refreshRate: 60000 }, scale,
  }));
  let x = 0;
  const placed = scales.map((scale, index) => {
    const at = { enabled: true, outputIndex: index, position: { x, y: 0 }, priority: index };
    x += Math.round(width / scale);
    return at;
  });
  return JSON.stringify([{ name: 'outputs', data: outputs }, { name: 'setups', data: [{ lidClosed: false, outputs: placed }] }]);
}

// The same desktop as users run it now, from Debian testing.
const CURRENT_KDE = { ...KDE, name: 'headless KDE Plasma of Debian testing', root: 'testing-kde', suite: 'testing' };

// Outputs of one size ("WxH") at the scales given, left to right; the
// keyboard layouts the person switches between.
const starter = (desktop) => ({ size = '1280x720', scales = [1], layouts = ['us'] } = {}) => {
  const [width, height] = size.split('x').map(Number);
  return startHeadless(desktop, {
    WIDTH: String(width), HEIGHT: String(height), COUNT: String(scales.length),
    OUTPUTS: outputConfig(width, height, scales),
    KXKBRC: `[Layout]\nLayoutList=${layouts.join(',')}\nUse=true\n`,
  });
};
const startKde = starter(KDE);
const startCurrentKde = starter(CURRENT_KDE);

// What the portal suite asks of either KDE: one size of output at other
// scales, KWin's logical size being that over the scale.
const KDE_CASES = {
  monitorCases: [{ scales: [1, 1] }, { size: '1920x1080', scales: [1.5] }, { size: '1920x1080', scales: [2] }, { size: '1920x1080', scales: [1, 2] }],
  mainSize: async (person, { size = '1280x720', scales }) => size.split('x').map((side) => Number(side) / scales[0]),
  monitorCount: ({ scales }) => scales.length,
};

module.exports = { skip, startKde, startCurrentKde, seatPerson, storeGrant, copyIn, CURRENT_KDE, KDE_CASES };
