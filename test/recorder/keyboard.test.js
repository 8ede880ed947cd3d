'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { addon, platform, fresh, assertRefused, carry } = require('../shared/recorder');

const key = (code, down, flags) => ({ kind: 'key', code, down, flags, text: null });
// Text events carry no flags of their own: 0, never a person's held keys.
const typed = (text, down) => ({ kind: 'key', code: 0, down, flags: 0, text });
const pairs = (events) => {
  const pieces = [];
  for (let i = 0; i < events.length; i += 2) {
    assert.deepEqual([events[i].down, events[i + 1].down], [true, false]);
    assert.equal(events[i].text, events[i + 1].text);
    pieces.push(events[i].text);
  }
  return pieces;
};

test('"a" is one key-down and key-up pair on key code 0 carrying the text', () => {
  fresh();
  assert.deepEqual(carry({ type: 'text', text: 'a' }), [typed('a', true), typed('a', false)]);
  assert.deepEqual(platform.calls().slice(1), [
    { op: 'CGEventCreateKeyboardEvent', code: 0, down: true },
    { op: 'CGEventKeyboardSetUnicodeString', text: 'a' },
    { op: 'CGEventSetFlags', flags: 0 },
    { op: 'CGEventPost', tap: 0 },
    { op: 'CFRelease' },
    { op: 'CGEventCreateKeyboardEvent', code: 0, down: false },
    { op: 'CGEventKeyboardSetUnicodeString', text: 'a' },
    { op: 'CGEventSetFlags', flags: 0 },
    { op: 'CGEventPost', tap: 0 },
    { op: 'CFRelease' },
  ]);
});

test('text travels in pieces of at most 20 units, in order, pairs kept whole', () => {
  const emoji = '\u{1F600}';
  const cases = [
    // text, expected pieces
    ['x'.repeat(20), ['x'.repeat(20)]],
    ['x'.repeat(21), ['x'.repeat(20), 'x']],
    ['x'.repeat(19) + emoji + 'y', ['x'.repeat(19), emoji + 'y']],
    ['x'.repeat(18) + emoji + 'y', ['x'.repeat(18) + emoji, 'y']],
    // A lone high surrogate at unit 20 is no pair: it may end a piece.
    ['x'.repeat(19) + '\uD83D' + 'y', ['x'.repeat(19) + '\uD83D', 'y']],
    [emoji.repeat(11), [emoji.repeat(10), emoji]],
  ];
  for (const [text, pieces] of cases) {
    fresh();
    assert.deepEqual(pairs(carry({ type: 'text', text })), pieces);
  }
  fresh();
  const long = Array.from({ length: 256 }, (_, i) => String.fromCharCode(0x41 + (i % 26) + (i % 3 === 0 ? 0x3B1 - 0x41 : 0))).join('');
  const pieces = pairs(carry({ type: 'text', text: long }));
  assert.equal(pieces.length, 13);
  assert.ok(pieces.every((piece) => piece.length <= 20));
  assert.equal(pieces.join(''), long);
  assert.ok(platform.posted().every((event) => event.flags === 0), 'every text event has its flags cleared');
});

test('text is 1 to 256 UTF-16 units, checked whole before anything is posted', () => {
  const astral = '\u{10348}';
  const cases = [
    ['', false], ['a', true], ['a'.repeat(256), true], ['a'.repeat(257), false],
    [astral.repeat(128), true], [astral.repeat(129), false], ['a'.repeat(255) + astral, false],
  ];
  for (const [text, accepted] of cases) {
    fresh();
    const command = { type: 'text', text };
    if (accepted) assert.equal(pairs(carry(command)).join(''), text);
    else assertRefused(command);
  }
});

test('control characters and lone surrogates travel as their own units', () => {
  for (const text of ['a\nb', 'a\tb', '\r\n', '\uD800', 'x\uDC00y', 'nul\0nul', 'e\u0301']) {
    fresh();
    assert.deepEqual(carry({ type: 'text', text }), [typed(text, true), typed(text, false)]);
  }
});

test('a text that is not a string primitive is refused', () => {
  fresh();
  for (const text of [undefined, null, 5, true, ['a'], new String('a'), {}, () => 'a', Symbol('a'), 1n]) { // eslint-disable-line no-new-wrappers
    assertRefused({ type: 'text', text });
  }
  assertRefused({ type: 'text' });
  const boom = new Error('getter');
  assert.throws(() => addon.event({ type: 'text', get text() { throw boom; } }), (error) => error === boom);
  assert.deepEqual(platform.posted(), []);
});

test('a failed create skips only that event of the text', () => {
  const cases = [
    ['a', [true], [typed('a', false)]],
    ['a', [false, true], [typed('a', true)]],
    ['a'.repeat(21), [false, true, true], [typed('a'.repeat(20), true), typed('a', false)]],
  ];
  for (const [text, failures, posted] of cases) {
    fresh();
    platform.failCreates(failures);
    assert.deepEqual(carry({ type: 'text', text }), posted);
  }
});

const KEYS = {
  a: 0, s: 1, d: 2, f: 3, h: 4, g: 5, z: 6, x: 7, c: 8, v: 9, b: 11, q: 12, w: 13, e: 14, r: 15, y: 16, t: 17,
  1: 18, 2: 19, 3: 20, 4: 21, 6: 22, 5: 23, 9: 25, 7: 26, 8: 28, 0: 29,
  o: 31, u: 32, i: 34, p: 35, l: 37, j: 38, k: 40, n: 45, m: 46,
  enter: 36, tab: 48, backspace: 51, escape: 53, delete: 117, home: 115, end: 119,
  pageup: 116, pagedown: 121, left: 123, right: 124, down: 125, up: 126, back: 53,
};

