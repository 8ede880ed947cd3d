'use strict';
// Held input on the recorder: keys by their KeyboardEvent.code, buttons and
// the two-axis wheel, as the Quartz events a Mac receives.
const test = require('node:test');
const assert = require('node:assert/strict');
const { addon, platform, fresh, assertRefused, carry } = require('../shared/recorder');

const SHIFT = 0x20000;
const CONTROL = 0x40000;
const COMMAND = 0x100000;
const NUMERIC_PAD = 0x200000;
const FN = 0x800000;
const FLAGS_CHANGED = 12;
// The device bits of a Mac keyboard: which side's modifier key is down.
const L_CONTROL = 0x1;
const L_SHIFT = 0x2;
const R_COMMAND = 0x10;

const key = (code, down, flags, extra = {}) => ({ kind: 'key', code, down, flags, text: null, ...extra });

test('keydown and keyup press the physical key of a code, with the flags a Mac keyboard gives it', () => {
  const cases = [
    // code, Mac key code, flags
    ['KeyA', 0, 0], ['KeyZ', 6, 0], ['Digit5', 23, 0], ['Space', 49, 0], ['Enter', 36, 0], ['Tab', 48, 0],
    ['BracketLeft', 33, 0], ['Quote', 39, 0], ['Backquote', 50, 0], ['IntlBackslash', 10, 0], ['IntlYen', 93, 0],
    ['F1', 122, FN], ['F5', 96, FN], ['F12', 111, FN], ['F20', 90, FN], ['Delete', 117, FN], ['Home', 115, FN],
    ['PageDown', 121, FN], ['ArrowLeft', 123, FN | NUMERIC_PAD], ['ArrowUp', 126, FN | NUMERIC_PAD],
    ['Numpad7', 89, NUMERIC_PAD], ['NumpadEnter', 76, NUMERIC_PAD], ['NumpadMultiply', 67, NUMERIC_PAD],
    ['Lang1', 104, 0], ['Escape', 53, 0],
  ];
  for (const [code, mac, flags] of cases) {
    fresh();
    assert.deepEqual(carry({ type: 'keydown', code }), [key(mac, true, flags)], code);
    assert.deepEqual(carry({ type: 'keyup', code }), [key(mac, false, flags)], code);
  }
});

test('codes the Mac has no key for, unknown codes and non-strings are refused and post nothing', () => {
  fresh();
  for (const code of ['F21', 'F24', 'ContextMenu', 'PrintScreen', 'ScrollLock', 'Pause', 'keya', 'KeyÄ', 'Key A', '', 'a']) {
    assertRefused({ type: 'keydown', code });
  }
  for (const code of [undefined, null, 65, ['KeyA'], new String('KeyA')]) { // eslint-disable-line no-new-wrappers
    assertRefused({ type: 'keydown', code });
  }
  assertRefused({ type: 'keyup', code: 'KeyA' }, 'a key that is not held');
});

test('a key held again repeats: another key-down marked as a repeat, and one key-up', () => {
  fresh();
  const downs = [...carry({ type: 'keydown', code: 'KeyB' }), ...carry({ type: 'keydown', code: 'KeyB' })];
  assert.deepEqual(downs, [key(11, true, 0), key(11, true, 0, { autorepeat: true })]);
  assert.deepEqual(carry({ type: 'keyup', code: 'KeyB' }), [key(11, false, 0)]);
  assertRefused({ type: 'keyup', code: 'KeyB' });
});

test('held modifiers change their flags and go on every event after them, as a person\'s would', () => {
  fresh();
  // A modifier key's own events are flag changes, with its flag and its
  // side's device bit while down.
  const SC = SHIFT | L_SHIFT | COMMAND | R_COMMAND;
  assert.deepEqual(carry({ type: 'keydown', code: 'ShiftLeft' }), [key(56, true, SHIFT | L_SHIFT, { type: FLAGS_CHANGED })]);
  assert.deepEqual(carry({ type: 'keydown', code: 'MetaRight' }), [key(54, true, SC, { type: FLAGS_CHANGED })]);
  // A shift-and-command click, a shifted key, a wheel, a move.
  const click = carry({ type: 'click', x: 0.5, y: 0.5 });
  assert.deepEqual(click.map((event) => [event.type, event.flags]), [[1, SC], [2, SC]]);
  assert.deepEqual(carry({ type: 'key', key: 'c', modifiers: ['ctrl'] }).map((event) => event.flags), [SC | CONTROL, SC | CONTROL]);
  assert.deepEqual(carry({ type: 'keydown', code: 'ArrowDown' }), [key(125, true, SC | FN | NUMERIC_PAD)]);
  assert.equal(carry({ type: 'wheel', x: 0.5, y: 0.5, dy: 1 })[1].flags, SC);
  assert.equal(carry({ type: 'move', x: 0.1, y: 0.1 })[0].flags, SC);
  // Text types exactly its text: no modifier goes on it.
  assert.deepEqual(carry({ type: 'text', text: 'x' }).filter((event) => event.text !== null).map((event) => event.flags), [0, 0]);
  assert.deepEqual(carry({ type: 'keyup', code: 'ShiftLeft' }), [key(56, false, COMMAND | R_COMMAND, { type: FLAGS_CHANGED })]);
  assert.equal(carry({ type: 'move', x: 0.1, y: 0.1 })[0].flags, COMMAND | R_COMMAND);
  // Releases, the last pressed first, each with what is still held, each
  // marked as a let-go (not the person's own keyup).
  const LET_GO = 0x6b6f7279;
  assert.deepEqual(carry({ type: 'release' }), [
    key(125, false, COMMAND | R_COMMAND | FN | NUMERIC_PAD, { userData: LET_GO }),
    key(54, false, 0, { type: FLAGS_CHANGED, userData: LET_GO }),
  ]);
  // Nothing held: the six commands carry no flags of their own again.
  assert.equal('flags' in carry({ type: 'move', x: 0.1, y: 0.1 })[0], false);
  assert.deepEqual(carry({ type: 'release' }), []);
});

