'use strict';
// Latency at a person's pace: one command every 50 ms (and every 500 ms),
// the time from the call to the listening client's receipt of its event,
// and the time `event()` itself takes; on X11 beside the same single
// actions by xdotool, timed from its start. The listeners stamp each event
// as it arrives with CLOCK_MONOTONIC, the clock of process.hrtime.
//   node bench/latency.js [x11|wlroots]
const { spawnSync } = require('node:child_process');
const { sleep, until, which, startServer, startListener: startX11Listener } = require('../support/desktop');
const sway = require('../support/sway');
const { printTable } = require('./harness');

process.env.KORVEL_LISTENER_STAMPS = '1';
const W = 1000;
const H = 700;
const SAMPLES = { 50: 100, 500: 20 };

// Each timed command, the listener line it makes (by its start) and, for
// X11, the same action by xdotool. Presses alternate with their releases,
// which are timed too.
const KINDS = [
  ['move', (i) => ({ type: 'move', x: 0.3 + (i % 2) * 0.1, y: 0.5 }), 'motion', (i) => ['mousemove', String(Math.round((0.3 + (i % 2) * 0.1) * (W - 1))), '350']],
  ['keydown', () => ({ type: 'keydown', code: 'KeyA' }), 'key down', () => ['keydown', 'a']],
  ['keyup', () => ({ type: 'keyup', code: 'KeyA' }), 'key up', () => ['keyup', 'a']],
  ['mousedown', () => ({ type: 'mousedown', x: 0.5, y: 0.5 }), 'button {left} down', () => ['mousedown', '1']],
  ['mouseup', () => ({ type: 'mouseup', x: 0.5, y: 0.5 }), 'button {left} up', () => ['mouseup', '1']],
  ['wheel', () => ({ type: 'wheel', x: 0.5, y: 0.5, dy: 1 }), '{wheel}', () => ['click', '5']],
  ['click', () => ({ type: 'click', x: 0.5, y: 0.5 }), 'button {left} down', () => ['click', '1']],
  ['key', () => ({ type: 'key', key: 'a' }), 'key down', () => ['key', 'a']],
  ['text', () => ({ type: 'text', text: 'q' }), 'key down', () => ['type', 'q']],
];

const stampOf = (line) => BigInt(line.slice(line.lastIndexOf('@') + 1));
const percentile = (values, p) => {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
};

// Times `run` (which makes one action) `count` times, `gap` ms apart: from
// the call to the first line starting with `prefix` after it, in ms.
// `around` makes what a sample needs untimed: the press before a timed
// release, the release after a timed press (so each press is a press, not
// a repeat).
async function sample(listener, run, prefix, count, gap, around) {
  const arrivals = [];
  const calls = [];
  let late = 0;
  for (let i = 0; i < count; i += 1) {
    if (around.before) {
      around.before();
      await sleep(gap);
    }
    const mark = listener.mark();
    const started = process.hrtime.bigint();
    run(i);
    calls.push(Number(process.hrtime.bigint() - started) / 1e6);
    await sleep(gap);
    const line = listener.since(mark).find((seen) => seen.startsWith(prefix));
    if (line === undefined) late += 1;
    else arrivals.push(Number(stampOf(line) - started) / 1e6);
    if (around.after) {
      around.after();
      await sleep(gap);
    }
  }
  return { arrivals, calls, late };
}

// The untimed halves, as commands and as xdotool's arguments.
const AROUND = {
  keydown: { after: [{ type: 'keyup', code: 'KeyA' }, ['keyup', 'a']] },
  keyup: { before: [{ type: 'keydown', code: 'KeyA' }, ['keydown', 'a']] },
  mousedown: { after: [{ type: 'mouseup', x: 0.5, y: 0.5 }, ['mouseup', '1']] },
  mouseup: { before: [{ type: 'mousedown', x: 0.5, y: 0.5 }, ['mousedown', '1']] },
};

