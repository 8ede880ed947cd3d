'use strict';
// The wlroots suite on the sway users run now: Debian testing's, in a root
// made once and kept. A root that cannot be made (the mirror down) skips
// the suite and says why.
const { currentSwayRoot, swayVersion } = require('../../support/sway');
const { rootOrReason } = require('../../scripts/debian-root');
const { wlrootsTests } = require('../shared/wlroots-suite');

const { root, unavailable } = rootOrReason('the current sway', currentSwayRoot);
if (root) process.stderr.write(`# the current sway: ${swayVersion(root)}\n`);
wlrootsTests({ root, unavailable });
