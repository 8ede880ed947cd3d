'use strict';
// The wlroots suite on this machine's sway (Debian 12's 1.7).
require('../shared/wlroots-suite').wlrootsTests();
