'use strict';
// The tests by tier, each tier a folder of test/: recorder (the module's
// handlers on the recording stand-in), viewer (korvel-input/viewer's
// mapping of a page's events), build (the build, the package, the
// seams and the style), end-to-end (real servers and compositors, side by
// side), alone (end to end, each with the machine to itself) and shared
// (the checks and suites the others run, no tests of their own).
const fs = require('node:fs');
const path = require('node:path');

const TEST = path.join(__dirname, '..', 'test');

// The test files of a tier, by name.
function testsOf(tier) {
  return fs.readdirSync(path.join(TEST, tier)).filter((name) => name.endsWith('.test.js')).sort()
    .map((name) => path.join(TEST, tier, name));
}

module.exports = { testsOf };
