'use strict';
// Calls per second on headless sway with one listening Wayland client: this
// module against a floor of the same virtual pointer and keyboard requests
// from bare C. Each batch is closed by two moves that the listener must see,
// so requests still on their way when the calls return count too.
const path = require('node:path');
const os = require('node:os');
const fs = require('node:fs');
const { spawn, spawnSync } = require('node:child_process');
const { until, parse, typedText } = require('../support/desktop');
const { available, startSway, startListener, startPersonInputMethod } = require('../support/sway');
const { available: gtkAvailable, startGtk } = require('../support/gtk');

const W = 1280;
const H = 720;
const { ASCII, MIXED, CJK } = require('../support/texts');
const { timeBatch, printTable, wrongCharacters, pointerCalls, heldInputCalls } = require('./harness');

function buildFloor() {
  const binary = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-wlr-floor-')), 'wlr_floor');
  const result = spawnSync('cc', ['-O2', '-I', path.join(__dirname, '..', 'support', 'fixtures'), '-o', binary,
    path.join(__dirname, 'fixtures', 'wlr_floor.c'), '-lwayland-client', '-lxkbcommon'], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`the floor did not build: ${result.stderr}`);
  return binary;
}

async function main() {
  if (!available) {
    console.log('wlroots benchmark skipped: sway, cc and the Wayland headers are needed');
    return;
  }
  const sway = await startSway({ outputs: [[W, H]] });
  try {
    await measure(sway);
  } finally {
    await sway.stop();
  }
}

async function measure(sway) {
  const quiet = await startListener(sway, ['--quiet']);
  Object.assign(process.env, sway.env);
  delete process.env.DISPLAY;
  const korvel = require('..');
  korvel.enable(true);
  korvel.prepare();
  // The listener has a pointer only once our devices are on the seat, and
  // sees moves only once the pointer is over its window.
  await until(() => quiet.lines.includes('seat 3'), 10000, 'the seat to have our devices');
  await until(() => {
    korvel.event({ type: 'move', x: 5 / (W - 1), y: 5 / (H - 1) });
    korvel.event({ type: 'move', x: 0, y: 0 });
    return quiet.lines.some((line) => line.startsWith('motion 0 0'));
  }, 10000, 'the pointer over the listener');
  const floor = spawn(buildFloor(), [], { env: sway.env, stdio: ['pipe', 'pipe', 'inherit'] });
  await new Promise((resolve) => floor.stdout.once('data', resolve));
  try {
    const origins = () => quiet.lines.filter((line) => line.startsWith('motion 0 0')).length;
    const ours = {
      ...pointerCalls(korvel, W, H),
      key: () => korvel.event({ type: 'key', key: 'a', modifiers: ['shift'] }),
      ...heldInputCalls(korvel, { x: 200 / (W - 1), y: 200 / (H - 1) }),
    };
    async function time(run, count, label) {
      const before = origins();
      return timeBatch(count, () => {
        for (let i = 0; i < count; i += 1) run(i);
        ours.sentinel();
      }, () => origins() > before, `the sentinel after ${label}`);
    }
    async function timeFloor(what, count, text) {
      const before = origins();
      const rate = await timeBatch(count, () => floor.stdin.write(`${what} ${count}\n${text ? `${text}\n` : ''}`),
        () => origins() > before || floor.exitCode !== null, 'the floor sentinel');
      if (floor.exitCode !== null) throw new Error(`the floor ended (${floor.exitCode})`);
      return rate;
    }
    const rows = [
      ['move', 20000, 'move', ours.move],
      ['moveby', 20000, 'moveby', ours.moveby],
      ['key with shift', 5000, 'key', ours.key],
      ['ASCII text, 256', 100, 'text', () => korvel.event({ type: 'text', text: ASCII }), ASCII],
      ['mixed text, 256', 100, 'text', () => korvel.event({ type: 'text', text: MIXED }), MIXED],
      ['keydown+keyup', 5000, 'keypair', ours.keypair],
      ['mousedown+up', 5000, 'buttonpair', ours.buttonpair],
      // Fewer: each turn is eight events for the listener, which a longer
      // burst overruns until sway drops it.
      ['wheel, 2 axes', 1000, 'wheel', ours.wheel],
    ];
    // All of ours, then all of the floor's: two keyboards taking turns on
    // the seat would measure the seat's switching instead.
    const our = [];
    for (const [label, count, , run] of rows) {
      await time(run, Math.ceil(count / 10), label);
      our.push(await time(run, count, label));
    }
    const base = [];
    for (const [, count, floorName, , text] of rows) base.push(await timeFloor(floorName, count, text));
    printTable(`wlroots (sway, headless ${W}x${H}), one listening client; calls per second (higher is better)`, ['call', 'ours', 'floor', 'floor/ours'],
      rows.map(([label], i) => [label, our[i], base[i], base[i] / our[i]]));
  } finally {
    floor.stdin.end();
    quiet.stop();
  }

  // What arrives, on a listener that shows every key.
  const listener = await startListener(sway);
  try {
    // Once the new window has the keyboard, and the tries have all arrived.
    await until(() => {
      korvel.event({ type: 'text', text: 'x' });
      return listener.lines.some((line) => line.startsWith('key '));
    }, 10000, 'the listener to have the keyboard');
    await new Promise((resolve) => setTimeout(resolve, 500));
    console.log('');
    console.log('characters that arrived wrong, of 256 units sent');
    for (const [label, text] of [['ASCII', ASCII], ['mixed', MIXED], ['CJK', CJK]]) {
      const mark = listener.mark();
      korvel.event({ type: 'text', text });
      korvel.event({ type: 'move', x: 5 / (W - 1), y: 5 / (H - 1) });
      korvel.event({ type: 'move', x: 0, y: 0 });
      const events = await until(() => {
        const seen = listener.since(mark).map(parse);
        const at = seen.findIndex((e) => e.kind === 'motion' && e.x === 0 && e.y === 0);
        return at >= 0 && seen.slice(0, at);
      }, 60000, 'the sentinel');
      console.log(`${label.padEnd(8)} ours ${wrongCharacters(text, typedText(events))}`);
    }
  } finally {
    listener.stop();
  }
  await inputMethodRows(sway, korvel);
}

