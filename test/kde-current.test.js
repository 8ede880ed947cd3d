'use strict';
// The portal route under headless KDE Plasma as users run it now: KWin and
// its portal backend of Debian testing, in a root made once and kept. A
// root that cannot be made (the mirror down) skips the suite, saying why.
const { portalTests } = require('./portal-suite');
const { startCurrentKde, CURRENT_KDE } = require('../support/kde');
const { ensureRoot } = require('../scripts/debian-root');
const { skip } = require('../support/headless');

let unavailable = skip;
if (!unavailable) {
  try {
    ensureRoot(CURRENT_KDE.root, CURRENT_KDE.suite, CURRENT_KDE.packages);
  } catch (error) {
    unavailable = `the current KDE's root could not be made: ${error.message}`;
  }
}

portalTests({
  start: startCurrentKde,
  unavailable,
  monitorCases: [{ scales: [1, 1] }, { size: '1920x1080', scales: [1.5] }, { size: '1920x1080', scales: [2] }, { size: '1920x1080', scales: [1, 2] }],
  mainSize: async (person, { size = '1280x720', scales }) => size.split('x').map((side) => Number(side) / scales[0]),
  monitorCount: ({ scales }) => scales.length,
  // Current KWin tells EIS clients the keyboard's modifiers and locks.
  gaps: {},
});
