'use strict';
// Held input end to end, written once for every route whose listener
// reports XKB keycodes (evdev codes plus 8): keys and buttons held across
// other commands, every kind of key, the extra buttons, a person's own
// drag and both wheels. `record` and `send` as in route-checks; `route`
// says what differs: { buttons: { left, middle, back, forward },
// wheel(events): what the wheels turned, summed as [vertical, horizontal],
// positive down and right, in steps (pixels where the route sends them),
// desktop: true where the desktop itself takes Alt+Tab and Super (GNOME) }.
const assert = require('node:assert/strict');
const { buttons, only } = require('../../support/desktop');

// XKB keycodes of the physical keys the cases press.
const SHIFT = 50;
const CONTROL = 37;
const ALT = 64;
const TAB = 23;

const keyAndButtonEvents = (events) => events.filter((e) => e.kind === 'key' || e.kind === 'button')
  .map((e) => (e.kind === 'key' ? `k${e.keycode}${e.down ? 'v' : '^'}` : `b${e.button}${e.down ? 'v' : '^'}`));

async function checkHeldKeysAcrossCommands(record, send, route) {
  const { left } = route.buttons;
  const cases = [
    // what the commands do, what arrives
    ['shift+click', [{ type: 'keydown', code: 'ShiftLeft' }, { type: 'click', x: 0.5, y: 0.5 }, { type: 'keyup', code: 'ShiftLeft' }],
      [`k${SHIFT}v`, `b${left}v`, `b${left}^`, `k${SHIFT}^`]],
    ['ctrl held across two clicks', [{ type: 'keydown', code: 'ControlLeft' }, { type: 'click', x: 0.2, y: 0.5 }, { type: 'click', x: 0.8, y: 0.5 }, { type: 'keyup', code: 'ControlLeft' }],
      [`k${CONTROL}v`, `b${left}v`, `b${left}^`, `b${left}v`, `b${left}^`, `k${CONTROL}^`]],
    // The held Alt is not pressed again around each Tab.
    ['alt held across three tabs', [{ type: 'keydown', code: 'AltLeft' }, { type: 'key', key: 'tab' }, { type: 'key', key: 'tab', modifiers: ['alt'] }, { type: 'key', key: 'tab' }, { type: 'keyup', code: 'AltLeft' }],
      [`k${ALT}v`, `k${TAB}v`, `k${TAB}^`, `k${TAB}v`, `k${TAB}^`, `k${TAB}v`, `k${TAB}^`, `k${ALT}^`]],
    ['release lets go, the last first', [{ type: 'keydown', code: 'ShiftLeft' }, { type: 'keydown', code: 'KeyA' }, { type: 'mousedown', x: 0.5, y: 0.5 }, { type: 'release' }],
      [`k${SHIFT}v`, 'k38v', `b${left}v`, `b${left}^`, 'k38^', `k${SHIFT}^`]],
  ];
  for (const [label, commands, expected] of cases) {
    const events = await record(async () => {
      for (const command of commands) await send(command);
    });
    const seen = keyAndButtonEvents(events);
    if (route.desktop && label.startsWith('alt')) {
      // The desktop switches windows on Alt+Tab and keeps the Tab presses:
      // the client sees Alt held throughout, pressed once.
      assert.deepEqual(seen.filter((e) => e.startsWith(`k${ALT}`)), [`k${ALT}v`, `k${ALT}^`], label);
      assert.equal(seen[0], `k${ALT}v`, label);
      assert.equal(seen[seen.length - 1], `k${ALT}^`, label);
      continue;
    }
    assert.deepEqual(seen, expected, label);
  }
}

async function checkEveryKindOfKey(record, send, route = {}) {
  const cases = [
    // code, XKB keycode, keysym on a US layout (null: not checked)
    ['F5', 71, 0xffc2], ['F12', 96, 0xffc9], ['Space', 65, 0x20], ['BracketLeft', 34, 0x5b], ['Quote', 48, 0x27],
    ['Numpad7', 79, null], ['NumpadAdd', 86, 0xffab], ['IntlBackslash', 94, null], ['ShiftLeft', SHIFT, 0xffe1],
    ['MetaLeft', 133, null], ['ArrowLeft', 113, 0xff51], ['Insert', 118, 0xff63],
  ];
  for (const [code, keycode, keysym] of cases) {
    // The desktop keeps Super alone for itself (its overview).
    if (route.desktop && code === 'MetaLeft') continue;
    const events = (await record(async () => {
      await send({ type: 'keydown', code });
      await send({ type: 'keyup', code });
    })).filter((e) => e.kind === 'key');
    assert.deepEqual(events.map((e) => [e.keycode, e.down]), [[keycode, true], [keycode, false]], code);
    if (keysym !== null) assert.equal(events[0].keysym, keysym, code);
  }
}

