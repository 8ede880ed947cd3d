'use strict';
// The portal route under headless GNOME (mutter 48).
const { portalTests } = require('../shared/portal-suite');
const { startGnome, GNOME_CASES } = require('../../support/gnome');

portalTests({
  ...GNOME_CASES,
  start: startGnome,
  gaps: {
    // mutter 48 sends an EIS client no modifiers events at all, so it never
    // learns of a Caps Lock the person switched on, and the letters arrive
    // with their case inverted. The README says so.
    caps: 'mutter 48 does not tell EIS clients the lock the person switched',
  },
});
