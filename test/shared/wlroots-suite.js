'use strict';
// The production module driving a wlroots compositor (headless sway or
// labwc) end to end through its virtual pointer and keyboard, and the Linux
// choice of input route: run on this machine's sway (wlroots.test.js), on
// the one users run now (wlroots-current.test.js) and on labwc
// (wlroots-labwc.test.js), each in a process of its own.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { until, typedText, record: recordOn, client, only } = require('../../support/desktop');
const { pressAll: pressAllOn, assertUsKeys, assertGermanKeys } = require('./typing');
const { mixedText, asTyped, CJK } = require('../../support/texts');
const { available, startSway, startListener, startPersonKeyboard, clientEnv } = require('../../support/sway');
const { checkClicksAndDrag, checkModifiersAroundKey, checkRelativeMotion, LOGICAL_CORNERS, WAYLAND_ROUTE } = require('./wayland-checks');
const { checkHeldKeysAcrossCommands, checkEveryKindOfKey, checkButtonsAndDrag, checkBothWheels, checkModifierAroundTexts } = require('./held-checks');
const { checkEachCommandAlone, checkHeldAtAPersonsPace, checkRepeats } = require('./paced-checks');
const { checkCorners, checkServerComesBack, checkWithoutLibrary } = require('./route-checks');

const ROOT = path.join(__dirname, '..', '..');
const { MESSAGE } = require('../../support/refusal');
const needed = available ? false : 'sway, cc, wayland-scanner and wayland-protocols are needed';
const W = 1280;
const H = 720;
const AREA = { x: 0, y: 0, width: W, height: H };

