'use strict';
// What the watchdog costs on X11: the first held press of a process (which
// starts it) and later presses (each change of what is held goes to it),
// against the same module file with no watchdog beside it.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { which, startServer } = require('../support/desktop');

const RELEASE = path.join(__dirname, '..', 'native', 'build', 'Release');
const PAIRS = 5000;

const MEASURE = `
  const korvel = require(process.argv[1]);
  korvel.enable(true);
  korvel.event({ type: 'move', x: 0.5, y: 0.5 });
  const time = (run) => { const started = process.hrtime.bigint(); run(); return Number(process.hrtime.bigint() - started) / 1e6; };
  const first = time(() => korvel.event({ type: 'keydown', code: 'KeyA' }));
  korvel.event({ type: 'keyup', code: 'KeyA' });
  const pairs = time(() => {
    for (let i = 0; i < ${PAIRS}; i += 1) {
      korvel.event({ type: 'keydown', code: 'KeyB' });
      korvel.event({ type: 'keyup', code: 'KeyB' });
    }
  });
  console.log(JSON.stringify({ first, perPair: pairs / ${PAIRS} }));`;

function measure(module, env) {
  const result = spawnSync(process.execPath, ['-e', MEASURE, module], { env, encoding: 'utf8' });
  if (result.status !== 0) throw new Error(result.stderr);
  return JSON.parse(result.stdout);
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function main() {
  if (!which('Xvfb') || !fs.existsSync(path.join(RELEASE, 'korvel_input_watchdog'))) {
    console.log('watchdog benchmark skipped: Xvfb and a build with the watchdog are needed');
    return;
  }
  const alone = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-no-watchdog-'));
  fs.copyFileSync(path.join(RELEASE, 'korvel_input.node'), path.join(alone, 'korvel_input.node'));
  const server = await startServer({ width: 800, height: 600 });
  try {
    const rows = { with: [], without: [] };
    for (let round = 0; round < 5; round += 1) {
      rows.with.push(measure(path.join(RELEASE, 'korvel_input.node'), server.env));
      rows.without.push(measure(path.join(alone, 'korvel_input.node'), server.env));
    }
    const first = (kind) => median(rows[kind].map((row) => row.first));
    const pair = (kind) => median(rows[kind].map((row) => row.perPair)) * 1000;
    console.log('X11 on Xvfb, the median of 5 processes each');
    console.log(`first held press: ${first('with').toFixed(2)} ms with the watchdog starting, ${first('without').toFixed(2)} ms without`);
    console.log(`later keydown+keyup: ${pair('with').toFixed(1)} us with the watchdog, ${pair('without').toFixed(1)} us without: ` +
      `${(pair('with') / pair('without')).toFixed(2)} (goal: at most 1.10)`);
  } finally {
    await server.stop();
    fs.rmSync(alone, { recursive: true, force: true });
  }
}

main();
