'use strict';
// The Windows module, cross-built with mingw-w64, driving a Win32 window of
// ours under Wine: Windows Node loads it and plays commands, the window
// records the messages that reach it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { which, until, startServer } = require('../../support/desktop');
const windows = require('../../scripts/windows');
const { machineOf } = require('../../scripts/pe-machine');

const { MESSAGE } = require('../../support/refusal');
const W = 1280;
const H = 720;
const missing = ['wine', 'wineserver', 'x86_64-w64-mingw32-gcc', 'x86_64-w64-mingw32-g++-posix', 'setxkbmap', 'Xvfb'].filter((tool) => !which(tool));
// x86-64 Windows Node runs under Wine only on an x86-64 host.
const skip = process.arch !== 'x64' ? `the Windows tests run on x86-64 hosts, not ${process.arch}`
  : missing.length > 0 ? `Wine or mingw-w64 is not installed here (${missing.join(', ')})` : false;

let server;
let env;
let work;
let addon;
let listenerExe;

test.before(async () => {
  if (skip) return;
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-windows-'));
  addon = windows.build();
  listenerExe = windows.buildProgram(path.join(__dirname, '..', '..', 'support', 'fixtures', 'win-listener.c'), path.join(work, 'listener.exe'));
  server = await startServer({ width: W, height: H });
  // One prefix for the run: making one takes about ten seconds.
  env = windows.wineEnv({ ...server.env, WINEPREFIX: path.join(work, 'prefix') });
  windows.readyPrefix(env);
});

test.after(async () => {
  if (skip) return;
  spawnSync('wineserver', ['-k'], { env });
  if (server) await server.stop();
  fs.rmSync(work, { recursive: true, force: true });
});

// The keyboard layout Wine takes from X when its server starts.
function layout(name) {
  spawnSync('wineserver', ['-k'], { env });
  spawnSync('wineserver', ['-w'], { env });
  server.run('setxkbmap', [name]);
}

// Our window, started: `out` the file it writes its lines to, `stop` the
// file whose making closes it, `seen()` its lines so far.
async function startWindow(args = []) {
  const out = path.join(work, `seen-${process.hrtime.bigint()}`);
  const stop = `${out}.stop`;
  const listener = spawn('wine', [listenerExe, windows.windowsPath(out), windows.windowsPath(stop), ...args], { env, stdio: 'ignore' });
  const seen = () => (fs.existsSync(out) ? fs.readFileSync(out, 'utf8').split(/\r?\n/).filter(Boolean) : []);
  try {
    await until(() => seen().some((line) => line.startsWith('ready')), 60000, 'the Win32 window');
  } catch (error) {
    listener.kill();
    throw error;
  }
  return { out, stop, listener, seen };
}

// Starts our window, plays `steps` with Windows Node, stops the window;
// answers the driver's lines and the window's.
async function session(steps, { swapButtons = false } = {}) {
  const { stop, listener, seen } = await startWindow(swapButtons ? ['swap'] : []);
  try {
    const file = path.join(work, `steps-${process.hrtime.bigint()}.json`);
    fs.writeFileSync(file, JSON.stringify(steps));
    const driven = spawnSync(process.execPath, [path.join(__dirname, '..', '..', 'scripts', 'windows.js'), 'run', path.join(__dirname, '..', '..', 'support', 'fixtures', 'win-driver.js'), addon, file], { env, encoding: 'utf8' });
    assert.equal(driven.status, 0, driven.stderr);
    // Windows Node has ended: what it held is let go by then.
    fs.writeFileSync(stop, '');
    await until(() => listener.exitCode !== null, 20000, 'the Win32 window to close');
    const lines = seen();
    return { answers: driven.stdout.split(/\r?\n/).filter(Boolean), lines: lines.slice(lines.findIndex((line) => line.startsWith('ready')) + 1) };
  } finally {
    listener.kill();
  }
}

const moves = (lines) => lines.filter((line) => line.startsWith('move ')).map((line) => line.split(' ').slice(1).map(Number));
const of = (lines, prefix) => lines.filter((line) => line.startsWith(prefix));
const typed = (lines) => String.fromCharCode(...of(lines, 'char ').map((line) => Number(line.split(' ')[1])));