async function measure(name, listener, korvel, { left, wheel, xdotoolEnv }) {
  const xdotool = (args) => spawnSync('xdotool', args, { env: xdotoolEnv });
  const rows = [];
  for (const gap of [50, 500]) {
    for (const [kind, command, line, xdotoolArgs] of KINDS) {
      if (gap === 500 && !['move', 'keydown', 'mousedown', 'text'].includes(kind)) continue;
      const prefix = line.replace('{left}', left).replace('{wheel}', wheel);
      const halves = AROUND[kind] || {};
      const untimed = (index) => Object.fromEntries(Object.entries(halves).map(([when, pair]) => [when,
        index === 0 ? () => korvel.event(pair[0]) : () => xdotool(pair[1])]));
      // Two untimed first: a row's first command may change what the
      // route has ready (wlroots swaps the person's keymap and a text's),
      // which the first sample after the previous row would pay for.
      await sample(listener, (i) => korvel.event(command(i)), prefix, 2, gap, untimed(0));
      const ours = await sample(listener, (i) => korvel.event(command(i)), prefix, SAMPLES[gap], gap, untimed(0));
      const theirs = xdotoolEnv ? await sample(listener, (i) => xdotool(xdotoolArgs(i)), prefix, Math.min(SAMPLES[gap], 30), gap, untimed(1))
        : { arrivals: [] };
      rows.push([`${kind} /${gap}ms`, percentile(ours.arrivals, 0.5), percentile(ours.arrivals, 0.99), ours.late,
        percentile(ours.calls, 0.5), percentile(theirs.arrivals, 0.5)]);
    }
  }
  const micro = (value) => (typeof value === 'number' && Number.isFinite(value) ? Math.round(value * 1000) : NaN);
  printTable(`${name}: from the call to the client's receipt, in microseconds (one command every 50 or 500 ms)`,
    ['command', 'median', 'p99', 'late', 'event()', 'xdotool'],
    rows.map(([label, median, p99, late, call, theirs]) => [label, micro(median), micro(p99), late, micro(call), micro(theirs)]));
  console.log('late: samples whose event had not reached the client within the gap (it waited for a later command)\n');
}

async function x11() {
  if (!which('Xvfb')) return console.log('X11 latency skipped: Xvfb is needed');
  const server = await startServer({ width: W, height: H });
  const listener = await startX11Listener(server);
  process.env.DISPLAY = server.display;
  const korvel = require('..');
  korvel.enable(true);
  try {
    await measure('X11 on Xvfb', listener, korvel, {
      left: '1', wheel: 'button 5 down', xdotoolEnv: which('xdotool') ? server.env : null,
    });
  } finally {
    korvel.enable(false);
    listener.stop();
    await server.stop();
  }
}

async function wlroots() {
  if (!sway.available) return console.log('wlroots latency skipped: sway, cc and the Wayland headers are needed');
  const compositor = await sway.startSway({ outputs: [[W, H]] });
  const listener = await sway.startListener(compositor);
  Object.assign(process.env, compositor.env);
  delete process.env.DISPLAY;
  const korvel = require('..');
  korvel.enable(true);
  try {
    korvel.prepare();
    await until(() => listener.lines.some((line) => line.startsWith('seat 3')), 10000, 'the seat to have our devices');
    korvel.event({ type: 'move', x: 0.5, y: 0.5 });
    await until(() => listener.lines.some((line) => line.startsWith('motion')), 10000, 'the pointer on the window');
    await measure('wlroots on headless sway', listener, korvel, { left: String(0x110), wheel: 'discrete 0 1' });
  } finally {
    korvel.enable(false);
    listener.stop();
    await compositor.stop();
  }
}

// One backend a process: the module picks its route once.
const backend = process.argv[2];
if (backend === 'x11') x11();
else if (backend === 'wlroots') wlroots();
else {
  for (const each of ['x11', 'wlroots']) spawnSync(process.execPath, [__filename, each], { stdio: 'inherit' });
}
