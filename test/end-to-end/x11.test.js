'use strict';
// The production module driving a real X server end to end.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { pressAll: pressAllOn, assertUsKeys, assertGermanKeys } = require('../shared/typing');
const { mixedText, asTyped } = require('../../support/texts');
const { available, sleep, until, startServer, startListener, parse, typedText, client, record: recordOn, only, buttons } = require('../../support/desktop');

const { MESSAGE } = require('../../support/refusal');
const { checkCorners, checkServerComesBack, checkWithoutLibrary } = require('../shared/route-checks');
const { checkHeldKeysAcrossCommands, checkEveryKindOfKey, checkButtonsAndDrag, checkBothWheels, checkModifierAroundTexts } = require('../shared/held-checks');
const { checkEachCommandAlone, checkHeldAtAPersonsPace, checkRepeats } = require('../shared/paced-checks');
const ROOT = path.join(__dirname, '..', '..');
const skip = available ? false : 'Xvfb and cc are needed';

let server;
let listener;
let korvel;

test.before(async () => {
  if (skip) return;
  server = await startServer({ width: 1000, height: 700 });
  listener = await startListener(server);
  process.env.DISPLAY = server.display;
  korvel = require(ROOT);
  korvel.enable(true);
});

test.after(async () => {
  if (listener) listener.stop();
  if (server) await server.stop();
});

const W = 1000;
const H = 700;

// Runs the commands, then two sentinel moves to corners of the main display
// (`area`); answers what the listener received up to the sentinel.
const record = (commands, area = { x: 0, y: 0, width: W, height: H }) =>
  recordOn(listener, (command) => korvel.event(command), commands, area);

test('moves land on the corners and the centre of the screen', { skip }, () =>
  checkCorners(record, (command) => korvel.event(command), [[0, 0], [999, 0], [999, 699], [0, 699], [500, 350], [250, 524]]));

test('left, right and double clicks press the right buttons at the point', { skip }, async () => {
  const events = await record(() => {
    korvel.event({ type: 'click', x: 0.25, y: 0.25 });
    korvel.event({ type: 'click', x: 0.75, y: 0.25, button: 'right' });
  });
  assert.deepEqual(buttons(events), [[1, true, 250, 175], [1, false, 250, 175], [3, true, 749, 175], [3, false, 749, 175]]);
  await sleep(500);
  const double = await record(() => {
    korvel.event({ type: 'click', x: 0.5, y: 0.5 });
    korvel.event({ type: 'click', x: 0.5, y: 0.5 });
  });
  assert.deepEqual(buttons(double).map(([button, down]) => [button, down]), [[1, true], [1, false], [1, true], [1, false]]);
});

test('a drag holds button 1 through all ten steps', { skip }, async () => {
  const events = await record(() => korvel.event({ type: 'drag', x: 0.1, y: 0.1, x2: 0.9, y2: 0.8 }));
  assert.deepEqual(buttons(events), [[1, true, 100, 70], [1, false, 899, 559]]);
  const down = events.findIndex((e) => e.kind === 'button' && e.down);
  const up = events.findIndex((e) => e.kind === 'button' && !e.down);
  const steps = events.slice(down + 1, up).filter((e) => e.kind === 'motion');
  // Ten steps, then the motion that goes with the release, at the end point.
  assert.equal(steps.length, 11);
  assert.ok(steps.every((e) => (e.state & 0x100) !== 0), 'button 1 held during every step');
  assert.deepEqual(steps.slice(9).map((e) => [e.x, e.y]), [[899, 559], [899, 559]]);
});

test('scroll turns lines into wheel clicks, positive lines up', { skip }, async () => {
  const events = await record(() => {
    korvel.event({ type: 'scroll', x: 0.5, y: 0.5, dy: -3 });
    korvel.event({ type: 'scroll', x: 0.5, y: 0.5, dy: 2.5 });
    korvel.event({ type: 'scroll', x: 0.5, y: 0.5, dy: 0.5 });
  });
  const wheel = only(events, 'button').map((e) => `${e.button}${e.down ? 'v' : '^'}`);
  assert.deepEqual(wheel, ['4v', '4^', '4v', '4^', '4v', '4^', '5v', '5^', '5v', '5^']);
});

const pressAll = () => pressAllOn(record, (command) => korvel.event(command));