test('the pointer: corners and centre, clicks, a double click, a drag, the wheel, and the gate', { skip, timeout: 180000 }, async () => {
  const { answers, lines } = await session([
    { prepare: true },
    // Apart, since Windows merges the moves waiting in a window's queue.
    ...[[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5]].flatMap(([x, y]) => [{ type: 'move', x, y }, { wait: 150 }]),
    { wait: 600 },
    { type: 'click', x: 0.25, y: 0.25 },
    { wait: 600 },
    { type: 'click', x: 0.75, y: 0.75, button: 'right' },
    { wait: 600 },
    { type: 'click', x: 0.5, y: 0.25 },
    { type: 'click', x: 0.5, y: 0.25 },
    { wait: 600 },
    { type: 'drag', x: 0.1, y: 0.1, x2: 0.2, y2: 0.3 },
    { type: 'scroll', x: 0.5, y: 0.5, dy: 3 },
    { type: 'scroll', x: 0.5, y: 0.5, dy: -2 },
    { type: 'move', x: 1.5, y: 0 },
    { type: 'jump' },
    { enable: false },
    { type: 'move', x: 0.5, y: 0.5 },
  ]);
  const refused = `refused ${MESSAGE}`;
  assert.deepEqual(answers.filter((line) => line !== 'waited' && line !== 'enabled'), ['prepare true', ...Array(12).fill('ok'), refused, refused, refused]);
  assert.deepEqual(moves(lines).slice(0, 5), [[0, 0], [1279, 0], [1279, 719], [0, 719], [640, 360]]);
  const buttons = of(lines, 'button ');
  assert.deepEqual(buttons.slice(0, 8), [
    'button left-down 320 180', 'button left-up 320 180',
    'button right-down 959 539', 'button right-up 959 539',
    'button left-down 640 180', 'button left-up 640 180', 'button left-double 640 180', 'button left-up 640 180',
  ]);
  // The drag: down at its start, steps with the button held, up at its end.
  // (Windows merges the moves in a window's queue, so only some steps show.
  // Wine keeps the X pointer in step with its own, and under load it may
  // give the release the place of the step before: within one step, 19 px.)
  const down = lines.indexOf('button left-down 128 72');
  const up = lines.findIndex((line, i) => i > down && line.startsWith('button left-up'));
  assert.ok(down >= 0 && up > down && moves(lines.slice(down, up)).length > 0, lines.join('\n'));
  const [x, y] = lines[up].split(' ').slice(2).map(Number);
  assert.ok(Math.hypot(x - 256, y - 216) <= 20, lines[up]);
  assert.deepEqual(of(lines, 'wheel '), ['wheel -360', 'wheel 240']);
  assert.equal(lines.at(-1), 'held');
});

const US_VK = { enter: 13, tab: 9, backspace: 8, delete: 46, escape: 27, back: 27, home: 36, end: 35, pageup: 33, pagedown: 34, left: 37, right: 39, down: 40, up: 38 };
const SCAN = {
  a: 0x1e, s: 0x1f, d: 0x20, f: 0x21, h: 0x23, g: 0x22, z: 0x2c, x: 0x2d, c: 0x2e, v: 0x2f, b: 0x30, q: 0x10, w: 0x11, e: 0x12, r: 0x13,
  y: 0x15, t: 0x14, 1: 0x02, 2: 0x03, 3: 0x04, 4: 0x05, 6: 0x07, 5: 0x06, 9: 0x0a, 7: 0x08, 8: 0x09, 0: 0x0b, o: 0x18, u: 0x16, i: 0x17,
  p: 0x19, l: 0x26, j: 0x24, k: 0x25, n: 0x31, m: 0x32, enter: 0x1c, tab: 0x0f, backspace: 0x0e, escape: 0x01, back: 0x01,
  delete: 0x53, home: 0x47, end: 0x4f, pageup: 0x49, pagedown: 0x51, left: 0x4b, right: 0x4d, down: 0x50, up: 0x48,
};
const EXTENDED = new Set(['delete', 'home', 'end', 'pageup', 'pagedown', 'left', 'right', 'down', 'up']);

