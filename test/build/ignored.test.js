'use strict';
// A source or a test that git ignores never reaches CI: it passes on the
// machine that wrote it and is lost there. Nothing of ours may be ignored
// but the build output named here.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..', '..');
const OURS = ['test', 'support', 'bench', 'scripts', 'native'];
// What builds and the benchmarks' peers write, folder by folder.
const BUILD_OUTPUT = ['native/build/', 'bench/floor/build/', 'bench/.peers/'];

const git = (cwd, args) => spawnSync('git', args, { cwd, encoding: 'utf8' });

// The files under ours that git ignores, but for build output.
function ignoredOfOurs(tree) {
  const listed = git(tree, ['ls-files', '--others', '--ignored', '--exclude-standard', '--', ...OURS]);
  assert.equal(listed.status, 0, listed.stderr);
  return listed.stdout.split('\n').filter((file) => file !== '' && !BUILD_OUTPUT.some((output) => file.startsWith(output)));
}

const inGit = git(ROOT, ['rev-parse', '--is-inside-work-tree']).stdout.trim() === 'true';

test('nothing under our folders is ignored by git but build output', { skip: !inGit && 'not a git work tree (an unpacked package)' }, () => {
  assert.deepEqual(ignoredOfOurs(ROOT), []);
});

test('an ignored file of ours is found; build output is not', { skip: !inGit && 'not a git work tree' }, (t) => {
  const tree = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-ignored-'));
  t.after(() => fs.rmSync(tree, { recursive: true, force: true }));
  assert.equal(git(tree, ['init', '-q']).status, 0);
  fs.copyFileSync(path.join(ROOT, '.gitignore'), path.join(tree, '.gitignore'));
  const write = (file) => {
    fs.mkdirSync(path.dirname(path.join(tree, file)), { recursive: true });
    fs.writeFileSync(path.join(tree, file), '');
  };
  for (const file of ['test/build/new.test.js', 'native/build/Release/korvel_input.node', 'bench/floor/build/Makefile']) write(file);
  assert.deepEqual(ignoredOfOurs(tree), [], 'a test in test/build/ and build output');
  write('test/build/scratch.tgz');
  write('support/node_modules/x/index.js');
  assert.deepEqual(ignoredOfOurs(tree), ['support/node_modules/x/index.js', 'test/build/scratch.tgz']);
});
