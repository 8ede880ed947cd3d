'use strict';
// Runs the tests by tier (scripts/tiers.js): the recorder's, the viewer's,
// the build's and the end-to-end files side by side, then each file of
// test/alone with the machine to itself: those that time clients which lag
// (a client starved of CPU by the other files lags beyond what the module
// allows for, which is not what they test), the browsers and terminals that
// real-client text is read back from, the watchdog's (which times how soon
// a dead process's input is let go), and those that run a whole desktop
// (whose software rendering would starve the others).
const { spawnSync } = require('node:child_process');
const { testsOf } = require('./tiers');

const SIDE_BY_SIDE = ['recorder', 'viewer', 'build', 'end-to-end'];

let status = 0;
for (const group of [SIDE_BY_SIDE.flatMap(testsOf), ...testsOf('alone').map((file) => [file])]) {
  const result = spawnSync(process.execPath, ['--test', ...process.argv.slice(2), ...group], { stdio: 'inherit' });
  if (result.status !== 0) status = result.status === null ? 1 : result.status;
}
process.exit(status);
