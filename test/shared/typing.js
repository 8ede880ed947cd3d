'use strict';
// What the end-to-end tests type on every system: the named keys with the
// keysyms a US layout gives them.
const assert = require('node:assert/strict');

const KEYSYMS = {
  enter: 0xff0d, tab: 0xff09, backspace: 0xff08, escape: 0xff1b, delete: 0xffff, home: 0xff50, end: 0xff57,
  pageup: 0xff55, pagedown: 0xff56, left: 0xff51, right: 0xff53, down: 0xff54, up: 0xff52, back: 0xff1b,
};
const NAMES = [...'asdfhgzxcvbqweryt1234659780ouipljknm', ...Object.keys(KEYSYMS)];

// Presses every named key through `send` inside `record`; answers each
// key's press and release as the listener saw them.
async function pressAll(record, send) {
  const events = (await record(() => {
    for (const key of NAMES) send({ type: 'key', key });
  })).filter((event) => event.kind === 'key');
  assert.equal(events.length, 2 * NAMES.length);
  return NAMES.map((name, i) => ({ name, down: events[2 * i], up: events[2 * i + 1] }));
}

// Each key of `pressed` (as pressAll answers) went down and up on one
// keycode and typed what a US layout types on it.
function assertUsKeys(pressed) {
  for (const { name, down, up } of pressed) {
    assert.equal(down.down && !up.down && down.keycode === up.keycode, true, name);
    assert.equal(down.keysym, KEYSYMS[name] || name.charCodeAt(0), name);
  }
}

// On a German layout the same physical keys are pressed, and the Z and Y
// keys swap what they type.
function assertGermanKeys(us, de) {
  assert.deepEqual(de.map((k) => k.down.keycode), us.map((k) => k.down.keycode), 'the same physical keys');
  const keysymOf = (name) => de.find((k) => k.name === name).down.keysym;
  assert.equal(keysymOf('z'), 'y'.charCodeAt(0));
  assert.equal(keysymOf('y'), 'z'.charCodeAt(0));
  assert.equal(keysymOf('a'), 'a'.charCodeAt(0));
}

module.exports = { KEYSYMS, NAMES, pressAll, assertUsKeys, assertGermanKeys };
