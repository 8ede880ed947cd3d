'use strict';
// Every display: the list displays() reads, and positional commands aimed
// at one display, or at all of them, by `display`. On the recorder, which
// stands for a Mac, a display's id is its display ID.
const test = require('node:test');
const assert = require('node:assert/strict');
const { addon, platform, fresh, assertRefused, carry, ops } = require('../shared/recorder');

// A laptop at the origin with a monitor to its left, a little higher, and
// one above it.
const DESK = [
  { id: 69733378, x: 0, y: 0, width: 1512, height: 982, scale: 2, main: true },
  { id: 4, x: -1920, y: -200, width: 1920, height: 1080, scale: 1, main: false },
  { id: 7, x: 0, y: -1440, width: 2560, height: 1440, scale: 1.5, main: false },
];

const points = (events) => events.map((event) => [event.type, event.x, event.y]);

test('displays() is the list as the system has it now, read afresh, needing no enable and posting nothing', () => {
  platform.reset();
  addon.enable(false);
  assert.deepEqual(addon.displays(), [{ id: 1, x: 0, y: 0, width: 800, height: 600, scale: 1, main: true }]);
  platform.setDisplays(DESK);
  const listed = addon.displays();
  assert.deepEqual(listed, DESK);
  for (const display of listed) assert.equal(Object.getPrototypeOf(display), Object.prototype);
  platform.setBounds(0, 0, 1280, 800);
  assert.deepEqual(addon.displays()[0], { ...DESK[0], width: 1280, height: 800 }, 'the main display keeps its id');
  platform.setDisplays([DESK[1], { ...DESK[0], main: false }, { ...DESK[2], main: true }]);
  assert.deepEqual(addon.displays().map(({ id, main }) => [id, main]), [[7, true], [4, false], [69733378, false]]);
  assert.equal(platform.posted().length, 0);
  assert.equal(platform.outstanding(), 0, 'every display mode copied is released');
});

test('the recorder refuses a display list a Mac cannot have', () => {
  platform.reset();
  for (const list of [[], [DESK[1]], [DESK[0], { ...DESK[1], main: true }], [DESK[0], { ...DESK[1], id: DESK[0].id }],
    [{ ...DESK[0], width: 0 }], [{ ...DESK[0], id: 1.5 }], [{ ...DESK[0], scale: Number.NaN }], 'main']) {
    assert.throws(() => platform.setDisplays(list), TypeError, JSON.stringify(list));
  }
});

test('positions are fractions of the display named, mapped as onto the main one, its origin negative or not', () => {
  const cases = [
    // display, fractions, point
    [4, [0, 0], [-1920, -200]],
    [4, [1, 1], [-1, 879]],
    [4, [0.5, 0.5], [-960.5, 339.5]],
    [7, [1, 0], [2559, -1440]],
    [7, [0.25, 1], [639.75, -1]],
    [69733378, [1, 1], [1511, 981]],
    // The bounding box of all three: x from -1920 to 2560, y from -1440 to 982.
    ['all', [0, 0], [-1920, -1440]],
    ['all', [1, 1], [2559, 981]],
    ['all', [0.5, 0.5], [319.5, -229.5]],
  ];
  for (const [display, [x, y], point] of cases) {
    fresh();
    platform.setDisplays(DESK);
    assert.deepEqual(points(carry({ type: 'move', x, y, display })), [[5, ...point]], `${display} ${x},${y}`);
  }
});

test('every positional command takes a display: click, drag, scroll, mousedown, mouseup, wheel', () => {
  fresh();
  platform.setDisplays(DESK);
  const at = [-960.5, 339.5];
  assert.deepEqual(points(carry({ type: 'click', x: 0.5, y: 0.5, display: 4 })), [[1, ...at], [2, ...at]]);
  const drag = carry({ type: 'drag', x: 0, y: 0, x2: 1, y2: 1, display: 7 });
  assert.deepEqual(points([drag[0], drag.at(-1)]), [[1, 0, -1440], [2, 2559, -1]]);
  const scroll = carry({ type: 'scroll', x: 0.5, y: 0.5, dy: 1, display: 4 });
  assert.deepEqual([scroll[0].x, scroll[0].y, scroll[1].x, scroll[1].y], [...at, ...at]);
  // A press or release elsewhere is moved there first, as a mouse would.
  assert.deepEqual(points(carry({ type: 'mousedown', x: 1, y: 1, display: 'all', button: 'right' })), [[5, 2559, 981], [3, 2559, 981]]);
  assert.deepEqual(points(carry({ type: 'mouseup', x: 0, y: 0, display: 4, button: 'right' })), [[7, -1920, -200], [4, -1920, -200]]);
  const wheel = carry({ type: 'wheel', x: 0, y: 1, dx: 1, display: 7 });
  assert.deepEqual([wheel[1].x, wheel[1].y], [0, -1]);
});

test('double clicks are told apart in the one space of all displays', () => {
  fresh();
  platform.setDisplays(DESK);
  platform.setClock(100);
  // The last row of the display above, then the first of the main one
  // under it: a point apart, a double click.
  const first = carry({ type: 'click', x: 0, y: 1, display: 7 });
  const second = carry({ type: 'click', x: 0, y: 0 });
  assert.deepEqual([first[0].y, first[0].clickState, second[0].y, second[0].clickState], [-1, 1, 0, 2]);
  // The same fractions on another display: far apart, a single click.
  assert.equal(carry({ type: 'click', x: 0, y: 0 })[0].clickState, 1);
  assert.equal(carry({ type: 'click', x: 0, y: 0, display: 4 })[0].clickState, 1);
});

test('a display no one has, or a display that has gone, refuses the command before anything is posted', () => {
  fresh();
  platform.setDisplays(DESK);
  for (const display of [5, -4, 4.5, '4', 'All', '', null, true, { id: 4 }, Number.NaN]) {
    assertRefused({ type: 'move', x: 0.5, y: 0.5, display });
    assertRefused({ type: 'click', x: 0.5, y: 0.5, display });
    assertRefused({ type: 'drag', x: 0, y: 0, x2: 1, y2: 1, display });
  }
  carry({ type: 'mousedown', x: 0.5, y: 0.5, display: 7 });
  platform.setDisplays([DESK[0], DESK[1]]);
  assertRefused({ type: 'mouseup', x: 0.5, y: 0.5, display: 7 });
  // Still held: released on a display that is there (dragged there first).
  assert.deepEqual(carry({ type: 'mouseup', x: 0.5, y: 0.5, display: 4 }).map((e) => e.type), [6, 2]);
});

test('without a display, a command reads the main display only, as it always has', () => {
  fresh();
  platform.setDisplays(DESK);
  carry({ type: 'move', x: 1, y: 1 });
  assert.deepEqual(ops().filter((op) => op.startsWith('CGDisplay') || op.startsWith('CGGet') || op.startsWith('CGMain')),
    ['CGMainDisplayID', 'CGDisplayBounds']);
  assert.deepEqual(platform.posted().map((event) => [event.x, event.y]), [[1511, 981]]);
});