test('every named key presses its physical key, also under a German layout', { skip }, async () => {
  const us = await pressAll();
  assertUsKeys(us);
  server.run('setxkbmap', ['de']);
  try {
    await sleep(100);
    const de = await pressAll();
    assertGermanKeys(us, de);
  } finally {
    server.run('setxkbmap', ['us']);
  }
});

test('modifiers are held around the key and released after it', { skip }, async () => {
  await sleep(100);
  const events = only(await record(() => korvel.event({ type: 'key', key: 'c', modifiers: ['ctrl', 'shift', 'alt', 'meta'] })), 'key');
  const summary = events.map((e) => [e.down, e.keycode]);
  // Shift_L, Control_L, Alt_L and Super_L of the server's default keymap.
  const modifierKeys = new Set([50, 37, 64, 133]);
  assert.deepEqual(summary.slice(0, 4).map(([down]) => down), [true, true, true, true]);
  assert.deepEqual(new Set(summary.slice(0, 4).map(([, keycode]) => keycode)), modifierKeys);
  assert.deepEqual(new Set(summary.slice(5).map(([, keycode]) => keycode)), new Set([...modifierKeys, events[4].keycode]));
  const key = events[4];
  assert.equal(key.keysym === 0x43 || key.keysym === 0x63, true);
  assert.equal(key.state & 0x4d, 0x4d, 'Shift, Control, Mod1 and Mod4 during the key');
  assert.deepEqual(summary.slice(5).map(([down]) => down), [false, false, false, false, false]);
  assert.equal(await listener.ask('held', 'held'), 'held keys buttons 0');
});

// Before the long texts: this process then holds few spare keys, and the
// tool, a second process on the same display, finds some free.
test('the command line tool drives the display', { skip }, async () => {
  const mark = listener.mark();
  const input = [
    { type: 'move', x: 0.5, y: 0.5 },
    { type: 'click', x: 0.25, y: 0.25 },
    { wait: 10 },
    { type: 'text', text: 'Olá 😀' },
    { type: 'key', key: 'enter' },
    { type: 'move', x: 1.5, y: 0 },
  ].map((line) => JSON.stringify(line)).join('\n');
  const result = spawnSync(process.execPath, [path.join(ROOT, 'bin', 'korvel-input.js')], { input, env: server.env, encoding: 'utf8' });
  assert.equal(result.status, 1, 'one command was refused');
  assert.match(result.stderr, new RegExp(`line 6: ${MESSAGE}`));
  assert.match(result.stderr, /4 carried out, 1 refused, 0 malformed/);
  const events = await until(() => {
    const seen = listener.since(mark).map(parse);
    return seen.some((e) => e.kind === 'key' && e.keysym === 0xff0d && !e.down) && seen;
  }, 10000, 'the enter key');
  assert.deepEqual(buttons(events).map(([button, down, x, y]) => [button, down, x, y]), [[1, true, 250, 175], [1, false, 250, 175]]);
  assert.equal(typedText(events), 'Olá 😀\n');
});


test('256 units of mixed text arrive exactly, also with Caps Lock on', { skip }, async () => {
  const text = mixedText();
  assert.equal(text.length, 256);
  const expected = asTyped(text);
  const typed = typedText(await record(() => korvel.event({ type: 'text', text })));
  assert.equal(typed, expected);

  await listener.ask('caps on', 'caps set');
  try {
    const capsTyped = typedText(await record(() => korvel.event({ type: 'text', text: text.slice(0, 100) + 'abc' })));
    assert.equal(capsTyped, asTyped(text.slice(0, 100)) + 'abc');
    assert.equal(await listener.ask('caps', 'caps o'), 'caps on', 'Caps Lock restored');
  } finally {
    await listener.ask('caps off', 'caps set');
  }
  assert.equal(typedText(await record(() => korvel.event({ type: 'text', text: 'a\r\nb\rc' }))), 'a\nb\nc');
});

