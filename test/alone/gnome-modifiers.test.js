'use strict';
// The modifiers events clients see while a held Shift is around a key, from
// the module and from a bare libei client (support/fixtures/ei_floor.c: the
// same RemoteDesktop conversation and the same four key events, nothing
// else), on both GNOMEs. mutter 50 sends clients "no modifiers" and the
// held one again around every key of any libei client; mutter 48 does not:
// whatever mutter does, ours must be exactly what a bare client gets.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { until, whenReady, listenTo } = require('../../support/desktop');
const { buildPrograms } = require('../../support/sway');
const { skip, startGnome, startCurrentGnome, seatPerson, storeGrant, copyIn, CURRENT_GNOME } = require('../../support/gnome');
const { ensureRoot, rootOrReason } = require('../../scripts/debian-root');

const FIXTURES = path.join(__dirname, '..', '..', 'support', 'fixtures');
const W = 1280;
const H = 720;
// Ours: Shift+A as a key command, `count` times, then a move to (end, end).
const OURS = `
const korvel = require(${JSON.stringify(path.join(__dirname, '..', '..'))});
korvel.enable(true);
if (!korvel.prepare()) process.exit(1);
console.log('ready');
require('node:readline').createInterface({ input: process.stdin }).on('line', (line) => {
  const [, count, end] = line.split(' ').map(Number);
  for (let i = 0; i < count; i += 1) korvel.event({ type: 'key', key: 'a', modifiers: ['shift'] });
  korvel.event({ type: 'move', x: end / ${W - 1}, y: end / ${H - 1} });
});`;

const sender = (gnome, command, args, env) => whenReady(gnome.launch(command, args, { env, stdio: ['pipe', 'pipe', 'inherit'] }), `${command} to connect`, 30000);

// What the listener saw of keys and modifiers for three Shift+A from each
// sender, after one to settle.
async function seenFromEach(start) {
  const gnome = await start();
  try {
    const person = await seatPerson(gnome);
    const listener = await listenTo(copyIn(gnome, buildPrograms().listener), ['--modifiers'], {}, 'the Wayland listener', gnome.launch);
    try {
      const floor = path.join(gnome.shared, 'ei_floor');
      const built = gnome.launch('sh', ['-c', `cc -O2 -o ${floor} ${path.join(FIXTURES, 'ei_floor.c')} $(pkg-config --cflags --libs dbus-1 libei-1.0)`], { stdio: ['ignore', 'inherit', 'inherit'] });
      await new Promise((resolve) => built.on('exit', resolve));
      assert.equal(built.exitCode, 0, 'the bare libei client built');
      const floorToken = '7d0c1a2b-0000-4000-8000-00000000f002';
      const ourToken = '7d0c1a2b-0000-4000-8000-00000000a002';
      await person.tell(`seed ${floorToken}`);
      const state = path.join(gnome.shared, 'state');
      await storeGrant(person, state, ourToken);
      let end = 0;
      const arrivals = (at) => listener.lines.filter((line) => line.startsWith(`motion ${at} ${at} `)).length;
      const batch = async (child, count) => {
        end = end === 0 ? 5 : 0;
        const before = arrivals(end);
        const mark = listener.mark();
        child.stdin.write(`key ${count} ${end}\n`);
        await until(() => arrivals(end) > before, 30000, 'the keys to arrive');
        return listener.since(mark).filter((line) => /^(key|modifiers) /.test(line)).map((line) => line.replace(/ @\d+$/, ''));
      };
      const seen = {};
      for (const [who, command, args, env] of [['a bare libei client', floor, [floorToken], {}], ['ours', 'node', ['-e', OURS], { XDG_STATE_HOME: state }]]) {
        const child = await sender(gnome, command, args, env);
        await batch(child, 1);
        seen[who] = await batch(child, 3);
        child.stdin.end();
        await until(() => child.exitCode !== null, 10000, 'the sender to end');
      }
      return seen;
    } finally {
      listener.stop();
      person.leave();
    }
  } finally {
    await gnome.stop();
  }
}

const current = skip || rootOrReason('the current GNOME', () => ensureRoot(CURRENT_GNOME.root, CURRENT_GNOME.suite, CURRENT_GNOME.packages)).unavailable;

for (const [desktop, start, unavailable, perKey] of [
  ['mutter 48 (Debian 13)', startGnome, skip, 2],
  ['the current mutter (Debian testing)', startCurrentGnome, current, 6],
]) {
  test(`on ${desktop}, clients see the same modifiers around a held Shift from ours as from a bare libei client`, { skip: unavailable, timeout: 240000 }, async () => {
    const seen = await seenFromEach(start);
    assert.deepEqual(seen.ours, seen['a bare libei client']);
    // What this version sends for each Shift+A: Shift down and up, and on
    // mutter 50 "no modifiers" and Shift again around the key's press and
    // its release.
    assert.equal(seen.ours.filter((line) => line.startsWith('modifiers ')).length, 3 * perKey, seen.ours.join('\n'));
  });
}
