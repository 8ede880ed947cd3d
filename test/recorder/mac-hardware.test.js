'use strict';
// What a Mac's own keyboard and displays make, on the recorder: the device
// bits of each side's modifier keys, modifiers that never repeat, text amid
// held modifiers, the ISO keyboard's two swapped keys, mirror sets and the
// 20 units a Mac keeps of an event's string.
const test = require('node:test');
const assert = require('node:assert/strict');
const { addon, platform, fresh, assertRefused, carry, ops } = require('../shared/recorder');

const SHIFT = 0x20000;
const CONTROL = 0x40000;
const OPTION = 0x80000;
const COMMAND = 0x100000;
const FLAGS_CHANGED = 12;
const AROUND_TEXT = 0x6b6f7276;

// code, Mac key code, flags while down (the modifier and its side's bit)
const MODIFIERS = [
  ['ControlLeft', 59, CONTROL | 0x1], ['ShiftLeft', 56, SHIFT | 0x2], ['ShiftRight', 60, SHIFT | 0x4],
  ['MetaLeft', 55, COMMAND | 0x8], ['MetaRight', 54, COMMAND | 0x10], ['AltLeft', 58, OPTION | 0x20],
  ['AltRight', 61, OPTION | 0x40], ['ControlRight', 62, CONTROL | 0x2000],
];
const flagsOf = (code) => MODIFIERS.find(([name]) => name === code)[2];
const change = (code, down, flags, extra = {}) => ({ kind: 'key', code, down, flags, text: null, type: FLAGS_CHANGED, ...extra });

// The flags every kind of event carries while the keys are held.
function heldFlags() {
  return [
    carry({ type: 'move', x: 0.5, y: 0.5 })[0].flags,
    carry({ type: 'wheel', x: 0.5, y: 0.5, dy: 1 })[1].flags,
    ...carry({ type: 'key', key: 'a' }).map((event) => event.flags),
    ...carry({ type: 'click', x: 0.5, y: 0.5 }).map((event) => event.flags),
  ];
}

test('each side\'s modifier key sets its device bit on its flags change and on every event while it is held', () => {
  for (const [code, mac, flags] of MODIFIERS) {
    fresh();
    assert.deepEqual(carry({ type: 'keydown', code }), [change(mac, true, flags)], code);
    assert.deepEqual(heldFlags(), Array(6).fill(flags), code);
    assert.deepEqual(carry({ type: 'keyup', code }), [change(mac, false, 0)], code);
  }
  // Both sides at once: each keeps its own bit, and the one still down keeps
  // the modifier when the other comes up.
  for (const [left, right] of [['ShiftLeft', 'ShiftRight'], ['ControlLeft', 'ControlRight'], ['AltRight', 'AltLeft'], ['MetaLeft', 'MetaRight']]) {
    fresh();
    carry({ type: 'keydown', code: left });
    const [down] = carry({ type: 'keydown', code: right });
    assert.equal(down.flags, flagsOf(left) | flagsOf(right), `${left} and ${right}`);
    assert.deepEqual(heldFlags(), Array(6).fill(flagsOf(left) | flagsOf(right)));
    const [up] = carry({ type: 'keyup', code: right });
    assert.equal(up.flags, flagsOf(left), `${right} up, ${left} still down`);
    assert.deepEqual(heldFlags(), Array(6).fill(flagsOf(left)));
    assert.equal(carry({ type: 'keyup', code: left })[0].flags, 0);
  }
  // Two modifiers of different kinds.
  fresh();
  carry({ type: 'keydown', code: 'ControlRight' });
  carry({ type: 'keydown', code: 'AltLeft' });
  assert.deepEqual(heldFlags(), Array(6).fill(flagsOf('ControlRight') | flagsOf('AltLeft')));
  assert.deepEqual(carry({ type: 'release' }).map((event) => event.flags), [flagsOf('ControlRight'), 0]);
});

test('modifier keys never repeat; Caps Lock, a lock the Mac keeps itself, is refused', () => {
  fresh();
  const downs = [];
  for (let i = 0; i < 3; i += 1) downs.push(...carry({ type: 'keydown', code: 'ShiftRight' }));
  assert.deepEqual(downs, [change(60, true, flagsOf('ShiftRight'))], 'one flags change for three keydowns');
  assert.deepEqual(carry({ type: 'keyup', code: 'ShiftRight' }), [change(60, false, 0)]);
  assertRefused({ type: 'keyup', code: 'ShiftRight' }, 'released once');
  // Other keys still repeat, marked as repeats, with the held flags.
  carry({ type: 'keydown', code: 'MetaLeft' });
  carry({ type: 'keydown', code: 'KeyJ' });
  assert.deepEqual(carry({ type: 'keydown', code: 'KeyJ' }), [
    { kind: 'key', code: 38, down: true, flags: flagsOf('MetaLeft'), text: null, autorepeat: true },
  ]);
  assert.deepEqual(carry({ type: 'keydown', code: 'MetaLeft' }), []);
  carry({ type: 'release' });
  assertRefused({ type: 'keydown', code: 'CapsLock' });
  assertRefused({ type: 'keyup', code: 'CapsLock' });
});