function text256() {
  const pieces = ['Ação', ' É über ', '漢字', ' 😀 ', '\uD800', '\tß\n', 'Zürich 🎉 Ωμέγα ', 'naïve ', 'ÅÆØ ', '€ '];
  let text = '';
  for (let i = 0; text.length < 256; i += 1) text += pieces[i % pieces.length];
  text = text.slice(0, 256);
  return /[\uD800-\uDBFF]$/.test(text) ? `${text.slice(0, 255)}a` : text;
}

test('every key of the table, modifiers around a key, and 256 units of text', { skip, timeout: 180000 }, async () => {
  layout('us');
  const names = Object.keys(SCAN);
  const text = text256();
  const { answers, lines } = await session([
    ...names.map((key) => ({ type: 'key', key })),
    { type: 'key', key: 'a', modifiers: ['shift', 'ctrl'] },
    { type: 'text', text },
  ]);
  assert.ok(answers.every((line) => line === 'ok'), answers.join('\n'));
  const keys = of(lines, 'key ');
  names.forEach((name, i) => {
    const vk = US_VK[name] || name.toUpperCase().charCodeAt(0);
    const expected = `${vk} ${SCAN[name]} ${EXTENDED.has(name) ? 1 : 0}`;
    assert.deepEqual(keys.slice(2 * i, 2 * i + 2), [`key down ${expected}`, `key up ${expected}`], name);
  });
  // Shift and Ctrl (as VK_SHIFT and VK_CONTROL) held around A, released after.
  assert.deepEqual(keys.slice(2 * names.length, 2 * names.length + 6).map((line) => line.split(' ').slice(0, 3).join(' ')), [
    'key down 16', 'key down 17', 'key down 65', 'key up 65', 'key up 16', 'key up 17',
  ]);
  const expected = text.replace(/\n/g, '\r').replace(/[\uD800-\uDFFF]/g, (unit, i, all) => {
    const paired = /[\uD800-\uDBFF]/.test(unit) ? /[\uDC00-\uDFFF]/.test(all[i + 1] || '') : /[\uD800-\uDBFF]/.test(all[i - 1] || '');
    return paired ? unit : '\uFFFD';
  });
  assert.equal(typed(lines).slice(-expected.length), expected);
  assert.equal(lines.at(-1), 'held');
});

test('text: the layout\'s characters as their scan-coded keys (with Shift where they need it), the rest as Unicode packets', { skip, timeout: 180000 }, async () => {
  layout('us');
  const text = 'aZ1 ;\u00e9\u20ac\u{1F600}b';
  const { answers, lines } = await session([{ type: 'text', text }]);
  assert.deepEqual(answers, ['ok']);
  const PACKET = 231;
  const downs = of(lines, 'key down').map((line) => line.split(' ').slice(2, 4).map(Number));
  assert.deepEqual(downs.map(([vk, scan]) => (vk === PACKET ? 'packet' : `${vk} ${scan}`)), [
    '65 30', '16 42', '90 44', '49 2', '32 57', '186 39', 'packet', 'packet', 'packet', 'packet', '66 48',
  ]);
  assert.equal(typed(lines), text);
  assert.equal(lines.at(-1), 'held');
});

test('moveby: raw input readers get exactly each step, also at the edge of the screen, where the cursor stops', { skip, timeout: 180000 }, async () => {
  // Wine reports the cursor's accelerated movement as raw input (Windows
  // reports the step): pointer acceleration off, as "Enhance pointer
  // precision" unticked.
  for (const [name, value] of [['MouseSpeed', '0'], ['MouseThreshold1', '0'], ['MouseThreshold2', '0']]) {
    spawnSync('wine', ['reg', 'add', 'HKCU\\Control Panel\\Mouse', '/v', name, '/d', value, '/f'], { env });
  }
  spawnSync('wineserver', ['-w'], { env });
  const steps = [[7, -3], [-120, 40], [1, 0], [0, 1], [-1, -1], [300, 200]];
  const { answers, lines } = await session([
    { type: 'move', x: 0.5, y: 0.5 },
    { wait: 300 },
    ...steps.map(([dx, dy]) => ({ type: 'moveby', dx, dy })),
    { wait: 300 },
    { type: 'move', x: 1, y: 0.5 },
    { wait: 300 },
    ...Array(3).fill({ type: 'moveby', dx: 50, dy: 0 }),
    { wait: 300 },
  ]);
  assert.ok(answers.every((line) => line === 'ok' || line === 'waited'), answers.join('\n'));
  // Each step arrives whole and in order. Wine adds raw input of its own
  // between them (the X server's pointer events for the cursor it moves),
  // which Windows does not: the steps are looked for in order among them.
  const raw = of(lines, 'raw ');
  let at = 0;
  for (const [dx, dy] of [...steps, ...Array(3).fill([50, 0])]) {
    const found = raw.indexOf(`raw ${dx} ${dy}`, at);
    assert.ok(found >= 0, `the step ${dx} ${dy} after ${raw.slice(0, at).join(', ')}: ${raw.slice(at).join(', ')}`);
    at = found + 1;
  }
  // Past the right edge the cursor stays on it: no move goes beyond.
  assert.equal(moves(lines).at(-1)[0], W - 1, JSON.stringify(moves(lines).slice(-4)));
});

