'use strict';
// The wlroots suite on the sway users run now: Debian testing's, in a root
// made once and kept. A root that cannot be made (the mirror down) skips
// the suite and says why.
const { currentSwayRoot, swayVersion } = require('../support/sway');
const { wlrootsTests } = require('./wlroots-suite');

let root;
let unavailable = false;
try {
  root = currentSwayRoot();
  process.stderr.write(`# the current sway: ${swayVersion(root)}\n`);
} catch (error) {
  unavailable = `the current sway's root could not be made: ${error.message}`;
}
wlrootsTests({ root, unavailable });