test('a primary monitor away from the origin is the main display', { skip }, async () => {
  server.run('xrandr', ['--setmonitor', '*side', '600/0x400/0+200+100', 'none']);
  try {
    await sleep(1100); // hand-set monitors are not announced
    const events = await record(() => {
      korvel.event({ type: 'move', x: 0, y: 0 });
      korvel.event({ type: 'move', x: 1, y: 1 });
      korvel.event({ type: 'move', x: 0.5, y: 0.5 });
    }, { x: 200, y: 100, width: 600, height: 400 });
    assert.deepEqual(only(events, 'motion').slice(0, 3).map((e) => [e.x, e.y]), [[200, 100], [799, 499], [500, 300]]);
  } finally {
    server.run('xrandr', ['--delmonitor', 'side']);
    await sleep(1100);
  }
});

test('with monitors side by side and one above, each is listed by name and its corners and centre are reached', { skip }, async () => {
  // The left one, primary, takes the output's place; the others are set by
  // hand beside and above it.
  const monitors = [['*left', '500/0x300/0+0+300', 'screen'], ['right', '500/0x300/0+500+300', 'none'], ['top', '1000/0x300/0+0+0', 'none']];
  for (const monitor of monitors) server.run('xrandr', ['--setmonitor', ...monitor]);
  try {
    await sleep(1100); // hand-set monitors are not announced
    assert.deepEqual(korvel.displays(), [
      { id: 'left', x: 0, y: 300, width: 500, height: 300, scale: 1, main: true },
      { id: 'right', x: 500, y: 300, width: 500, height: 300, scale: 1, main: false },
      { id: 'top', x: 0, y: 0, width: 1000, height: 300, scale: 1, main: false },
    ]);
    const main = { x: 0, y: 300, width: 500, height: 300 };
    const reached = async (display) => only(await record(() => {
      for (const [x, y] of [[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5]]) korvel.event({ type: 'move', x, y, display });
    }, main), 'motion').map((e) => [e.x, e.y]);
    assert.deepEqual(await reached('right'), [[500, 300], [999, 300], [999, 599], [500, 599], [750, 450]]);
    assert.deepEqual(await reached('top'), [[0, 0], [999, 0], [999, 299], [0, 299], [500, 150]]);
    assert.deepEqual(await reached('left'), [[0, 300], [499, 300], [499, 599], [0, 599], [250, 450]]);
    // All three together: the whole screen, as the one space of the desktop.
    assert.deepEqual(await reached('all'), [[0, 0], [999, 0], [999, 599], [0, 599], [500, 300]]);
    const clicks = await record(() => korvel.event({ type: 'click', x: 1, y: 1, display: 'top' }), main);
    assert.deepEqual(buttons(clicks), [[1, true, 999, 299], [1, false, 999, 299]]);
    assert.throws(() => korvel.event({ type: 'move', x: 0, y: 0, display: 'screen' }), /Controle inativo/);
  } finally {
    for (const [name] of monitors) server.run('xrandr', ['--delmonitor', name.replace('*', '')]);
    await sleep(1100);
  }
  assert.deepEqual(korvel.displays().map((display) => display.id), ['screen']);
  assert.throws(() => korvel.event({ type: 'move', x: 0, y: 0, display: 'top' }), /Controle inativo/, 'a display that has gone');
});

// Wheel steps are presses of buttons 4 to 7: up, down, left, right.
const X11_ROUTE = {
  buttons: { left: 1, right: 3, middle: 2, back: 8, forward: 9 },
  keys: { a: 38, shift: 50, control: 37, alt: 64, tab: 23, c: 54 },
  masks: { shift: 0x1, control: 0x4, alt: 0x8, button1: 0x100 },
  at: (x, y) => [x * (W - 1), y * (H - 1)],
  // The X server repeats a held XTest key itself.
  repeats: 'server',
  wheel: (events) => {
    const downs = (button) => events.filter((e) => e.kind === 'button' && e.down && e.button === button).length;
    return [downs(5) - downs(4), downs(7) - downs(6)];
  },
};
const send = (command) => korvel.event(command);

test('held keys and buttons act across commands: shift+click, ctrl across clicks, alt across tabs, release', { skip }, () =>
  checkHeldKeysAcrossCommands(record, send, X11_ROUTE));

test('a held Shift comes up once for a run of texts, long ones too, and goes down again before the next other command', { skip }, () =>
  checkModifierAroundTexts(record, send, X11_ROUTE));

test('keydown presses any physical key by its code: function, space, punctuation, keypad, a modifier alone', { skip }, () =>
  checkEveryKindOfKey(record, send));

