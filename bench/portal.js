'use strict';
// Calls per second on the portal route under headless GNOME (mutter) with
// one listening Wayland client: this module against a floor of the same
// portal conversation and libei requests from bare C. Each batch is closed
// by two moves that the listener must see, so requests still on their way
// when the calls return count too.
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { until, whenReady, listenTo } = require('../support/desktop');
const { buildPrograms } = require('../support/sway');
const { callsPerSecond, printTable } = require('./harness');
const { skip, startGnome, seatPerson, storeGrant, copyIn } = require('../support/gnome');

// Starts `command` inside and waits for its "ready".
const sender = (gnome, command, args, env) => whenReady(gnome.launch(command, args, { env, stdio: ['pipe', 'pipe', 'inherit'] }), `${command} to be ready`, 30000);

async function measure(gnome) {
  const person = await seatPerson(gnome);
  const listener = await listenTo(copyIn(gnome, buildPrograms().listener), ['--quiet'], {}, 'the Wayland listener', gnome.launch);
  const floorBinary = path.join(gnome.shared, 'ei_floor');
  const built = gnome.launch('sh', ['-c', `cc -O2 -o ${floorBinary} ${path.join(__dirname, '..', 'support', 'fixtures', 'ei_floor.c')} $(pkg-config --cflags --libs dbus-1 libei-1.0)`], { stdio: ['ignore', 'inherit', 'inherit'] });
  await new Promise((resolve) => built.on('exit', resolve));
  if (built.exitCode !== 0) throw new Error('the floor did not build');
  const ourToken = '7d0c1a2b-0000-4000-8000-00000000a001';
  const floorToken = '7d0c1a2b-0000-4000-8000-00000000f001';
  await person.tell(`seed ${floorToken}`);
  const state = path.join(gnome.shared, 'state');
  await storeGrant(person, state, ourToken);
  const arrivals = (end) => listener.lines.filter((line) => line.startsWith(`motion ${end} ${end} `)).length;
  // In batches, each awaited: mutter keeps only so many pointer events
  // queued, and drops the rest of a longer burst (the floor's as ours).
  // Each batch ends at the other sentinel, so that its end is a move even
  // when the batch moved nothing (mutter merges the moves it has queued).
  let end = 0;
  async function time(child, what, count, batch) {
    const started = process.hrtime.bigint();
    for (let sent = 0; sent < count; sent += batch) {
      end = end === 0 ? 5 : 0;
      const before = arrivals(end);
      child.stdin.write(`${what} ${batch} ${end}\n`);
      await until(() => arrivals(end) > before || child.exitCode !== null, 30000, `${what} to arrive`);
      if (child.exitCode !== null) throw new Error(`a sender ended (${child.exitCode})`);
    }
    return callsPerSecond(count, started);
  }
  // One sender at a time: two would take turns on the seat.
  async function run(child, rows) {
    const rates = [];
    for (const [, what, count, batch] of rows) {
      await time(child, what, count / 10, batch);
      rates.push(await time(child, what, count, batch));
    }
    child.stdin.end();
    await until(() => child.exitCode !== null, 10000, 'the sender to end');
    return rates;
  }
  // The floor does not type text (that needs the keymap lookup ours does),
  // and its buttons and wheel never arrive under mutter 48: those rows show
  // ours alone.
  const rows = [['key with shift', 'key', 5000, 100], ['move', 'move', 10000, 100], ['ASCII text, 256', 'text', 100, 10],
    ['keydown+keyup', 'keypair', 5000, 100], ['mousedown+up', 'buttonpair', 5000, 100], ['wheel, 2 axes', 'wheel', 2000, 100]];
  try {
    const floorRows = rows.filter(([, what]) => !['text', 'buttonpair', 'wheel'].includes(what));
    const floorRates = await run(await sender(gnome, floorBinary, [floorToken], {}), floorRows);
    const base = Object.fromEntries(floorRows.map(([, what], i) => [what, floorRates[i]]));
    const our = await run(await sender(gnome, 'node', [path.join(__dirname, 'fixtures', 'portal-ours.js')], { XDG_STATE_HOME: state }), rows);
    printTable('portal route (mutter 48 headless, 1280x720), one listening client; calls per second (higher is better)', ['call', 'ours', 'floor', 'floor/ours'],
      rows.map(([label, what], i) => [label, our[i], base[what], base[what] / our[i]]));
  } finally {
    listener.stop();
    person.leave();
  }
}

async function main() {
  if (skip) {
    console.log(`portal benchmark skipped: ${skip}`);
    return;
  }
  if (spawnSync('sh', ['-c', 'command -v cc && command -v wayland-scanner']).status !== 0) {
    console.log('portal benchmark skipped: cc and wayland-scanner are needed for the listener');
    return;
  }
  const gnome = await startGnome();
  try {
    await measure(gnome);
  } finally {
    await gnome.stop();
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
