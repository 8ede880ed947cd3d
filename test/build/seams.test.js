'use strict';
// The seams between the route and its backends are checked by the
// compiler: a backend that leaves out an intent, or a Linux backend that
// leaves out an operation, does not build.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..', '..');
const compiler = spawnSync('c++', ['--version']).status === 0 ? 'c++' : null;

const compiles = (leaveOut) => spawnSync(compiler, ['-std=c++17', '-fsyntax-only', '-Wall', '-Wextra', '-Werror', '-I', path.join(ROOT, 'native'),
  `-DLEAVE_OUT=${leaveOut}`, path.join(ROOT, 'support', 'fixtures', 'every-seam.cc')], { encoding: 'utf8' });

test('every intent and every backend operation given: it builds; any one left out: it does not', { skip: !compiler && 'a C++ compiler is needed' }, () => {
  const whole = compiles(0);
  assert.equal(whole.status, 0, whole.stderr);
  for (const [leaveOut, what] of [[1, 'the relative move'], [2, 'the lift for a text'], [3, 'a backend\'s delivery']]) {
    const missing = compiles(leaveOut);
    assert.notEqual(missing.status, 0, `${what} left out, and it built`);
    assert.match(missing.stderr, /no matching (function|constructor)|could not convert|cannot convert/, missing.stderr);
  }
});