// `root`: a Debian root whose compositor runs (this machine's without one);
// `start`: the compositor's starter (startSway, startLabwc), which takes
// the outputs; `unavailable`: why the suite cannot run, if it cannot.
function wlrootsTests({ root, start = startSway, unavailable = false } = {}) {
  const skip = needed || unavailable;
  let sway;
  let listener;
  let korvel;

  // Until the listener has the pointer and keyboard our devices give the
  // seat, and the pointer over its window.
  async function ready(display, mark) {
    await until(() => display.since(mark).includes('seat 3'), 10000, 'the seat to have our devices');
    korvel.event({ type: 'move', x: 0.5, y: 0.5 });
    await until(() => display.since(mark).some((line) => line.startsWith('motion 639.5 359.5')), 10000, 'the pointer on the window');
  }

  test.before(async () => {
    if (skip) return;
    sway = await start({ root, outputs: [[W, H]] });
    listener = await startListener(sway);
    Object.assign(process.env, sway.env);
    delete process.env.DISPLAY;
    korvel = require(ROOT);
    korvel.enable(true);
    const mark = listener.mark();
    assert.equal(korvel.prepare(), true);
    await ready(listener, mark);
  });

  test.after(async () => {
    if (listener) listener.stop();
    if (sway) await sway.stop();
  });

  const record = (commands, area = AREA, on = listener) => recordOn(on, (command) => korvel.event(command), commands, area);

  test('status() says the route is wlroots, switched on and permitted', { skip }, () => {
    const { backend, enabled, permitted, watchdog } = korvel.status();
    assert.deepEqual([backend, enabled, permitted], ['wlroots', true, true]);
    assert.ok(['not needed yet', 'running'].includes(watchdog.state), watchdog.state);
  });

  test('moves land on the corners and the centre of the output, in logical pixels', { skip }, () =>
    checkCorners(record, (command) => korvel.event(command), LOGICAL_CORNERS));

  test('left, right and double clicks press the right buttons at the point; a drag holds the button', { skip }, () =>
    checkClicksAndDrag(record, (command) => korvel.event(command)));

  test('scroll sends wheel steps, as many as the lines and the same way as on the other systems', { skip }, async () => {
    const events = await record(() => {
      korvel.event({ type: 'scroll', x: 0.5, y: 0.5, dy: 3 });
      korvel.event({ type: 'scroll', x: 0.5, y: 0.5, dy: -2 });
    });
    // wl_pointer's vertical axis grows downwards: 3 lines down, 2 up.
    assert.deepEqual(events.filter((e) => e.kind.startsWith('discrete')).map((e) => e.kind), ['discrete 0 3', 'discrete 0 -2']);
    assert.deepEqual(events.filter((e) => e.kind.startsWith('axis')).map((e) => e.kind), ['axis 0 45', 'axis 0 -30']);
  });

  const send = (command) => korvel.event(command);

  test('held keys and buttons act across commands: shift+click, ctrl across clicks, alt across tabs, release', { skip }, () =>
    checkHeldKeysAcrossCommands(record, send, WAYLAND_ROUTE));

  test('Caps Lock toggled by keydown locks and unlocks in the state clients see; a held Shift shifts the keys after it', { skip }, async () => {
    const keysyms = async (commands) => (await record(async () => {
      for (const command of commands) send(command);
    })).filter((e) => e.kind === 'key' && e.down && e.keycode === 38).map((e) => e.keysym);
    const caps = [{ type: 'keydown', code: 'CapsLock' }, { type: 'keyup', code: 'CapsLock' }];
    const a = [{ type: 'keydown', code: 'KeyA' }, { type: 'keyup', code: 'KeyA' }];
    assert.deepEqual(await keysyms([...caps, ...a]), [0x41], 'locked');
    assert.deepEqual(await keysyms([...caps, ...a]), [0x61], 'unlocked');
    assert.deepEqual(await keysyms([{ type: 'keydown', code: 'ShiftRight' }, ...a, { type: 'keyup', code: 'ShiftRight' }, ...a]), [0x41, 0x61], 'shift');
  });

  test('a held Shift comes up once for a run of texts, long ones too, and goes down again before the next other command', { skip }, () =>
    checkModifierAroundTexts(record, send, WAYLAND_ROUTE));

  test('keydown presses any physical key by its code: function, space, punctuation, keypad, a modifier alone', { skip }, () =>
    checkEveryKindOfKey(record, send));

  const PACED_ROUTE = { ...WAYLAND_ROUTE, at: (x, y) => [x * (W - 1), y * (H - 1)] };

  test('at a person\'s pace each command reaches the client by itself: a lone keydown, mousedown of every button, move, wheel, text', { skip }, () =>
    checkEachCommandAlone(listener, send, PACED_ROUTE));

  test('at a person\'s pace held keys and buttons act on what follows, modifiers in the state clients see: shift+click, ctrl+C, alt across tabs, a drag, a triple click', { skip }, () =>
    checkHeldAtAPersonsPace(listener, send, PACED_ROUTE));

  test('a held key repeats in one rhythm, the client\'s own: the viewer\'s repeats are not sent again, and one release', { skip }, () =>
    checkRepeats(listener, send, PACED_ROUTE, () => listener.ask('held', 'held')));

  test('middle, back and forward buttons; a drag by mousedown, moves and mouseup', { skip }, () => checkButtonsAndDrag(record, send, WAYLAND_ROUTE));

  test('wheel scrolls both axes in discrete steps; a browser\'s pixels add up into them, 120 to a step', { skip }, () =>
    checkBothWheels(record, send, WAYLAND_ROUTE));

  test('moveby: the client reads each step as relative motion, also at the edge of the output, where the pointer stops', { skip }, () =>
    checkRelativeMotion(listener, async (command) => korvel.event(command), AREA));

  const pressAll = () => pressAllOn(record, (command) => korvel.event(command));

  test('every named key presses its physical key, also when the person\'s keyboard is German', { skip }, async () => {
    const us = await pressAll();
    assertUsKeys(us);
    const mark = listener.mark();
    const person = await startPersonKeyboard(sway, 'de');
    try {
      // Its Shift, which makes it the seat's keyboard.
      await until(() => listener.since(mark).some((line) => line.startsWith('key up 50')), 5000, 'the person\'s Shift');
      const de = await pressAll();
      assertGermanKeys(us, de);
    } finally {
      await person.stop();
    }
  });

  test('modifiers are held around the key and released after it', { skip }, () =>
    checkModifiersAroundKey(record, (command) => korvel.event(command), listener));


  test('text of any script arrives exactly: mixed, 256 distinct CJK characters, line ends', { skip }, async () => {
    const text = mixedText();
    assert.equal(text.length, 256);
    assert.equal(typedText(await record(() => korvel.event({ type: 'text', text }))), asTyped(text));
    assert.equal(typedText(await record(() => korvel.event({ type: 'text', text: CJK }))), CJK);
    assert.equal(typedText(await record(() => {
      korvel.event({ type: 'text', text: 'a\r' });
      korvel.event({ type: 'text', text: '\nb\rc' });
    })), 'a\nb\nc');
    // Keys after text are the person's keys again.
    const [down] = only(await record(() => korvel.event({ type: 'key', key: 'q' })), 'key');
    assert.equal(down.keysym, 'q'.charCodeAt(0));
  });

  test('bursts of texts of every shape arrive whole, the devices kept throughout', { skip }, async () => {
    // Each keymap we upload is sent back to us with a descriptor: a burst
    // that lets them pile up is dropped by the compositor.
    const cjk = [...CJK];
    const bursts = [
      // label, the texts of one burst
      ['long texts', Array.from({ length: 120 }, (_, i) => (i % 12 === 11 ? mixedText() : 'The quick brown fox jumps over the lazy dog. '))],
      ['one character a text, twice', [...Array.from({ length: 256 }, (_, i) => 'abcdefghij'[i % 10]), ...Array.from({ length: 256 }, (_, i) => 'klmnopqrst'[i % 10])]],
      ['one new character a text', Array.from({ length: 256 }, (_, i) => cjk[i % cjk.length])],
    ];
    for (const [label, burst] of bursts) {
      const mark = listener.mark();
      const typed = typedText(await record(() => {
        for (const text of burst) korvel.event({ type: 'text', text });
      }));
      assert.equal(typed, burst.map(asTyped).join(''), label);
      assert.deepEqual(listener.since(mark).filter((line) => line.startsWith('seat')), [], `${label}: our devices stayed on the seat`);
    }
  });

  test('the main display is the output at the layout origin, also beside one at scale 2', { skip }, async () => {
    // HEADLESS-1 is the first output but not at the origin.
    const two = await start({ root, outputs: [[1600, 1200, 2, 1000, 0], [1000, 600, 1, 0, 0]] });
    try {
      const display = await startListener(two, ['--at', '0,0']);
      const other = client(two.env);
      try {
        const mark = display.mark();
        assert.equal(await other.send('prepare'), 'prepare true');
        await until(() => display.since(mark).includes('seat 3'), 10000, 'the seat to have our devices');
        const send = async (command) => assert.equal(await other.send(JSON.stringify(command)), 'ok');
        await send({ type: 'move', x: 0.5, y: 0.5 });
        await until(() => display.since(mark).some((line) => line.startsWith('motion 499.5 299.5')), 10000, 'the pointer on the window');
        const events = await recordOn(display, send, async () => {
          for (const [x, y] of [[0, 0], [1, 1], [0.5, 0.5]]) await send({ type: 'move', x, y });
        }, { x: 0, y: 0, width: 1000, height: 600 });
        assert.deepEqual(only(events, 'motion').map((e) => [e.x, e.y]), [[0, 0], [999, 599], [499.5, 299.5]]);
        assert.equal(await other.close(), 0);
      } finally {
        other.child.kill();
        display.stop();
      }
    } finally {
      await two.stop();
    }
  });

  // Two outputs side by side, the main one (1000 x 600) on the left and one
  // of scale 2 beside it, a listener on each and a client of ours whose
  // devices the seat has: `body({ main, beside, other, send })`.
  async function onTwoOutputs(body) {
    const two = await start({ root, outputs: [[1600, 1200, 2, 1000, 0], [1000, 600, 1, 0, 0]] });
    try {
      const main = await startListener(two, ['--at', '0,0']);
      const beside = await startListener(two, ['--at', '1000,0']);
      const other = client(two.env);
      try {
        const mark = main.mark();
        assert.equal(await other.send('prepare'), 'prepare true');
        await until(() => main.since(mark).includes('seat 3'), 10000, 'the seat to have our devices');
        const send = async (command) => assert.equal(await other.send(JSON.stringify(command)), 'ok');
        await body({ main, beside, other, send });
        assert.equal(await other.close(), 0);
      } finally {
        other.child.kill();
        main.stop();
        beside.stop();
      }
    } finally {
      await two.stop();
    }
  }

  test('every output is listed by name with its scale; the corners of each are reached, the main one\'s also after', { skip }, () =>
    onTwoOutputs(async ({ main, beside, other, send }) => {
      const listed = JSON.parse((await other.send('displays')).slice('displays '.length));
      // The main one first.
      assert.deepEqual(listed, [
        { id: 'HEADLESS-2', x: 0, y: 0, width: 1000, height: 600, scale: 1, main: true },
        { id: 'HEADLESS-1', x: 1000, y: 0, width: 800, height: 600, scale: 2, main: false },
      ]);
      const corners = [[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5]];
      const reached = async (window, display, area) => {
        const on = (command) => send(display ? { ...command, display } : command);
        const events = await recordOn(window, on, async () => { for (const [x, y] of corners) await on({ type: 'move', x, y }); }, area);
        return only(events, 'motion').map((e) => [e.x, e.y]);
      };
      // The main output first, then the other: its surface's own points.
      assert.deepEqual(await reached(main, null, { x: 0, y: 0, width: 1000, height: 600 }),
        [[0, 0], [999, 0], [999, 599], [0, 599], [499.5, 299.5]]);
      // The pointer onto the other output first: its first move there makes
      // the pointer span the layout, a new virtual pointer, whose first
      // motion sway may drop on a loaded machine (seen once in CI).
      const entered = beside.mark();
      await until(async () => {
        await send({ type: 'move', x: 0.5, y: 0.5, display: 'HEADLESS-1' });
        return beside.since(entered).some((line) => line.startsWith('motion 399.5 299.5'));
      }, 10000, 'the pointer on the other output');
      assert.deepEqual(await reached(beside, 'HEADLESS-1', { x: 0, y: 0, width: 800, height: 600 }),
        [[0, 0], [799, 0], [799, 599], [0, 599], [399.5, 299.5]]);
      assert.deepEqual(await reached(main, null, { x: 0, y: 0, width: 1000, height: 600 }),
        [[0, 0], [999, 0], [999, 599], [0, 599], [499.5, 299.5]]);
      await send({ type: 'click', x: 1, y: 1, display: 'all' });
      await until(() => beside.lines.some((line) => /^button 272 down 799 599/.test(line)), 10000, 'a click at the far corner of the layout');
      assert.equal(await other.send(JSON.stringify({ type: 'move', x: 0, y: 0, display: 'HEADLESS-3' })).then((answer) => answer.split(' ')[0]), 'refused');
    }));

  test('moveby alone goes from the main output onto the other, as a mouse does', { skip }, () =>
    onTwoOutputs(async ({ main, beside, send }) => {
      const mark = main.mark();
      await send({ type: 'move', x: 0.5, y: 0.5 });
      await until(() => main.since(mark).some((line) => line.startsWith('motion 499.5 299.5')), 10000, 'the pointer on the main output');
      const entered = beside.mark();
      // 800 points right of the main output's middle: 300 into the other.
      for (let i = 0; i < 8; i += 1) await send({ type: 'moveby', dx: 100, dy: 0 });
      await until(() => beside.since(entered).some((line) => line.startsWith('motion ')), 10000, 'the pointer on the other output');
      const motions = beside.since(entered).filter((line) => line.startsWith('motion ')).map((line) => Number(line.split(' ')[1]));
      assert.ok(motions.at(-1) > 250 && motions.at(-1) < 350, `on the other output at ${motions.at(-1)}`);
    }));

  test('nothing stays held once a process that used the devices exits', { skip }, async () => {
    const mark = listener.mark();
    const other = client(sway.env);
    const send = async (command) => assert.equal(await other.send(JSON.stringify(command)), 'ok');
    await send({ type: 'key', key: 'a', modifiers: ['shift', 'meta'] });
    await send({ type: 'text', text: '\u{1D11E}x' });
    // Held by commands, and never let go of by them.
    await send({ type: 'keydown', code: 'ControlLeft' });
    await send({ type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' });
    // Left held: the process ends in the middle of it.
    korvel.event({ type: 'move', x: 0.5, y: 0.5 });
    other.child.stdin.write(`${JSON.stringify({ type: 'drag', x: 0.2, y: 0.2, x2: 0.3, y2: 0.3 })}\n`);
    assert.equal(await other.close(), 0);
    await until(() => listener.since(mark).some((line) => line.startsWith('button 272 up')), 5000, 'the release');
    assert.equal(await listener.ask('held', 'held'), 'held keys 0 buttons 0');
  });

  test('a compositor that goes away is refused, the process lives and recovers on a new one', { skip }, async () => {
    let second = await start({ root, outputs: [[640, 480]] });
    const { runtime, socket } = second;
    const other = client(second.env);
    try {
      await checkServerComesBack({
        client: other,
        stop: () => second.stop({ keepRuntime: true }),
        restart: async () => {
          second = await start({ root, outputs: [[640, 480]], runtime });
          assert.equal(second.socket, socket, 'the new compositor has the old one\'s name');
        },
      });
    } finally {
      other.child.kill();
      await second.stop();
      require('node:fs').rmSync(runtime, { recursive: true, force: true });
    }
  });

  test('KORVEL_INPUT_BACKEND picks the route, and a name it does not know refuses, said once', async () => {
    const env = { ...clientEnv('/nonexistent', 'wayland-none'), KORVEL_INPUT_BACKEND: 'mir' };
    const script = `const k = require(${JSON.stringify(ROOT)}); k.enable(true);
      let refused = 0; for (let i = 0; i < 3; i += 1) { try { k.event({ type: 'move', x: 0.5, y: 0.5 }); } catch (e) { refused += e.message === ${JSON.stringify(MESSAGE)}; } }
      console.log(k.prepare(), k.prepare(), refused);`;
    const unknown = spawnSync(process.execPath, ['-e', script], { env, encoding: 'utf8' });
    assert.equal(unknown.stdout.trim(), 'false false 3');
    assert.equal(unknown.stderr.match(/KORVEL_INPUT_BACKEND="mir" names no input backend \(known: x11, wlroots, portal\)/g)?.length, 1, unknown.stderr);
    // Forced onto a route whose compositor (or session bus) is not there:
    // refused, quietly.
    for (const route of ['wlroots', 'portal']) {
      const forced = { ...env, KORVEL_INPUT_BACKEND: route };
      delete forced.DBUS_SESSION_BUS_ADDRESS;
      const run = spawnSync(process.execPath, ['-e', script], { env: forced, encoding: 'utf8' });
      assert.equal(run.stdout.trim(), 'false false 3', route);
      assert.equal(run.stderr, '', route);
    }
  });

  test('without libwayland the module still loads and refuses', { skip }, (t) =>
    checkWithoutLibrary(t, 'libwayland-client.so.0', { ...sway.env, KORVEL_INPUT_BACKEND: 'wlroots' }));
}

module.exports = { wlrootsTests };
