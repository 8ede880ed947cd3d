'use strict';
// Real clients (Chromium, GTK 3, foot) on this machine's sway.
const { clientTests } = require('../shared/clients-suite');

clientTests();