test('held input: keys by their code held across clicks and keys, the extra buttons, both wheels, release', { skip, timeout: 180000 }, async () => {
  layout('us');
  const { answers, lines } = await session([
    { type: 'keydown', code: 'ShiftLeft' },
    { type: 'click', x: 0.25, y: 0.25 },
    { type: 'key', key: 'a', modifiers: ['shift'] },
    { type: 'keyup', code: 'ShiftLeft' },
    ...['F5', 'Space', 'Numpad7', 'BracketLeft', 'IntlBackslash', 'ArrowLeft', 'F21'].flatMap((code) => [{ type: 'keydown', code }, { type: 'keyup', code }]),
    { wait: 300 },
    ...['middle', 'back', 'forward'].flatMap((button) => [{ type: 'mousedown', x: 0.5, y: 0.5, button }, { type: 'mouseup', x: 0.5, y: 0.5, button }]),
    { type: 'wheel', x: 0.5, y: 0.5, dy: 2, dx: 3 },
    { type: 'wheel', x: 0.5, y: 0.5, dy: 30, unit: 'pixel' },
    { type: 'keydown', code: 'ControlLeft' },
    { type: 'mousedown', x: 0.5, y: 0.5, button: 'right' },
    { type: 'release' },
  ]);
  assert.ok(answers.every((line) => line === 'ok' || line === 'waited'), answers.join('\n'));
  const keys = of(lines, 'key ').map((line) => line.split(' ').slice(1).join(' '));
  assert.deepEqual(keys, [
    // Shift held once across the click and the shifted A: not pressed again.
    'down 16 42 0', 'down 65 30 0', 'up 65 30 0', 'up 16 42 0',
    // F5, Space, Numpad7, [, the ISO key beside Shift, Left, F21.
    'down 116 63 0', 'up 116 63 0', 'down 32 57 0', 'up 32 57 0', 'down 103 71 0', 'up 103 71 0',
    'down 219 26 0', 'up 219 26 0', 'down 226 86 0', 'up 226 86 0', 'down 37 75 1', 'up 37 75 1',
    'down 132 108 0', 'up 132 108 0',
    // Ctrl, released last by release.
    'down 17 29 0', 'up 17 29 0',
  ]);
  const buttons = of(lines, 'button ').map((line) => line.split(' ')[1]);
  assert.deepEqual(buttons, ['left-down', 'left-up', 'middle-down', 'middle-up', 'x1-down', 'x1-up', 'x2-down', 'x2-up', 'right-down', 'right-up']);
  // Lines are WHEEL_DELTA each; a browser's pixel is a 120th of a notch, as
  // WHEEL_DELTA counts; positive dx scrolls right.
  assert.deepEqual(of(lines, 'wheel ').concat(of(lines, 'hwheel ')), ['wheel -240', 'wheel -30', 'hwheel 360']);
  assert.equal(lines.at(-1), 'held');
});

test('status() says the route is Windows, and the watchdog running (out of any job) once something is held', { skip, timeout: 180000 }, async () => {
  const { answers } = await session([{ status: true }, { type: 'keydown', code: 'KeyQ' }, { status: true }, { type: 'release' }]);
  const [before, , held] = answers.map((line) => (line.startsWith('status ') ? JSON.parse(line.slice('status '.length)) : line));
  assert.deepEqual(before, { backend: 'windows', enabled: true, permitted: true, watchdog: { state: 'not needed yet', detail: null } });
  assert.deepEqual(held.watchdog, { state: 'running', detail: null });
});

