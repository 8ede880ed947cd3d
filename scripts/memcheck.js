'use strict';
// Runs the recorder's test files (test/recorder, or the files named) under
// valgrind memcheck, one process each,
// and fails on any invalid access or leak whose stack passes through the
// module (node's own allocations at exit are not ours to judge).
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const { testsOf } = require('./tiers');

const FILES = process.argv.slice(2).length ? process.argv.slice(2).map((file) => path.resolve(file)) : testsOf('recorder');
const OURS = /korvel|native\/(input|pointer|keyboard|platform)\/|native\/held_record\.cc/;

let problems = 0;
let failedFiles = 0;
for (const file of FILES) {
  const name = path.basename(file, '.test.js');
  const log = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-memcheck-')), 'log');
  const started = Date.now();
  const result = spawnSync('valgrind', [
    '--tool=memcheck', '--leak-check=full', '--show-leak-kinds=definite,indirect', '--num-callers=40',
    `--log-file=${log}`, process.execPath, file,
  ], { encoding: 'utf8', env: { ...process.env, KORVEL_FUZZ_COUNT: '1500' }, maxBuffer: 64 * 1024 * 1024 });
  if (result.error) {
    console.log(`memcheck: valgrind is not available (${result.error.message})`);
    process.exit(0);
  }
  const records = fs.readFileSync(log, 'utf8').split(/\n==\d+== \n/);
  const ours = records.filter((record) => /Invalid|uninitialised|Mismatched|definitely lost|indirectly lost|overlap/.test(record) && OURS.test(record));
  const summary = /definitely lost: [^\n]*/.exec(records.join('\n'));
  const passed = /# fail 0/.test(result.stdout);
  console.log(`memcheck ${name}: ${passed ? 'tests pass' : 'TESTS FAIL'}, ${ours.length} problems in the module; whole process ${summary ? summary[0] : 'no leak summary'} (${((Date.now() - started) / 1000).toFixed(0)} s)`);
  for (const record of ours) console.log(record.replace(/==\d+== /g, '  '));
  if (!passed) console.log(result.stdout.split('\n').filter((line) => /^not ok|^# (pass|fail)|error:/.test(line)).join('\n'));
  problems += ours.length;
  if (!passed || ours.length > 0) failedFiles += 1;
}
console.log(`memcheck: ${FILES.length - failedFiles} passed, ${failedFiles} failed`);
process.exit(problems > 0 || failedFiles > 0 ? 1 : 0);