test('every named key posts its code with flags set, even to 0', () => {
  assert.equal(Object.keys(KEYS).length, 50);
  for (const [name, code] of Object.entries(KEYS)) {
    fresh();
    assert.deepEqual(carry({ type: 'key', key: name }), [key(code, true, 0), key(code, false, 0)], name);
  }
  fresh();
  carry({ type: 'key', key: 'enter' });
  assert.deepEqual(platform.calls().slice(1), [
    { op: 'CGEventCreateKeyboardEvent', code: 36, down: true },
    { op: 'CGEventSetFlags', flags: 0 },
    { op: 'CGEventPost', tap: 0 },
    { op: 'CFRelease' },
    { op: 'CGEventCreateKeyboardEvent', code: 36, down: false },
    { op: 'CGEventSetFlags', flags: 0 },
    { op: 'CGEventPost', tap: 0 },
    { op: 'CFRelease' },
  ]);
});

test('a key name matches only byte for byte; an unknown key never reads modifiers', () => {
  fresh();
  const names = ['Enter', 'ENTER', ' enter', 'enter ', 'entera', 'ente', 'a\0', 'A', 'space', ' ', 'f1', 'kp0', 'shift', 'ctrl', '', 'back\0', 'baçk'];
  for (const name of names) {
    let read = false;
    assertRefused({ type: 'key', key: name, get modifiers() { read = true; throw new Error('read'); } });
    assert.equal(read, false, JSON.stringify(name));
  }
  for (const value of [undefined, null, 0, 36, true, new String('a'), ['a'], {}]) { // eslint-disable-line no-new-wrappers
    assertRefused({ type: 'key', key: value });
  }
  assertRefused({ type: 'key' });
});

test('modifiers fold into the flag mask from the first four elements only', () => {
  const CTRL = 0x40000;
  const SHIFT = 0x20000;
  const ALT = 0x80000;
  const META = 0x100000;
  const sparse = [];
  sparse[2] = 'shift';
  const cases = [
    [['meta'], META],
    [['ctrl', 'shift', 'alt', 'meta'], CTRL | SHIFT | ALT | META],
    [['meta', 'shift'], META | SHIFT],
    [['ctrl', 'ctrl'], CTRL],
    [['Ctrl'], 0], [['control'], 0], [['command'], 0], [['option'], 0], [['cmd'], 0], [[' alt'], 0], [['alt\0'], 0],
    [[1, null, 'shift'], SHIFT],
    [[['ctrl'], new String('alt'), 'shift'], SHIFT], // eslint-disable-line no-new-wrappers
    [['x', 'y', 'z', 'shift'], SHIFT],
    [['x', 'y', 'z', 'w', 'shift'], 0],
    [sparse, SHIFT],
    [[], 0],
    ['ctrl', 0], [{ 0: 'ctrl', length: 1 }, 0], [null, 0], [undefined, 0], [CTRL, 0],
  ];
  for (const [modifiers, mask] of cases) {
    fresh();
    assert.deepEqual(carry({ type: 'key', key: 'c', modifiers }), [key(8, true, mask), key(8, false, mask)], JSON.stringify(modifiers));
  }
});

test('index 4 is never read and the length is taken afresh after each element', () => {
  fresh();
  const fifth = ['x', 'y', 'z', 'w'];
  let fifthRead = false;
  Object.defineProperty(fifth, 4, { get() { fifthRead = true; return 'shift'; }, enumerable: true });
  assert.equal(fifth.length, 5);
  assert.equal(carry({ type: 'key', key: 'a', modifiers: fifth })[0].flags, 0);
  assert.equal(fifthRead, false);

  const shrinking = ['ctrl', 'shift', 'alt'];
  Object.defineProperty(shrinking, 0, {
    get() { shrinking.length = 1; return 'ctrl'; },
    configurable: true,
  });
  assert.equal(carry({ type: 'key', key: 'a', modifiers: shrinking })[0].flags, 0x40000);
});

test('a throwing modifiers getter reaches the caller; failed creates skip one event', () => {
  fresh();
  const boom = new Error('getter');
  const list = ['ctrl'];
  Object.defineProperty(list, 1, { get() { throw boom; } });
  for (const command of [
    { type: 'key', key: 'a', get modifiers() { throw boom; } },
    { type: 'key', key: 'a', modifiers: list },
    { type: 'key', get key() { throw boom; } },
  ]) {
    assert.throws(() => addon.event(command), (error) => error === boom);
  }
  assert.deepEqual(platform.posted(), []);
  assert.equal(platform.outstanding(), 0);

  platform.failCreates([true]);
  assert.deepEqual(carry({ type: 'key', key: 'a', modifiers: ['meta'] }), [key(0, false, 0x100000)]);
  platform.failCreates([false, true]);
  assert.deepEqual(carry({ type: 'key', key: 'a' }), [key(0, true, 0)]);
});

test('a text goes out on a key that keydown does not hold: its key-up lets no held key go', () => {
  const textCodes = (events) => events.filter((event) => event.text !== null).map((event) => [event.code, event.down]);
  fresh();
  assert.deepEqual(textCodes(carry({ type: 'text', text: 'x' })), [[0, true], [0, false]], 'on the A key when it is free');
  carry({ type: 'keydown', code: 'KeyA' });
  assert.deepEqual(textCodes(carry({ type: 'text', text: 'x' })), [[11, true], [11, false]], 'A held: on B');
  carry({ type: 'keydown', code: 'KeyB' });
  assert.deepEqual(textCodes(carry({ type: 'text', text: 'x' })), [[8, true], [8, false]], 'A and B held: on C');
  assert.deepEqual(carry({ type: 'keyup', code: 'KeyA' }).map((event) => [event.code, event.down]), [[0, false]]);
  carry({ type: 'release' });
});