test('presses, releases and a wheel with no position act where the cursor is; release lets a drag go where it ended', { skip, timeout: 180000 }, async () => {
  layout('us');
  const { answers, lines } = await session([
    { type: 'move', x: 0, y: 1 },
    { wait: 150 },
    { type: 'mousedown', button: 'middle' },
    { type: 'mouseup', button: 'middle' },
    { type: 'wheel', dy: 1 },
    { type: 'mousedown', x: 0, y: 0 },
    { type: 'move', x: 1, y: 1 },
    // Wine places a button with no move at the cursor it had before a move
    // just sent (Windows takes them in order): a person's pause between.
    { wait: 150 },
    { type: 'release' },
    { wait: 300 },
  ]);
  assert.ok(answers.every((line) => line === 'ok' || line === 'waited'), answers.join('\n'));
  assert.deepEqual(of(lines, 'button '), ['button middle-down 0 719', 'button middle-up 0 719', 'button left-down 0 0', 'button left-up 1279 719']);
  assert.deepEqual(of(lines, 'wheel '), ['wheel -120']);
});

// Plays each command alone, followed by `pause` ms of silence in which
// Windows Node lives on: what the command made must reach the window in
// that silence, before the next command.
async function pacedSession(cases, pause = 700) {
  const { out, stop, listener, seen } = await startWindow();
  let driver;
  try {
    const file = path.join(work, `steps-${process.hrtime.bigint()}.json`);
    fs.writeFileSync(file, JSON.stringify(cases.flatMap(([command]) => [command, { wait: pause }])));
    // The answers as Windows Node gives them, one line a step.
    const progress = `${out}.answers`;
    fs.writeFileSync(progress, '');
    driver = spawn(process.execPath, [path.join(__dirname, '..', '..', 'scripts', 'windows.js'), 'run', path.join(__dirname, '..', '..', 'support', 'fixtures', 'win-driver.js'), addon, file, progress], { env, stdio: 'ignore' });
    const answers = () => fs.readFileSync(progress, 'utf8').split(/\r?\n/).filter(Boolean);
    let mark = 0;
    for (const [index, [command, expected]] of cases.entries()) {
      // The command answered: Windows Node is in the silence after it.
      await until(() => answers().length >= 2 * index + 1, 60000, `the answer to ${JSON.stringify(command)}`);
      assert.equal(answers()[2 * index], 'ok', JSON.stringify(command));
      const line = await until(() => seen().slice(mark).findIndex((seenLine) => seenLine.startsWith(expected)) + 1 || answers().length > 2 * index + 1, pause * 2, `${expected}`);
      assert.ok(line !== true && answers().length === 2 * index + 1,
        `${JSON.stringify(command)} reached the window in the silence after it: ${seen().slice(mark).join(' | ')}`);
      mark += line;
    }
    await until(() => driver.exitCode !== null, 30000, 'Windows Node to end');
  } finally {
    if (driver && driver.exitCode === null) driver.kill();
    fs.writeFileSync(stop, '');
    await until(() => listener.exitCode !== null, 20000, 'the Win32 window to close').catch(() => listener.kill());
  }
}

test('at a person\'s pace each command reaches the window by itself: a lone keydown, mousedown of every button, move, wheel, text', { skip, timeout: 180000 }, async () => {
  layout('us');
  await pacedSession([
    // command, the start of the window's line for it
    [{ type: 'move', x: 0.25, y: 0.75 }, 'move 320 539'],
    [{ type: 'keydown', code: 'KeyA' }, 'key down 65 30 0'],
    [{ type: 'keyup', code: 'KeyA' }, 'key up 65 30 0'],
    [{ type: 'keydown', code: 'ShiftLeft' }, 'key down 16 42 0'],
    [{ type: 'keyup', code: 'ShiftLeft' }, 'key up 16 42 0'],
    ...[['left', 'left'], ['right', 'right'], ['middle', 'middle'], ['back', 'x1'], ['forward', 'x2']].flatMap(([button, name]) => [
      [{ type: 'mousedown', x: 0.5, y: 0.5, button }, `button ${name}-down`],
      [{ type: 'mouseup', x: 0.5, y: 0.5, button }, `button ${name}-up`],
    ]),
    [{ type: 'wheel', x: 0.5, y: 0.5, dy: 1 }, 'wheel -120'],
    [{ type: 'text', text: 'q' }, 'char 113'],
  ]);
});

