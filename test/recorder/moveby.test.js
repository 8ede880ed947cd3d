'use strict';
// Relative motion on the recorder: "moveby" as the moved and dragged events
// a Mac's mouse makes, their deltas the step.
const test = require('node:test');
const assert = require('node:assert/strict');
const { platform, fresh, assertRefused, carry } = require('../shared/recorder');

const RELATIVE = 0x6b6f7277;
const moved = (x, y, deltaX, deltaY, extra = {}) => ({ kind: 'mouse', type: 5, x, y, button: 0, clickState: 1, deltaX, deltaY, ...extra, userData: RELATIVE });
const by = (dx, dy) => carry({ type: 'moveby', dx, dy });

test('moveby posts a moved event at the pointer plus the step, its deltas the step', () => {
  fresh();
  carry({ type: 'move', x: 0.5, y: 0.5 });
  assert.deepEqual(by(10, -3), [moved(409.5, 296.5, 10, -3)]);
  assert.deepEqual(by(-0.5 * 2, 7), [moved(408.5, 303.5, -1, 7)]);
  assert.deepEqual(by(10000, 0)[0].deltaX, 10000);
});

test('at the edges of the displays the point stops and the deltas stay the step', () => {
  fresh();
  platform.setDisplays([
    { id: 1, x: 0, y: 0, width: 800, height: 600, scale: 1, main: true },
    { id: 2, x: 800, y: 0, width: 400, height: 300, scale: 1, main: false },
  ]);
  carry({ type: 'move', x: 1, y: 1 });
  // Into the second display, then off its right and bottom edges, then off
  // the bottom of the first from the corner the two do not share.
  assert.deepEqual(by(100, -400), [moved(899, 199, 100, -400)]);
  assert.deepEqual(by(5000, 5000), [moved(1199, 299, 5000, 5000)]);
  assert.deepEqual(by(-450, 1000), [moved(749, 599, -450, 1000)]);
  assert.deepEqual(by(-10000, -10000), [moved(0, 0, -10000, -10000)]);
});

test('fractions of a unit add up over later steps, on each axis', () => {
  fresh();
  carry({ type: 'move', x: 0.5, y: 0.5 });
  // Quarters and halves: what is left over is exact, kept below the whole
  // unit (rounded down), and nothing is at the end.
  const steps = [];
  for (let i = 0; i < 8; i += 1) steps.push(by(0.25, -0.5));
  // A step short of a unit so far posts nothing and is no refusal.
  assert.deepEqual(steps.map((posted) => posted.map((event) => [event.deltaX, event.deltaY])), [
    [[0, -1]], [], [[0, -1]], [[1, 0]], [[0, -1]], [], [[0, -1]], [[1, 0]],
  ]);
});

test('after a part of a unit, whole steps pass unchanged, each way, on each axis', () => {
  for (const half of [0.5, -0.5, 0.25, -0.75]) {
    fresh();
    carry({ type: 'move', x: 0.5, y: 0.5 });
    by(half, half);
    const steps = [-1, 1, -1, 1, -1, 1].map((unit) => by(unit, -unit).map((event) => [event.deltaX, event.deltaY]));
    assert.deepEqual(steps, [-1, 1, -1, 1, -1, 1].map((unit) => [[unit, -unit]]), `after ${half}`);
  }
});

test('a step of nothing (a pointer-locked browser sends them) is carried out and posts nothing', () => {
  fresh();
  carry({ type: 'move', x: 0.5, y: 0.5 });
  assert.deepEqual(by(0, 0), []);
  assert.deepEqual(by(-0, 0), []);
  assert.deepEqual(by(2, 0).map((event) => event.deltaX), [2]);
});

test('a step starts from where the pointer is when the person has moved it since our last event', () => {
  fresh();
  carry({ type: 'move', x: 0.5, y: 0.5 });
  platform.setPointer(100, 50);
  assert.deepEqual(by(10, 5), [moved(110, 55, 10, 5)]);
  // Within a point of our own last event: ours, fraction and all.
  platform.setPointer(110.4, 55);
  assert.deepEqual(by(1, 1), [moved(111, 56, 1, 1)]);
});

test('while a button is held moveby drags with it, with the held modifiers\' flags', () => {
  fresh();
  carry({ type: 'keydown', code: 'ShiftLeft' });
  carry({ type: 'mousedown', x: 0.5, y: 0.5, button: 'right' });
  const [drag] = by(3, 4);
  assert.deepEqual([drag.type, drag.button, drag.deltaX, drag.deltaY, drag.flags], [7, 1, 3, 4, 0x20002]);
  carry({ type: 'release' });
  assert.deepEqual(by(1, 0)[0].type, 5);
});

test('moveby refuses steps that are not finite numbers of at most 10 000 units, and posts nothing', () => {
  fresh();
  for (const step of [{ dx: NaN, dy: 1 }, { dx: 1, dy: Infinity }, { dx: 10001, dy: 0 }, { dx: 0, dy: -10000.5 },
    { dx: 1 }, { dy: 1 }, {}, { dx: '1', dy: 1 }, { dx: 1n, dy: 1 }, { dx: null, dy: 1 }]) {
    assertRefused({ type: 'moveby', ...step });
  }
  // An unknown property is ignored, as elsewhere.
  assert.equal(carry({ type: 'moveby', dx: 1, dy: 0, x: 0.5, display: 7 }).length, 1);
});