test('at a person\'s pace each command reaches the client by itself: a lone keydown, mousedown of every button, move, wheel, text', { skip }, () =>
  checkEachCommandAlone(listener, send, X11_ROUTE));

test('at a person\'s pace held keys and buttons act on what follows: shift+click, ctrl+C, alt across tabs, a drag, a triple click', { skip }, () =>
  checkHeldAtAPersonsPace(listener, send, X11_ROUTE));

test('a held key repeats in one rhythm, the server\'s, whether or not the viewer repeats it, and is released once', { skip }, () =>
  checkRepeats(listener, send, X11_ROUTE, () => listener.ask('held', 'held')));

test('middle, back and forward buttons; a drag by mousedown, moves and mouseup holds button 1 throughout', { skip }, async () => {
  const moves = await checkButtonsAndDrag(record, send, X11_ROUTE);
  assert.ok(moves.every((e) => (e.state & 0x100) !== 0), 'button 1 held during every move');
});

test('status() says the route is X11, permitted, and the watchdog running once something is held', { skip }, () => {
  const result = spawnSync(process.execPath, ['-e', `const k = require(${JSON.stringify(ROOT)}); const seen = [k.status()];
    k.enable(true); k.event({ type: 'keydown', code: 'ShiftLeft' }); seen.push(k.status()); console.log(JSON.stringify(seen));`], { env: server.env, encoding: 'utf8' });
  assert.equal(result.status, 0, result.stderr);
  const [first, held] = JSON.parse(result.stdout);
  assert.deepEqual(first, { backend: 'x11', enabled: false, permitted: true, watchdog: { state: 'not needed yet', detail: null } });
  assert.deepEqual([held.enabled, held.watchdog.state, path.basename(held.watchdog.detail)], [true, 'running', 'korvel_input_watchdog']);
});

test('wheel scrolls both axes; a browser\'s pixels add up into whole wheel clicks, 120 to a click', { skip }, () =>
  checkBothWheels(record, send, X11_ROUTE));