test('a held key repeats in the viewer\'s rhythm (Windows repeats no injected key), and is released once', { skip, timeout: 180000 }, async () => {
  layout('us');
  const repeats = Array.from({ length: 30 }, () => [{ type: 'keydown', code: 'KeyA' }, { wait: 33 }]).flat();
  const { answers, lines } = await session([...repeats, { type: 'keyup', code: 'KeyA' }, { wait: 300 }, { type: 'keydown', code: 'KeyB' }, { wait: 1000 }, { type: 'keyup', code: 'KeyB' }]);
  assert.ok(answers.every((line) => line === 'ok' || line === 'waited'), answers.join('\n'));
  assert.deepEqual(of(lines, 'key ').filter((line) => line.includes(' 65 ')), [...Array(30).fill('key down 65 30 0'), 'key up 65 30 0']);
  // Held a second with no repeats sent: one press, one release.
  assert.deepEqual(of(lines, 'key ').filter((line) => line.includes(' 66 ')), ['key down 66 48 0', 'key up 66 48 0']);
  assert.equal(lines.at(-1), 'held');
});

test('a Windows process killed while it holds keys and a button has them let go by its watchdog', { skip, timeout: 180000 }, async (t) => {
  layout('us');
  const { out, stop, listener, seen } = await startWindow();
  let driver;
  try {
    const file = path.join(work, `steps-${process.hrtime.bigint()}.json`);
    const held = [{ type: 'keydown', code: 'KeyA' }, { type: 'keydown', code: 'ShiftLeft' }, { type: 'keydown', code: 'AltLeft' },
      { type: 'mousedown', x: 0.5, y: 0.5, button: 'right' }];
    fs.writeFileSync(file, JSON.stringify([...held, { wait: 60000 }]));
    const progress = `${out}.answers`;
    fs.writeFileSync(progress, '');
    driver = spawn(process.execPath, [path.join(__dirname, '..', '..', 'scripts', 'windows.js'), 'run', path.join(__dirname, '..', '..', 'support', 'fixtures', 'win-driver.js'), addon, file, progress], { env, stdio: 'ignore' });
    await until(() => fs.readFileSync(progress, 'utf8').split(/\r?\n/).filter((line) => line === 'ok').length === held.length, 60000, 'the presses');
    await until(() => seen().includes('button right-down 640 360'), 10000, 'the presses to reach the window');
    // TerminateProcess, as Task Manager's End task does.
    const killed = spawnSync('wine', ['taskkill', '/F', '/IM', 'node.exe'], { env, encoding: 'utf8' });
    assert.equal(killed.status, 0, killed.stderr);
    const gone = Date.now();
    await until(() => ['key up 65 30 0', 'key up 16 42 0', 'key up 18 56 0', 'button right-up'].every((line) => seen().some((seenLine) => seenLine.startsWith(line))), 5000, 'the releases');
    const took = Date.now() - gone;
    // Alt not let go alone (Windows would take it for the menu key): a key
    // no layout assigns goes down and up before it.
    const altUp = seen().indexOf('key up 18 56 0');
    assert.deepEqual(seen().slice(altUp - 2, altUp).map((line) => line.split(' ').slice(0, 3).join(' ')), ['key down 232', 'key up 232']);
    fs.writeFileSync(stop, '');
    await until(() => listener.exitCode !== null, 20000, 'the Win32 window to close');
    assert.equal(seen().at(-1), 'held', 'nothing held');
    t.diagnostic(`let go ${took} ms after taskkill returned`);
    assert.ok(took <= 200, `let go ${took} ms after taskkill returned`);
  } finally {
    if (driver && driver.exitCode === null) driver.kill();
    listener.kill();
  }
});