async function checkButtonsAndDrag(record, send, route) {
  const { left, middle, back, forward } = route.buttons;
  for (const [button, number] of [['middle', middle], ['back', back], ['forward', forward]]) {
    const events = await record(async () => {
      await send({ type: 'mousedown', x: 0.5, y: 0.5, button });
      await send({ type: 'mouseup', x: 0.5, y: 0.5, button });
    });
    assert.deepEqual(keyAndButtonEvents(events), [`b${number}v`, `b${number}^`], button);
  }
  // The remote person's own drag: down, their moves, up.
  const drag = await record(async () => {
    await send({ type: 'mousedown', x: 0.25, y: 0.25 });
    for (let i = 1; i <= 5; i += 1) await send({ type: 'move', x: 0.25 + i * 0.1, y: 0.25 + i * 0.05 });
    await send({ type: 'mouseup', x: 0.75, y: 0.5 });
  });
  assert.deepEqual(keyAndButtonEvents(drag), [`b${left}v`, `b${left}^`]);
  const down = drag.findIndex((e) => e.kind === 'button');
  const up = drag.findLastIndex((e) => e.kind === 'button');
  const moves = drag.slice(down + 1, up).filter((e) => e.kind === 'motion');
  assert.ok(moves.length >= 5, `${moves.length} moves while held`);
  assert.ok(moves[moves.length - 1].x > moves[0].x, 'the moves went right');
  await checkWherePointerIs(record, send, route);
  return moves;
}

// Presses, releases and a wheel with no position (a pointer-locked viewer's)
// act where the pointer is, and a drag let go by release ends where it was
// dragged to: the pointer never jumps back.
async function checkWherePointerIs(record, send, route) {
  const { left, middle } = route.buttons;
  const events = await record(async () => {
    await send({ type: 'move', x: 0.3, y: 0.6 });
    await send({ type: 'mousedown', button: 'middle' });
    await send({ type: 'mouseup', button: 'middle' });
    await send({ type: 'wheel', dy: 1 });
    await send({ type: 'mousedown', x: 0.2, y: 0.2 });
    await send({ type: 'move', x: 0.7, y: 0.4 });
    await send({ type: 'release' });
  });
  const motions = only(events, 'motion').map((e) => [e.x, e.y]);
  const there = motions[0];
  const dropped = motions.at(-1);
  const pressed = buttons(events).filter(([button]) => button === left || button === middle);
  const down = pressed.find(([button, isDown]) => button === left && isDown);
  assert.deepEqual(pressed, [[middle, true, ...there], [middle, false, ...there], down, [left, false, ...dropped]]);
  assert.ok(dropped[0] > down[2] && dropped[1] > down[3], `dropped at ${dropped}, pressed at ${down.slice(2)}`);
  assert.deepEqual(route.wheel(events), [1, 0], 'the wheel at the pointer');
}

async function checkBothWheels(record, send, route) {
  const cases = [
    // commands, the steps seen on [vertical, horizontal] (positive: down, right)
    [[{ dy: 2 }], [2, 0]],
    [[{ dx: -1 }], [0, -1]],
    [[{ dx: 3, dy: -1.5 }], [-1, 3]],
  ];
  for (const [turns, expected] of cases) {
    const events = await record(async () => {
      for (const turn of turns) await send({ type: 'wheel', x: 0.5, y: 0.5, ...turn });
    });
    assert.deepEqual(route.wheel(events), expected, JSON.stringify(turns));
  }
  // A browser's wheel pixels, 120 to a notch: a route whose wheel turns in
  // notches keeps what is not yet one for the next turn.
  const pixelCases = [
    // turns of dy (positive: down), the notches seen (positive: down)
    [[120], 1], [[360], 3], [[60, 60], 1], [[-240], -2], [[40, 40, 40], 1], [[1200], 10],
  ];
  for (const [turns, notches] of pixelCases) {
    const events = await record(async () => {
      for (const dy of turns) await send({ type: 'wheel', x: 0.5, y: 0.5, dy, unit: 'pixel' });
    });
    assert.deepEqual(route.wheel(events), [notches, 0], `pixels ${turns.join(' + ')}`);
  }
}

// Shift held by keydown comes up once for a run of texts (a long one goes
// in pieces), and down again only before the next command that is not
// text: here a click, which is a shift-click.
async function checkModifierAroundTexts(record, send, route) {
  const { left } = route.buttons;
  const long = 'abcdefghij'.repeat(7);
  const events = await record(async () => {
    await send({ type: 'keydown', code: 'ShiftLeft' });
    await send({ type: 'text', text: long });
    await send({ type: 'text', text: 'xyz' });
    await send({ type: 'click', x: 0.5, y: 0.5 });
    await send({ type: 'keyup', code: 'ShiftLeft' });
  });
  const keys = events.filter((e) => e.kind === 'key' || e.kind === 'button');
  const shift = keyAndButtonEvents(keys).map((e, i) => [e, i]).filter(([e]) => e.startsWith(`k${SHIFT}`));
  const seen = keyAndButtonEvents(keys);
  assert.deepEqual(shift.map(([e]) => e), [`k${SHIFT}v`, `k${SHIFT}^`, `k${SHIFT}v`, `k${SHIFT}^`]);
  const firstText = seen.findIndex((e, i) => i > 1 && e.startsWith('k') && !e.startsWith(`k${SHIFT}`));
  const click = seen.indexOf(`b${left}v`);
  assert.ok(shift[1][1] < firstText && shift[2][1] > firstText && shift[2][1] < click && shift[3][1] > click, seen.join(' '));
}

module.exports = { checkHeldKeysAcrossCommands, checkEveryKindOfKey, checkButtonsAndDrag, checkBothWheels, checkModifierAroundTexts };