// Presses and releases, without the moves that go to their point first.
const MOVES = [5, 6, 7, 27];
const buttonEvents = (events) => events.filter((event) => !MOVES.includes(event.type));

const BUTTONS = [
  // button, down type, up type, dragged type, Quartz button number
  [undefined, 1, 2, 6, 0], ['left', 1, 2, 6, 0], ['right', 3, 4, 7, 1],
  ['middle', 25, 26, 27, 2], ['back', 25, 26, 27, 3], ['forward', 25, 26, 27, 4],
];

test('mousedown and mouseup press and release each button where they say; moves between them drag it', () => {
  let at = 50000;
  for (const [button, down, up, dragged, number] of BUTTONS) {
    fresh();
    platform.setClock((at += 10));
    // Moved there first, from where the last button left the pointer.
    const pressed = carry({ type: 'mousedown', x: 0.25, y: 0.5, button });
    assert.deepEqual(pressed.map((e) => [e.type, e.button, e.x, e.y, e.clickState]), [[5, 0, 199.75, 299.5, 1], [down, number, 199.75, 299.5, 1]], String(button));
    const moved = carry({ type: 'move', x: 0.75, y: 0.5 });
    assert.deepEqual(moved.map((e) => [e.type, e.button, e.x]), [[dragged, number, 599.25]], String(button));
    const released = carry({ type: 'mouseup', x: 0.75, y: 0.5, button });
    assert.deepEqual(released.map((e) => [e.type, e.button, e.x, e.clickState]), [[up, number, 599.25, 1]], String(button));
    assert.equal(carry({ type: 'move', x: 0.5, y: 0.5 })[0].type, 5, 'a move with nothing held');
  }
});

test('presses count on as the system counts (triple and further clicks); each mouseup carries its press\'s count', () => {
  const cases = [
    // label, presses as [seconds after the first, x], the click states of their downs and ups
    ['four quick presses at one place', [[0, 0.5], [0.1, 0.5], [0.2, 0.5], [0.3, 0.5]], [1, 1, 2, 2, 3, 3, 4, 4]],
    ['a pause past the double-click time starts again', [[0, 0.5], [0.1, 0.5], [0.6, 0.5], [0.7, 0.5]], [1, 1, 2, 2, 1, 1, 2, 2]],
    ['a press away from the last starts again', [[0, 0.5], [0.1, 0.5], [0.2, 0.6], [0.3, 0.6]], [1, 1, 2, 2, 1, 1, 2, 2]],
  ];
  for (const [index, [label, presses, expected]] of cases.entries()) {
    fresh();
    const start = 60000 + index * 10;
    const states = [];
    for (const [at, x] of presses) {
      platform.setClock(start + at);
      states.push(...buttonEvents(carry({ type: 'mousedown', x, y: 0.5 })).map((event) => event.clickState));
      states.push(...buttonEvents(carry({ type: 'mouseup', x, y: 0.5 })).map((event) => event.clickState));
    }
    assert.deepEqual(states, expected, label);
  }
  // A press right after a click counts on from it; the seed's click keeps
  // its own rule (single again after a double).
  fresh();
  platform.setClock(60100);
  const states = [];
  for (const [i, command] of [{ type: 'click' }, { type: 'mousedown' }, { type: 'mouseup' }, { type: 'click' }, { type: 'click' }].entries()) {
    platform.setClock(60100 + i * 0.05);
    states.push(...buttonEvents(carry({ ...command, x: 0.5, y: 0.5 })).map((event) => event.clickState));
  }
  assert.deepEqual(states, [1, 1, 2, 2, 2, 2, 1, 1]);
});

