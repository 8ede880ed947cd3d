'use strict';
// What the module itself costs per command: `event` on the recording
// stand-in (recording off, so the platform costs next to nothing) against a
// floor module that makes only the Node-API reads each command needs.
// Prints each ratio, and instruction counts from callgrind where valgrind is.
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { build } = require('../bin/korvel-input-build');

const ROOT = path.join(__dirname, '..');
const RECORDER = path.join(ROOT, 'recorder.js');
const FLOOR = path.join(__dirname, 'floor', 'build', 'Release', 'floor.node');

const COMMANDS = {
  move: { type: 'move', x: 0.5, y: 0.25 },
  click: { type: 'click', x: 0.5, y: 0.25, button: 'right' },
  drag: { type: 'drag', x: 0.1, y: 0.2, x2: 0.9, y2: 0.8 },
  scroll: { type: 'scroll', x: 0.5, y: 0.5, dy: -3 },
  text: { type: 'text', text: 'Olá, mundo! 漢字 😀 and some more text to type' },
  key: { type: 'key', key: 'pagedown', modifiers: ['ctrl', 'shift'] },
};

// One child process per measurement keeps the two modules from sharing caches.
const MEASURE = `
  const [file, name, count] = process.argv.slice(1);
  const module = require(file);
  if (module.platform) { module.platform.setRecording(false); module.enable(true); }
  const command = ${JSON.stringify(COMMANDS)}[name];
  const n = Number(count);
  for (let i = 0; i < 20000; i += 1) module.event(command);
  const started = process.hrtime.bigint();
  for (let i = 0; i < n; i += 1) module.event(command);
  console.log(Number(process.hrtime.bigint() - started) / n);
`;

function nanosecondsPerCall(file, name, count) {
  const result = spawnSync(process.execPath, ['-e', MEASURE, file, name, String(count)], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(result.stderr);
  return Number(result.stdout.trim());
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function instructionsPerCall(file, name, pattern) {
  const count = 2000;
  const result = spawnSync('valgrind', ['--tool=callgrind', '--callgrind-out-file=/dev/null', `--toggle-collect=${pattern}`,
    process.execPath, '-e', MEASURE.replace('20000', '0'), file, name, String(count)], { encoding: 'utf8' });
  const collected = /Collected\s*:\s*(\d+)/.exec(result.stderr);
  return collected ? Number(collected[1]) / count : NaN;
}

function main() {
  if (build(path.join(__dirname, 'floor'), ['--silent']) !== 0) {
    console.error('the floor module did not build');
    process.exit(1);
  }
  const valgrind = spawnSync('valgrind', ['--version']).status === 0;
  console.log('overhead per command: our event on the recorder / a floor of the same Node-API reads');
  console.log(`${'command'.padEnd(8)} ${'ours ns'.padStart(8)} ${'floor ns'.padStart(9)} ${'ratio'.padStart(6)}${valgrind ? `  ${'ours Ir'.padStart(8)} ${'floor Ir'.padStart(9)} ${'ratio'.padStart(6)}` : ''}`);
  let worst = 0;
  for (const name of Object.keys(COMMANDS)) {
    const ours = [];
    const floor = [];
    for (let round = 0; round < 5; round += 1) {
      ours.push(nanosecondsPerCall(RECORDER, name, 200000));
      floor.push(nanosecondsPerCall(FLOOR, name, 200000));
    }
    const ratio = median(ours) / median(floor);
    worst = Math.max(worst, ratio);
    let line = `${name.padEnd(8)} ${median(ours).toFixed(0).padStart(8)} ${median(floor).toFixed(0).padStart(9)} ${ratio.toFixed(2).padStart(6)}`;
    if (valgrind) {
      const oursIr = instructionsPerCall(RECORDER, name, 'korvel::*::Event(*');
      const floorIr = instructionsPerCall(FLOOR, name, 'floor_module::*::Event(*');
      line += `  ${oursIr.toFixed(0).padStart(8)} ${floorIr.toFixed(0).padStart(9)} ${(oursIr / floorIr).toFixed(2).padStart(6)}`;
    }
    console.log(line);
  }
  console.log(`worst time ratio ${worst.toFixed(2)} (goal: at most 1.5)`);
}

main();