test('moveby: a reader of raw motion gets exactly each step, also at the edge of the screen, where the pointer stops', { skip }, async (t) => {
  const binary = path.join(require('node:os').tmpdir(), `korvel-raw-motion-${process.pid}`);
  const built = spawnSync('cc', ['-O2', '-o', binary, path.join(ROOT, 'support', 'fixtures', 'raw-motion.c'), '-lxcb', '-lxcb-xinput'], { encoding: 'utf8' });
  if (built.status !== 0) return t.skip(`the raw-motion reader needs libxcb-xinput: ${built.stderr.split('\n')[0]}`);
  const reader = require('node:child_process').spawn(binary, [], { env: server.env, stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = [];
  require('node:readline').createInterface({ input: reader.stdout }).on('line', (line) => lines.push(line));
  const pointer = () => server.run('xdotool', ['getmouselocation', '--shell']).match(/X=(\d+)\nY=(\d+)/).slice(1).map(Number);
  try {
    await until(() => lines.includes('ready'), 10000, 'the raw-motion reader');
    const steps = [[7, -3], [-120, 40], [1, 0], [0, 1], [-1, -1], [300, 200]];
    korvel.event({ type: 'move', x: 0.5, y: 0.5 });
    await sleep(200);
    const from = lines.length;
    for (const [dx, dy] of steps) korvel.event({ type: 'moveby', dx, dy });
    await until(() => lines.length - from >= steps.length, 10000, 'the raw steps');
    assert.deepEqual(lines.slice(from), steps.map(([dx, dy]) => `raw ${dx} ${dy}`));
    // At the right edge the pointer stays; every step still arrives.
    korvel.event({ type: 'move', x: 1, y: 0.5 });
    await sleep(200);
    const atEdge = lines.length;
    for (let i = 0; i < 3; i += 1) korvel.event({ type: 'moveby', dx: 50, dy: 0 });
    await until(() => lines.length - atEdge >= 3, 10000, 'the steps at the edge');
    assert.deepEqual(lines.slice(atEdge), Array(3).fill('raw 50 0'));
    assert.equal(pointer()[0], W - 1);
    // Fractions add up into whole steps.
    const small = lines.length;
    for (let i = 0; i < 8; i += 1) korvel.event({ type: 'moveby', dx: -0.5, dy: 0 });
    await until(() => lines.length - small >= 4, 10000, 'the half steps');
    assert.deepEqual(lines.slice(small), Array(4).fill('raw -1 0'));
    // A step of nothing posts nothing; after half a step, whole steps each
    // way pass unchanged.
    const whole = lines.length;
    korvel.event({ type: 'moveby', dx: 0, dy: 0 });
    korvel.event({ type: 'moveby', dx: 0.5, dy: 0 });
    for (const dx of [-1, 1, -1, 1, -1, 1]) korvel.event({ type: 'moveby', dx, dy: 0 });
    await until(() => lines.length - whole >= 6, 10000, 'the whole steps');
    await sleep(200);
    assert.deepEqual(lines.slice(whole), ['raw -1 0', 'raw 1 0', 'raw -1 0', 'raw 1 0', 'raw -1 0', 'raw 1 0']);
  } finally {
    reader.kill();
    require('node:fs').rmSync(binary, { force: true });
  }
});

test('nothing stays held once a process that typed exits', { skip }, async () => {
  const other = client(server.env);
  assert.equal(await other.send(JSON.stringify({ type: 'key', key: 'a', modifiers: ['shift', 'meta'] })), 'ok');
  assert.equal(await other.send(JSON.stringify({ type: 'text', text: '\u{1D11E}x' })), 'ok');
  assert.equal(await other.send(JSON.stringify({ type: 'click', x: 0.5, y: 0.5 })), 'ok');
  // Held by commands, and never let go of by them.
  for (const command of [{ type: 'keydown', code: 'ControlLeft' }, { type: 'keydown', code: 'KeyQ' }, { type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' }]) {
    assert.equal(await other.send(JSON.stringify(command)), 'ok');
  }
  assert.equal(await other.close(), 0);
  assert.equal(await listener.ask('held', 'held'), 'held keys buttons 0');
  const keymap = server.run('xmodmap', ['-pke']);
  assert.ok(!/U1D11E/.test(keymap), 'the spare key carrying the clef was cleared');
});

test('a server that goes away is refused, the process lives and recovers', { skip }, async () => {
  let second = await startServer({ width: 640, height: 480 });
  const other = client(second.env);
  try {
    await checkServerComesBack({
      client: other,
      stop: () => second.stop(),
      restart: async () => {
        second = await startServer({ width: 640, height: 480, number: second.number });
      },
    });
  } finally {
    other.child.kill();
    await second.stop();
  }
});

test('what a connection learnt goes with it: wheel pixels short of a step do not add up across a new server', { skip }, async () => {
  let second = await startServer({ width: 640, height: 480 });
  const other = client(second.env);
  const area = { x: 0, y: 0, width: 640, height: 480 };
  const send = async (command) => assert.equal(await other.send(JSON.stringify(command)), 'ok');
  // Two thirds of a wheel step: no step yet.
  const twoThirds = { type: 'wheel', x: 0.5, y: 0.5, dy: 80, unit: 'pixel' };
  let watcher;
  try {
    watcher = await startListener(second);
    assert.deepEqual(buttons(await recordOn(watcher, send, () => send(twoThirds), area)), []);
    watcher.stop();
    await second.stop();
    assert.equal(await other.send(JSON.stringify(twoThirds)), `refused ${MESSAGE}`);
    second = await startServer({ width: 640, height: 480, number: second.number });
    assert.equal(await other.send('prepare'), 'prepare true');
    watcher = await startListener(second);
    // Two thirds again, on the new server: still no step.
    assert.deepEqual(buttons(await recordOn(watcher, send, () => send(twoThirds), area)), []);
    assert.equal(await other.close(), 0);
  } finally {
    if (watcher) watcher.stop();
    other.child.kill();
    await second.stop();
  }
});

test('without a display the module loads, is not trusted and refuses', { skip }, async () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  const other = client(env);
  assert.equal(await other.send('prepare'), 'prepare false');
  assert.equal(await other.send(JSON.stringify({ type: 'move', x: 0.5, y: 0.5 })), `refused ${MESSAGE}`);
  assert.equal(await other.close(), 0);
});

test('without the X libraries the module still loads and refuses', { skip }, (t) => checkWithoutLibrary(t, 'libxcb.so.1', server.env));
