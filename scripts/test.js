'use strict';
// Runs every test/*.test.js through node's test runner: the files side by
// side, then, each with the machine to itself, those that time clients
// which lag (a client starved of CPU by the other files lags beyond what
// the module allows for, which is not what they test), the browser that
// real-client text is read back from, the watchdog's (which times how soon
// a dead process's input is let go), and the one that runs a whole desktop
// (whose software rendering would starve the others).
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const ALONE = ['x11-clients.test.js', 'clients.test.js', 'watchdog.test.js', 'portal.test.js', 'kde.test.js', 'portal-current.test.js', 'kde-current.test.js'];
const dir = path.join(__dirname, '..', 'test');
const names = fs.readdirSync(dir).filter((name) => name.endsWith('.test.js')).sort();
let status = 0;
for (const group of [names.filter((name) => !ALONE.includes(name)), ...ALONE.map((name) => names.filter((other) => other === name))]) {
  if (group.length === 0) continue;
  const result = spawnSync(process.execPath, ['--test', ...process.argv.slice(2), ...group.map((name) => path.join(dir, name))], { stdio: 'inherit' });
  if (result.status !== 0) status = result.status === null ? 1 : result.status;
}
process.exit(status);