// Texts with characters outside the BMP into a client with text input (a
// GTK 3 view): committed through the input method, beside the same texts on
// the keymap (the person's own input method holds the seat). Calls per
// second until the view holds them all.
async function inputMethodRows(sway, korvel) {
  if (!gtkAvailable) {
    console.log('input-method rows skipped: python3-gi with GTK 3 is needed');
    return;
  }
  const gtk = await startGtk(sway.env);
  try {
    // Fewer long ones: on the keymap each is hundreds of key events, and a
    // GTK that falls behind a longer burst is dropped by sway.
    const texts = [['emoji, 14 units', '😀😁😂🤣😃😄😅', 50], ['mixed text, 256', MIXED, 5]];
    const rate = async (text, count) => {
      await gtk.setText('');
      // A click on the view, as a person's: the keyboard's focus may have
      // moved, and the input method is asked again.
      korvel.event({ type: 'click', x: 0.5, y: 0.5 });
      const started = process.hrtime.bigint();
      for (let i = 0; i < count; i += 1) korvel.event({ type: 'text', text });
      const expected = text.repeat(count);
      await until(async () => (await gtk.text()).length >= expected.length, 60000, 'the GTK view to hold the texts');
      const seconds = Number(process.hrtime.bigint() - started) / 1e9;
      return { calls: count / seconds, exact: (await gtk.text()) === expected };
    };
    const through = [];
    for (const [, text, count] of texts) through.push(await rate(text, count));
    const theirs = await startPersonInputMethod(sway);
    const keymap = [];
    try {
      for (const [, text, count] of texts) keymap.push(await rate(text, count));
    } finally {
      await theirs.stop();
    }
    console.log('');
    printTable('text outside the BMP into a GTK 3 view, until it has arrived; calls per second (higher is better)',
      ['text', 'input method', 'keymap', 'input method/keymap'],
      texts.map(([label], i) => [`${label}${through[i].exact && keymap[i].exact ? '' : ' (not exact)'}`, through[i].calls, keymap[i].calls, through[i].calls / keymap[i].calls]));
  } finally {
    await gtk.stop();
  }
}

main().then(() => process.exit(0), (error) => {
  console.error(error);
  process.exit(1);
});