test('displays() names the monitor by its device name; moves by that id land on its corners; an unknown one is refused', { skip, timeout: 180000 }, async () => {
  const monitor = '\\\\.\\DISPLAY1';
  const { answers, lines } = await session([
    { displays: true },
    ...[[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5]].flatMap(([x, y]) => [{ type: 'move', x, y, display: monitor }, { wait: 150 }]),
    { type: 'move', x: 0, y: 0, display: '\\\\.\\DISPLAY9' },
    { type: 'move', x: 1, y: 1, display: 'all' },
    { wait: 150 },
  ]);
  assert.deepEqual(JSON.parse(answers[0].slice('displays '.length)), [{ id: monitor, x: 0, y: 0, width: W, height: H, scale: 1, main: true }]);
  assert.match(answers.at(-3), /^refused /);
  assert.deepEqual(moves(lines), [[0, 0], [W - 1, 0], [W - 1, H - 1], [0, H - 1], [W / 2, H / 2], [W - 1, H - 1]]);
});

test('with the buttons swapped, a click is the primary button: the physical right one', { skip, timeout: 180000 }, async () => {
  // Wine delivers injected buttons as they are named, unswapped: what the
  // window sees is the physical button we sent. Real Windows then swaps it
  // back, so the application gets the primary button.
  const { lines } = await session([
    { type: 'click', x: 0.25, y: 0.25 },
    { wait: 600 },
    { type: 'mousedown', x: 0.5, y: 0.5, button: 'right' },
    { type: 'mouseup', x: 0.5, y: 0.5, button: 'right' },
  ], { swapButtons: true });
  assert.deepEqual(of(lines, 'button ').map((line) => line.split(' ')[1]), ['right-down', 'right-up', 'left-down', 'left-up']);
  assert.equal(lines.at(-1), 'held');
});

test('the Windows module is an x64 PE file', { skip }, () => {
  assert.equal(machineOf(addon), 'x64');
  assert.throws(() => machineOf(path.join(__dirname, '..', '..', 'package.json')), /not a PE file/);
});

test('under a German layout the key named "z" is the key labelled Y', { skip, timeout: 180000 }, async () => {
  layout('de');
  try {
    const { lines } = await session([{ type: 'key', key: 'z' }, { type: 'key', key: 'y' }]);
    assert.deepEqual(of(lines, 'key down'), [`key down ${'Y'.charCodeAt(0)} ${SCAN.z} 0`, `key down ${'Z'.charCodeAt(0)} ${SCAN.y} 0`]);
    assert.equal(typed(lines), 'yz');
  } finally {
    layout('us');
  }
});

test('the check the Windows runners run on their own desktop passes here', { skip, timeout: 120000 }, () => {
  const checked = spawnSync(process.execPath, [path.join(__dirname, '..', '..', 'scripts', 'windows.js'), 'run', path.join(__dirname, '..', '..', 'scripts', 'windows-check.js'), listenerExe, addon], { env, encoding: 'utf8' });
  assert.equal(checked.status, 0, checked.stdout + checked.stderr);
  assert.match(checked.stdout, /everything posted arrived/);
});

test('what Wine cannot show, on a Windows of our own: the foreground window\'s integrity decided, held input counted only when Windows took it', { skip, timeout: 180000 }, () => {
  // Wine keeps every process at one integrity level and never refuses
  // SendInput: the program replaces those calls and links the backend as
  // it is (support/fixtures/win-seams.cc).
  const seams = windows.buildWithBackend(path.join(__dirname, '..', '..', 'support', 'fixtures', 'win-seams.cc'), path.join(work, 'seams.exe'));
  const result = spawnSync('wine', [seams], { env, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout + result.stderr);
  assert.doesNotMatch(result.stdout, /^failed/m);
  for (const decision of ['an elevated \\(High\\) window: refused', 'a process we may not open: refused', 'the same window is decided once',
    'a release Windows refused leaves the key and the button held', 'of a batch Windows took in part',
    'a click over a High window behind a Medium foreground one: refused', 'a click over a Medium window behind a High foreground one: posted',
    'keys with the High window in front: refused', 'while SendInput keeps failing, two checks in a row refuse',
    'a lone Alt let up for a text has an unassigned key before its release', 'a refused Shift-up is retried by the next input Windows takes',
    'a refused Shift-down is not recorded', 'a layout change between down and up releases the key pressed',
    'a refused release is tried again when a command ends']) {
    assert.match(result.stdout, new RegExp(`^ok ${decision}`, 'm'));
  }
});