test('button checks refuse before anything is posted', () => {
  fresh();
  for (const button of ['Left', 'RIGHT', 'wheel', '', 0, 1, null, true, {}]) {
    assertRefused({ type: 'mousedown', x: 0.5, y: 0.5, button });
  }
  assertRefused({ type: 'mousedown', x: 1.5, y: 0.5 });
  assertRefused({ type: 'mouseup', x: 0.5, y: 0.5 }, 'a button that is not held');
  carry({ type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' });
  assertRefused({ type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' }, 'held already');
  assertRefused({ type: 'mouseup', x: 0.5, y: 2, button: 'middle' });
  assert.equal(carry({ type: 'mouseup', x: 0.5, y: 0.5, button: 'middle' }).length, 1);
});

test('wheel scrolls both axes, by lines or pixels, at the command\'s point', () => {
  const cases = [
    // command, units, lines (vertical), lines2 (horizontal); null: refused
    [{ dy: 2 }, 1, -2, 0], [{ dx: 3 }, 1, 0, -3], [{ dx: -1.9, dy: 10 }, 1, -10, 1], [{ dy: -10, dx: 10 }, 1, 10, -10],
    [{ dy: 0.5 }, 1, 0, 0], [{ unit: 'line', dy: 1 }, 1, -1, 0], [{ unit: 'pixel', dy: 120, dx: -7.9 }, 0, -120, 7],
    [{ unit: 'pixel', dy: 10000, dx: -10000 }, 0, -10000, 10000],
    [{ dy: 10.5 }, null], [{ dx: -11 }, null], [{ dy: NaN }, null], [{ dx: Infinity }, null],
    [{ unit: 'pixel', dy: 10001 }, null], [{ unit: 'page', dy: 1 }, null], [{ unit: 1, dy: 1 }, null], [{ unit: 'Line', dy: 1 }, null],
  ];
  for (const [extra, units, lines, lines2] of cases) {
    fresh();
    const command = { type: 'wheel', x: 0.5, y: 0.25, ...extra };
    if (units === null) {
      assertRefused(command);
      continue;
    }
    const [move, wheel] = carry(command);
    assert.deepEqual([move.type, move.x, move.y], [5, 399.5, 149.75]);
    assert.deepEqual(wheel, { kind: 'wheel', units, wheelCount: 2, lines: lines || 0, lines2: lines2 || 0, x: 399.5, y: 149.75 }, JSON.stringify(extra));
  }
  fresh();
  assertRefused({ type: 'wheel', x: 2, y: 0.5, dy: 1 });
});

test('enable(false) lets go of everything held, the last pressed first, before it switches off', () => {
  fresh();
  carry({ type: 'keydown', code: 'ControlLeft' });
  carry({ type: 'mousedown', x: 0.5, y: 0.5, button: 'right' });
  carry({ type: 'keydown', code: 'KeyV' });
  const before = platform.posted().length;
  addon.enable(false);
  const released = platform.posted().slice(before);
  assert.deepEqual(released.map((e) => (e.kind === 'key' ? ['key', e.code, e.down, e.flags] : ['mouse', e.type, e.flags])), [
    ['key', 9, false, CONTROL | L_CONTROL], ['mouse', 4, CONTROL | L_CONTROL], ['key', 59, false, 0],
  ]);
  assert.equal(platform.outstanding(), 0);
  addon.enable(true);
  assertRefused({ type: 'keyup', code: 'KeyV' }, 'nothing is held any more');
});

test('a press, a release and a wheel with no position act where the pointer is; one coordinate alone is malformed', () => {
  fresh();
  carry({ type: 'move', x: 0.5, y: 0.5 });
  platform.setPointer(120, 80);
  const at = (events) => events.map((e) => [e.kind, e.type, e.x, e.y]);
  assert.deepEqual(at(carry({ type: 'mousedown', button: 'middle' })), [['mouse', 25, 120, 80]]);
  assert.deepEqual(at(carry({ type: 'mouseup', button: 'middle' })), [['mouse', 26, 120, 80]]);
  assert.deepEqual(at(carry({ type: 'wheel', dy: 1 })), [['wheel', undefined, 120, 80]]);
  for (const command of [{ type: 'mousedown', x: 0.5 }, { type: 'mousedown', y: 0.5 }, { type: 'mouseup', x: 0.5 },
    { type: 'wheel', y: 0.5, dy: 1 }, { type: 'mousedown', x: undefined, y: 0.5 }, { type: 'wheel', x: null, y: null, dy: 1 }]) {
    assertRefused(command);
  }
});

test('what is held is let go where the pointer is now, not where it went down', () => {
  for (const letGo of [() => carry({ type: 'release' }), () => addon.enable(false)]) {
    fresh();
    carry({ type: 'mousedown', x: 0.25, y: 0.25 });
    carry({ type: 'move', x: 0.75, y: 0.75 });
    const before = platform.posted().length;
    letGo();
    assert.deepEqual(platform.posted().slice(before).map((e) => [e.type, e.x, e.y]), [[2, 599.25, 449.25]]);
    // The person moved it since: there.
    addon.enable(true);
    carry({ type: 'mousedown', x: 0.25, y: 0.25 });
    platform.setPointer(10, 20);
    const then = platform.posted().length;
    letGo();
    assert.deepEqual(platform.posted().slice(then).map((e) => [e.type, e.x, e.y]), [[2, 10, 20]]);
  }
});
