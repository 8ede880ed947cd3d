'use strict';
// The portal route under headless GNOME as users run it now: mutter and
// the desktop portal of Debian testing, in a root made once and kept. A
// root that cannot be made (the mirror down) skips the suite, saying why.
const { portalTests } = require('../shared/portal-suite');
const { startCurrentGnome, CURRENT_GNOME, GNOME_CASES } = require('../../support/gnome');
const { ensureRoot, rootOrReason } = require('../../scripts/debian-root');
const { skip } = require('../../support/headless');

portalTests({
  ...GNOME_CASES,
  start: startCurrentGnome,
  unavailable: skip || rootOrReason('the current GNOME', () => ensureRoot(CURRENT_GNOME.root, CURRENT_GNOME.suite, CURRENT_GNOME.packages)).unavailable,
  // Current mutter tells EIS clients the keyboard's modifiers and locks.
  gaps: {
    // Seen in one run of three: mutter 50 ends our listener's connection
    // during the 500-key burst (its modifiers events around every key, the
    // flicker the README names, more than double what the client must
    // read), and the rest of the burst reaches no one.
    burst: 'mutter 50 drops a client that falls behind a 500-key burst, about one run in three',
  },
});
