'use strict';
// The portal route under headless GNOME (mutter 48).
const { portalTests } = require('./portal-suite');
const { startGnome } = require('../support/gnome');

portalTests({
  start: startGnome,
  monitorCases: [{ monitors: ['800x600', '1280x720'] }],
  monitorCount: ({ monitors }) => monitors.length,
  // mutter lays the monitors out on its own: the size of the one at the
  // origin, as it tells.
  async mainSize(person) {
    const monitors = (await person.tell('layout')).split(' ').slice(1).map((monitor) => monitor.split(',').map(Number));
    if (monitors.length !== 2) throw new Error(`two monitors were asked for, mutter has ${monitors.length}`);
    return monitors.find(([x, y]) => x === 0 && y === 0).slice(2);
  },
  gaps: {
    // mutter 48 sends an EIS client no modifiers events at all, so it never
    // learns of a Caps Lock the person switched on, and the letters arrive
    // with their case inverted. The README says so.
    caps: 'mutter 48 does not tell EIS clients the lock the person switched',
  },
});
