'use strict';
// The portal route under headless KDE Plasma as users run it now: KWin and
// its portal backend of Debian testing, in a root made once and kept. A
// root that cannot be made (the mirror down) skips the suite, saying why.
const { portalTests } = require('../shared/portal-suite');
const { startCurrentKde, CURRENT_KDE, KDE_CASES } = require('../../support/kde');
const { ensureRoot, rootOrReason } = require('../../scripts/debian-root');
const { skip } = require('../../support/headless');

portalTests({
  ...KDE_CASES,
  start: startCurrentKde,
  unavailable: skip || rootOrReason('the current KDE', () => ensureRoot(CURRENT_KDE.root, CURRENT_KDE.suite, CURRENT_KDE.packages)).unavailable,
  // Current KWin tells EIS clients the keyboard's modifiers and locks.
  gaps: {},
});
