'use strict';
// The portal route under headless GNOME as users run it now: mutter and
// the desktop portal of Debian testing, in a root made once and kept. A
// root that cannot be made (the mirror down) skips the suite, saying why.
const { portalTests } = require('./portal-suite');
const { startCurrentGnome, CURRENT_GNOME } = require('../support/gnome');
const { ensureRoot } = require('../scripts/debian-root');
const { skip } = require('../support/headless');

let unavailable = skip;
if (!unavailable) {
  try {
    ensureRoot(CURRENT_GNOME.root, CURRENT_GNOME.suite, CURRENT_GNOME.packages);
  } catch (error) {
    unavailable = `the current GNOME's root could not be made: ${error.message}`;
  }
}

portalTests({
  start: startCurrentGnome,
  unavailable,
  monitorCases: [{ monitors: ['800x600', '1280x720'] }],
  monitorCount: ({ monitors }) => monitors.length,
  async mainSize(person) {
    const monitors = (await person.tell('layout')).split(' ').slice(1).map((monitor) => monitor.split(',').map(Number));
    if (monitors.length !== 2) throw new Error(`two monitors were asked for, mutter has ${monitors.length}`);
    return monitors.find(([x, y]) => x === 0 && y === 0).slice(2);
  },
  // Current mutter tells EIS clients the keyboard's modifiers and locks.
  gaps: {
    // Seen in one run of three: mutter 50 ends our listener's connection
    // during the 500-key burst (its modifiers events around every key, the
    // flicker the README names, more than double what the client must
    // read), and the rest of the burst reaches no one.
    burst: 'mutter 50 drops a client that falls behind a 500-key burst, about one run in three',
  },
});
