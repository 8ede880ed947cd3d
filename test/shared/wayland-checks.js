'use strict';
// What the end-to-end tests of both Wayland routes (wlroots, the portal)
// check alike, through `record` and `send` (a command; may be async) on a
// listener of ours over a 1280 x 720 output.
const assert = require('node:assert/strict');
const { only, buttons, until } = require('../../support/desktop');

const LEFT = 0x110;
const RIGHT = 0x111;
// Held input as both Wayland routes deliver it (see held-checks): evdev
// buttons, and the wheels as the listener reports them, discrete steps for
// lines and plain axis values for pixels.
const WAYLAND_ROUTE = {
  buttons: { left: LEFT, right: 0x111, middle: 0x112, back: 0x113, forward: 0x114 },
  // XKB keycodes and the listener's xkb modifier state, as on X11.
  keys: { a: 38, shift: 50, control: 37, alt: 64, tab: 23, c: 54 },
  masks: { shift: 0x1, control: 0x4, alt: 0x8, button1: 0x100 },
  // Clients repeat a held key themselves, from the compositor's settings.
  repeats: 'client',
  wheel: (events) => {
    const lines = (prefix) => events.filter((e) => e.kind.startsWith(prefix)).map((e) => e.kind.split(' ').map(Number));
    const discrete = lines('discrete ');
    const sums = [0, 0];
    for (const [, axis, amount] of discrete.length > 0 ? discrete : lines('axis ')) sums[axis] += amount;
    return sums;
  },
};

// Where the corner moves of route-checks land on the 1280 x 720 output.
const LOGICAL_CORNERS = [[0, 0], [1279, 0], [1279, 719], [0, 719], [639.5, 359.5], [319.75, 539.25]];

async function checkClicksAndDrag(record, send) {
  const clicks = await record(async () => {
    await send({ type: 'click', x: 0.25, y: 0.25 });
    await send({ type: 'click', x: 0.75, y: 0.25, button: 'right' });
    await send({ type: 'click', x: 0.5, y: 0.5 });
    await send({ type: 'click', x: 0.5, y: 0.5 });
  });
  assert.deepEqual(buttons(clicks), [
    [LEFT, true, 319.75, 179.75], [LEFT, false, 319.75, 179.75], [RIGHT, true, 959.25, 179.75], [RIGHT, false, 959.25, 179.75],
    [LEFT, true, 639.5, 359.5], [LEFT, false, 639.5, 359.5], [LEFT, true, 639.5, 359.5], [LEFT, false, 639.5, 359.5],
  ]);
  const drag = await record(() => send({ type: 'drag', x: 0.1, y: 0.1, x2: 0.9, y2: 0.8 }));
  // Clients get positions in 1/256 of a pixel.
  const near = ([button, down, x, y], [b, d, ex, ey]) => button === b && down === d && Math.abs(x - ex) <= 1 / 256 && Math.abs(y - ey) <= 1 / 256;
  const [press, release] = buttons(drag);
  assert.ok(near(press, [LEFT, true, 127.9, 71.9]) && near(release, [LEFT, false, 1151.1, 575.2]), JSON.stringify(buttons(drag)));
  const down = drag.findIndex((e) => e.kind === 'button' && e.down);
  const up = drag.findIndex((e) => e.kind === 'button' && !e.down);
  const steps = drag.slice(down + 1, up).filter((e) => e.kind === 'motion');
  assert.ok(steps.length >= 10, `${steps.length} steps`);
  assert.ok(steps.every((e) => (e.state & 0x100) !== 0), 'the left button held during every step');
}

async function checkModifiersAroundKey(record, send, listener) {
  const events = only(await record(() => send({ type: 'key', key: 'c', modifiers: ['ctrl', 'shift', 'alt', 'meta'] })), 'key');
  // The left Shift, Control, Alt and Super keys (evdev codes plus 8).
  const modifierKeys = new Set([50, 37, 64, 133]);
  assert.deepEqual(events.slice(0, 4).map((e) => e.down), [true, true, true, true]);
  assert.deepEqual(new Set(events.slice(0, 4).map((e) => e.keycode)), modifierKeys);
  assert.equal(events[4].down, true);
  assert.equal(events[4].state & 0x4d, 0x4d, 'Shift, Control, Mod1 and Mod4 during the key');
  assert.deepEqual(events.slice(5).map((e) => e.down), [false, false, false, false, false]);
  assert.deepEqual(new Set(events.slice(5).map((e) => e.keycode)), new Set([...modifierKeys, events[4].keycode]));
  assert.equal(await listener.ask('held', 'held'), 'held keys 0 buttons 0');
}

// moveby: the client (our listener, through the relative-pointer protocol)
// reads each step unaccelerated, also past the edge of the output, where
// the pointer stays on it. `send` carries a command out.
async function checkRelativeMotion(listener, send, area) {
  const relative = (mark) => listener.since(mark).filter((line) => line.startsWith('relative '));
  // An absolute move is relative motion too, to the compositor: it has
  // arrived before the steps are counted.
  const moveTo = async (x, y) => {
    const line = `motion ${x * (area.width - 1)} ${y * (area.height - 1)}`;
    const before = listener.mark();
    await send({ type: 'move', x, y });
    await until(() => listener.since(before).some((seen) => seen.startsWith(line)), 10000, line);
    return listener.mark();
  };
  const steps = [[7, -3], [-120, 40], [1, 0], [0, 1], [-1, -1], [300, 200]];
  let mark = await moveTo(0.25, 0.25);
  for (const [dx, dy] of steps) await send({ type: 'moveby', dx, dy });
  await until(() => relative(mark).length >= steps.length, 10000, 'the relative motion');
  assert.deepEqual(relative(mark), steps.map(([dx, dy]) => `relative ${dx} ${dy}`));
  mark = await moveTo(1, 0.5);
  for (let i = 0; i < 3; i += 1) await send({ type: 'moveby', dx: 50, dy: 0 });
  await until(() => relative(mark).length >= 3, 10000, 'the steps at the edge');
  assert.deepEqual(relative(mark), Array(3).fill('relative 50 0'));
  const motions = listener.since(mark).filter((line) => line.startsWith('motion ')).map((line) => Number(line.split(' ')[1]));
  assert.ok(motions.every((x) => x >= area.width - 1 && x < area.width), motions.join(' '));
  // A step of nothing posts nothing; after half a step, whole steps each
  // way pass unchanged.
  mark = await moveTo(0.5, 0.5);
  await send({ type: 'moveby', dx: 0, dy: 0 });
  await send({ type: 'moveby', dx: 0, dy: 0.5 });
  const whole = [-1, 1, -1, 1, -1, 1];
  for (const dy of whole) await send({ type: 'moveby', dx: 0, dy });
  await until(() => relative(mark).length >= whole.length, 10000, 'the whole steps');
  assert.deepEqual(relative(mark), whole.map((dy) => `relative 0 ${dy}`));
}

module.exports = { checkRelativeMotion, checkClicksAndDrag, checkModifiersAroundKey, LOGICAL_CORNERS, WAYLAND_ROUTE };
