'use strict';
// Loads the native module built for this machine.
const path = require('node:path');

module.exports = require(path.join(__dirname, 'native', 'build', 'Release', 'korvel_input.node'));
