'use strict';
// Style is settled by tools, not review: clang-format for the C and C++,
// ESLint for the JavaScript.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..', '..');
// The sources are formatted by this major version (Debian 12's); another
// formats some lines differently, so it is not asked.
const CLANG_FORMAT_MAJOR = 14;

function run(command, args) {
  return spawnSync(command, args, { cwd: ROOT, encoding: 'utf8', maxBuffer: 64 * 1024 * 1024 });
}

// Our C and C++ files, wherever they are, but for builds and dependencies.
function sources(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return /^(node_modules|build|prebuilds|\.git|\.peers)$/.test(entry.name) ? [] : sources(full);
    return /\.(c|cc|h)$/.test(entry.name) ? [full] : [];
  });
}

const version = run('clang-format', ['--version']);
const major = version.status === 0 ? Number((/version (\d+)/.exec(version.stdout) || [])[1]) : null;

test('the C and C++ sources are as clang-format writes them', {
  skip: major === null ? 'clang-format is not installed' : major !== CLANG_FORMAT_MAJOR && `clang-format ${major} is not ${CLANG_FORMAT_MAJOR}`,
}, () => {
  const files = sources(ROOT).map((file) => path.relative(ROOT, file));
  assert.ok(files.includes('native/platform/platform.h'), 'the sources are listed');
  const checked = run('clang-format', ['--dry-run', '-Werror', ...files]);
  assert.equal(checked.status, 0, checked.stderr.split('\n').slice(0, 40).join('\n'));
});

test('the JavaScript passes ESLint', async () => {
  const { ESLint } = require('eslint');
  const eslint = new ESLint({ cwd: ROOT });
  const results = await eslint.lintFiles(['.']);
  assert.ok(results.some((result) => result.filePath === path.join(ROOT, 'index.js')), 'the files are linted');
  const problems = results.flatMap((result) => result.messages.map((message) => `${path.relative(ROOT, result.filePath)}:${message.line} ${message.ruleId}: ${message.message}`));
  assert.deepEqual(problems, []);
});
