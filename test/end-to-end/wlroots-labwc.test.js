'use strict';
// The wlroots suite on labwc (a stacking compositor on wlroots), Debian
// testing's, in the current sway's root; its outputs set with wlr-randr. A
// root that cannot be made skips the suite and says why.
const { currentSwayRoot, startLabwc } = require('../../support/sway');
const { rootOrReason } = require('../../scripts/debian-root');
const { wlrootsTests } = require('../shared/wlroots-suite');

const { root, unavailable } = rootOrReason('labwc', currentSwayRoot);
if (root) process.stderr.write('# labwc of Debian testing\n');
wlrootsTests({ root, start: startLabwc, unavailable });