test('text amid held modifiers: their releases before it, their presses after it, the text unmodified', () => {
  fresh();
  carry({ type: 'keydown', code: 'MetaLeft' });
  carry({ type: 'keydown', code: 'KeyQ' });
  carry({ type: 'keydown', code: 'ShiftRight' });
  const both = flagsOf('MetaLeft') | flagsOf('ShiftRight');
  const long = 'abcdefghij'.repeat(2) + 'xyz';
  const events = carry({ type: 'text', text: long });
  const mark = { userData: AROUND_TEXT };
  assert.deepEqual(events, [
    change(60, false, flagsOf('MetaLeft'), mark),
    change(55, false, 0, mark),
    { kind: 'key', code: 0, down: true, flags: 0, text: long.slice(0, 20) },
    { kind: 'key', code: 0, down: false, flags: 0, text: long.slice(0, 20) },
    { kind: 'key', code: 0, down: true, flags: 0, text: 'xyz' },
    { kind: 'key', code: 0, down: false, flags: 0, text: 'xyz' },
    change(55, true, flagsOf('MetaLeft'), mark),
    change(60, true, both, mark),
  ]);
  // Still held, as before the text.
  assert.deepEqual(heldFlags(), Array(6).fill(both));
  carry({ type: 'release' });
  // Nothing held: the text's own events only.
  assert.deepEqual(carry({ type: 'text', text: 'ok' }).map((event) => event.text), ['ok', 'ok']);
});

test('on an ISO keyboard the key left of 1 and the key right of the left Shift carry the ISO codes', () => {
  // code, ANSI Mac code, ISO Mac code
  const cases = [['Backquote', 50, 10], ['IntlBackslash', 10, 50], ['KeyZ', 6, 6], ['Digit1', 18, 18], ['Backslash', 42, 42]];
  for (const type of ['ANSI', 'ISO', 'JIS', 'unknown']) {
    for (const [code, ansi, iso] of cases) {
      fresh();
      platform.setKeyboardType(type);
      const expected = type === 'ISO' ? iso : ansi;
      assert.deepEqual([...carry({ type: 'keydown', code }), ...carry({ type: 'keyup', code })].map((event) => event.code), [expected, expected], `${code} on ${type}`);
    }
  }
  fresh();
  platform.setKeyboardType('ISO');
  carry({ type: 'keydown', code: 'Backquote' });
  assert.deepEqual(ops().filter((op) => op === 'LMGetKbdType' || op === 'KBGetLayoutType'), ['LMGetKbdType', 'KBGetLayoutType'], 'the documented way: the layout type of the keyboard type');
  carry({ type: 'release' });
  assert.throws(() => platform.setKeyboardType('iso'), TypeError);
  platform.reset();
  assert.equal(carry({ type: 'keydown', code: 'Backquote' })[0].code, 50, 'reset: ANSI again');
  carry({ type: 'release' });
});

test('a mirror set is listed once, by the display the others mirror', () => {
  fresh();
  const desk = [
    { id: 1, x: 0, y: 0, width: 1440, height: 900, scale: 2, main: true },
    { id: 2, x: 0, y: 0, width: 1440, height: 900, scale: 1, main: false, mirrors: 1 },
    { id: 3, x: 1440, y: 0, width: 1920, height: 1080, scale: 1, main: false },
  ];
  platform.setDisplays(desk);
  assert.deepEqual(addon.displays().map((display) => display.id), [1, 3]);
  // The mirroring display is still a place commands may name.
  assert.equal(carry({ type: 'move', x: 0.5, y: 0.5, display: 2 })[0].x, 719.5);
  for (const mirrors of [4, 2, 0, 1.5, 'one']) {
    assert.throws(() => platform.setDisplays([desk[0], { ...desk[1], mirrors }]), TypeError, String(mirrors));
  }
});

test('an event keeps 20 units of its string, as a Mac does: the recorder shows what a longer one loses', () => {
  fresh();
  const text = 'abcdefghijklmnopqrstu';
  assert.equal(text.length, 21);
  // The module's pieces lose nothing.
  assert.deepEqual(carry({ type: 'text', text }).map((event) => [event.text, 'cut' in event]), [
    [text.slice(0, 20), false], [text.slice(0, 20), false], ['u', false], ['u', false],
  ]);
  // One event given all 21 keeps the first 20 and says one was cut.
  platform.postText(text);
  const [cut] = platform.posted().slice(-1);
  assert.deepEqual([cut.text, cut.cut], [text.slice(0, 20), 1]);
  assert.equal(platform.calls().filter((call) => call.op === 'CGEventKeyboardSetUnicodeString').pop().cut, 1);
  assert.equal(platform.outstanding(), 0);
});
