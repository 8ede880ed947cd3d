'use strict';
// Real clients (Chromium, GTK 3, foot) on the sway users run now: Debian
// testing's, in a root made once and kept; the clients run here. A root
// that cannot be made skips the suite and says why.
const { currentSwayRoot } = require('../../support/sway');
const { rootOrReason } = require('../../scripts/debian-root');
const { clientTests } = require('../shared/clients-suite');

clientTests(rootOrReason('the current sway', currentSwayRoot));
