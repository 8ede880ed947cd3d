'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { addon, platform, fresh, assertRefused, carry } = require('../shared/recorder');

const mouse = (type, x, y, clickState = 1, button = 0, deltaX = 0, deltaY = 0) => ({ kind: 'mouse', type, x, y, button, clickState, deltaX, deltaY });
const MOVED = 5;
const DOWN = 1;
const UP = 2;
const DRAGGED = 6;

function click(x, y, at, button) {
  platform.setClock(at);
  return carry({ type: 'click', x, y, button });
}

function clickStates(events) {
  return events.map((event) => event.clickState);
}

// Runs first: LastClick is still as the module was loaded.
test('the first click after load is single on the real clock', () => {
  fresh();
  assert.deepEqual(carry({ type: 'click', x: 0, y: 0 }), [mouse(DOWN, 0, 0), mouse(UP, 0, 0)]);
});

test('a move posts one mouse-moved event stamped with click state 1 and the step from the last point posted', () => {
  fresh();
  carry({ type: 'move', x: 0, y: 0 });
  fresh();
  // Whole points between rounded positions, as a drag's steps: 399.5 is 400.
  assert.deepEqual(carry({ type: 'move', x: 0.5, y: 0.5 }), [mouse(MOVED, 399.5, 299.5, 1, 0, 400, 300)]);
  assert.deepEqual(platform.calls(), [
    { op: 'AXIsProcessTrusted' },
    { op: 'CGMainDisplayID' },
    { op: 'CGDisplayBounds' },
    { op: 'CGEventCreateMouseEvent', type: MOVED, x: 399.5, y: 299.5, button: 0 },
    { op: 'CGEventSetIntegerValueField', field: 1, value: 1 },
    { op: 'CGEventSetIntegerValueField', field: 4, value: 400 },
    { op: 'CGEventSetIntegerValueField', field: 5, value: 300 },
    { op: 'CGEventPost', tap: 0 },
    { op: 'CFRelease' },
  ]);
});

test('every moved and dragged event carries the step from the last point any mouse event went to', () => {
  fresh();
  const deltas = (events) => events.map((event) => [event.type, event.deltaX, event.deltaY]);
  carry({ type: 'move', x: 0, y: 0 });
  assert.deepEqual(deltas(carry({ type: 'move', x: 0.25, y: 0.5 })), [[MOVED, 200, 300]]);
  assert.deepEqual(deltas(carry({ type: 'move', x: 0.25, y: 0.5 })), [[MOVED, 0, 0]], 'no step, no delta');
  assert.deepEqual(deltas(carry({ type: 'move', x: 0, y: 0.25 })), [[MOVED, -200, -150]]);
  // A press elsewhere is moved there first, as a mouse would: the moves
  // held after it drag from its point, and the button's own events carry
  // none.
  try {
    assert.deepEqual(deltas(carry({ type: 'mousedown', x: 0.5, y: 0.5 })), [[MOVED, 400, 150], [DOWN, 0, 0]]);
    // 399.5 to 599.25 is 400 to 599 in whole points; 299.5 to 449.25, 300 to 449.
    assert.deepEqual(deltas(carry({ type: 'move', x: 0.75, y: 0.5 })), [[DRAGGED, 199, 0]]);
    assert.deepEqual(deltas(carry({ type: 'move', x: 0.75, y: 0.75 })), [[DRAGGED, 0, 149]]);
    assert.deepEqual(deltas(carry({ type: 'mouseup', x: 0.75, y: 0.75 })), [[UP, 0, 0]]);
  } finally {
    addon.event({ type: 'release' });
  }
  // A scroll's move and a click's press count as points too.
  carry({ type: 'click', x: 0, y: 0 });
  assert.deepEqual(deltas(carry({ type: 'scroll', x: 0.5, y: 0, dy: 0 }).filter((event) => event.kind === 'mouse')), [[MOVED, 400, 0]]);
  // A move the platform could not make leaves the last point where it was.
  platform.failCreates([true]);
  addon.event({ type: 'move', x: 1, y: 1 });
  assert.deepEqual(deltas(carry({ type: 'move', x: 0.5, y: 0.5 })), [[MOVED, 0, 300]]);
});

test('the first move of a process steps from where the pointer is', () => {
  const script = `const k = require(${JSON.stringify(require.resolve('../../recorder'))});
    k.platform.setPointer(100.4, 50); k.enable(true); k.event({ type: 'move', x: 0.5, y: 0.5 });
    k.event({ type: 'move', x: 0, y: 0 });
    console.log(JSON.stringify({ calls: k.platform.calls().map((c) => c.op + (c.x !== undefined ? ' ' + c.x + ',' + c.y : '')),
      posted: k.platform.posted().map((e) => [e.deltaX, e.deltaY]) }));`;
  const run = require('node:child_process').spawnSync(process.execPath, ['-e', script], { encoding: 'utf8' });
  assert.equal(run.status, 0, run.stderr);
  const { calls, posted } = JSON.parse(run.stdout);
  // Asked once, through a new event's location, released at once; the
  // second move steps from the first.
  assert.deepEqual(calls.filter((op) => /CGEventCreate |CGEventCreate$|CGEventGetLocation/.test(op)), ['CGEventCreate', 'CGEventGetLocation 100.4,50']);
  assert.equal(calls[calls.indexOf('CGEventGetLocation 100.4,50') + 1], 'CFRelease');
  assert.deepEqual(posted, [[300, 250], [-400, -300]]);
});

test('fractions map onto the main display as it is at each command', () => {
  const cases = [
    // bounds, fractions, point
    [[0, 0, 800, 600], [0, 0], [0, 0]],
    [[0, 0, 800, 600], [0.5, 0.5], [399.5, 299.5]],
    [[0, 0, 800, 600], [0.25, 0.25], [199.75, 149.75]],
    [[0, 0, 800, 600], [1, 1], [799, 599]],
    [[0, 0, 800, 600], [-0, 1], [0, 599]],
    [[0, 0, 800, 600], [1, 0], [799, 0]],
    [[-1920, 100, 1920, 1080], [0, 0], [-1920, 100]],
    [[-1920, 100, 1920, 1080], [1, 1], [-1, 1179]],
    [[0, 0, 1512.5, 982], [0.5, 1], [755.75, 981]],
    // One rounding of product and sum: the two-step form ends in ...355.
    [[-1920.25, 0, 1920, 600], [0.0013101179106119552, 0], [-1917.7358837295358, 0]],
  ];
  for (const [bounds, [x, y], point] of cases) {
    fresh();
    platform.setBounds(...bounds);
    assert.deepEqual(carry({ type: 'move', x, y }).map((event) => [event.type, event.x, event.y]), [[MOVED, ...point]], `${bounds} ${x},${y}`);
  }
  fresh();
  carry({ type: 'move', x: 1, y: 1 });
  platform.setBounds(0, 0, 1024, 768);
  assert.deepEqual(carry({ type: 'move', x: 1, y: 1 }).map((event) => [event.type, event.x, event.y]), [[MOVED, 1023, 767]]);
});

test('a position is valid only as two finite numbers in [0, 1]', () => {
  const valid = [0, 1, -0, Number.MIN_VALUE, 1 - Number.EPSILON / 2, 0.5];
  const invalid = [-Number.MIN_VALUE, 1 + Number.EPSILON, NaN, Infinity, -Infinity, -1, 2, null, true, '0.5', new Number(0.5), undefined, 10n, Symbol('x'), {}, [0.5], () => 0.5]; // eslint-disable-line no-new-wrappers
  fresh();
  for (const value of valid) {
    carry({ type: 'move', x: value, y: 0.5 });
    carry({ type: 'move', x: 0.5, y: value });
  }
  for (const value of invalid) {
    for (const type of ['move', 'click', 'scroll']) {
      assertRefused({ type, x: value, y: 0.5 });
      assertRefused({ type, x: 0.5, y: value });
    }
    assertRefused({ type: 'drag', x: value, y: 0, x2: 1, y2: 1 });
    assertRefused({ type: 'drag', x: 0, y: 0, x2: 1, y2: value });
  }
  assertRefused({ type: 'move', y: 0.5 });
  assertRefused({ type: 'move', x: 0.5 });
});

test('each position is read twice: validated, then mapped from a fresh read', () => {
  fresh();
  let reads = 0;
  const command = { type: 'move', get x() { reads += 1; return reads === 1 ? 0.5 : 'not a number'; }, y: 0 };
  // The second read is no number, so it maps from -1: one display width left.
  assert.deepEqual(carry(command).map((event) => [event.type, event.x, event.y]), [[MOVED, -799, 0]]);
  assert.equal(reads, 2);
});

test('a getter that throws reaches the caller and nothing is posted', () => {
  const boom = new Error('getter');
  const throwing = (name, onRead) => {
    let reads = 0;
    return {
      get [name]() {
        reads += 1;
        if (reads >= onRead) throw boom;
        return 0.5;
      },
    };
  };
  const commands = [
    { type: 'move', y: 0.5, __proto__: throwing('x', 1) },
    { type: 'move', x: 0.5, __proto__: throwing('y', 2) },
    { type: 'click', x: 0.5, __proto__: throwing('y', 2) },
    { type: 'click', x: 0.5, y: 0.5, get button() { throw boom; } },
    { type: 'drag', x: 0, y: 0, y2: 1, __proto__: throwing('x2', 2) },
    { type: 'scroll', x: 0.5, y: 0.5, get dy() { throw boom; } },
    { type: 'scroll', y: 0.5, dy: 1, __proto__: throwing('x', 2) },
    // With no position, where the pointer is: nothing from a failed read either.
    { type: 'mousedown', get button() { throw boom; } },
    { type: 'wheel', get unit() { throw boom; } },
    { type: 'wheel', dy: 1, get dx() { throw boom; } },
  ];
  for (const command of commands) {
    fresh();
    platform.setClock(100);
    assert.throws(() => addon.event(command), (error) => error === boom, command.type);
    assert.deepEqual(platform.posted(), []);
    assert.equal(platform.outstanding(), 0);
  }
  // The clicks that threw left LastClick alone: this one is still single.
  platform.setClock(100.1);
  assert.deepEqual(clickStates(carry({ type: 'click', x: 0.5, y: 0.5 })), [1, 1]);
});

test('quick clicks close together alternate single and double', () => {
  fresh();
  platform.setBounds(0, 0, 1025, 1025); // 1024 points: fractions k/1024 land on whole points
  const p = (points) => points / 1024;
  const steps = [
    // time, x, y, button, expected click state
    [1000, p(100), p(100), undefined, 1],
    [1000.3, p(103), p(100), undefined, 2], // 0.3 s, 3 points
    [1000.4, p(103), p(100), undefined, 1], // stored time was 0
    [1000.5, p(103), p(100), 'right', 2], // left and right share the record
    [1000.6, p(103), p(100), undefined, 1],
    [1000.7, p(103), p(106), undefined, 1], // 6 points away
  ];
  for (const [at, x, y, button, state] of steps) {
    const events = click(x, y, at, button);
    assert.deepEqual(clickStates(events), [state, state], `click at ${at}`);
  }
  // Exactly 0.4 s apart at one place (1.0 - 0.6 is 0.4 in doubles), and
  // exactly 5 points apart 0.1 s later.
  assert.deepEqual(clickStates(click(0, 0, 0.6)), [1, 1]);
  assert.deepEqual(clickStates(click(0, 0, 1.0)), [1, 1]);
  assert.deepEqual(clickStates(click(p(3), p(4), 1.1)), [1, 1]);
  assert.deepEqual(clickStates(click(p(3), p(8.99), 1.2)), [2, 2]);
  // A clock that stepped back counts as within the interval.
  assert.deepEqual(clickStates(click(0.5, 0.5, 5000)), [1, 1]);
  assert.deepEqual(clickStates(click(0.5, 0.5, 4000)), [2, 2]);
});

test('the button is right only for the exact string "right"', () => {
  fresh();
  let at = 10000;
  const buttonOf = (button) => click(0.5, 0.5, (at += 10), button);
  assert.deepEqual(buttonOf('right'), [mouse(3, 399.5, 299.5, 1, 1), mouse(4, 399.5, 299.5, 1, 1)]);
  for (const button of ['Right', 'RIGHT', 'right ', ' right', 'rightt', 'left', 1, null, true, new String('right'), undefined]) { // eslint-disable-line no-new-wrappers
    assert.deepEqual(buttonOf(button), [mouse(DOWN, 399.5, 299.5), mouse(UP, 399.5, 299.5)], String(button));
  }
});

test('a refused click leaves LastClick as it was', () => {
  fresh();
  click(0.5, 0.5, 20000);
  platform.setClock(20000.1);
  assertRefused({ type: 'click', x: 0.9, y: 1.5 });
  assertRefused({ type: 'click', x: 0.9 });
  assert.deepEqual(clickStates(click(0.5, 0.5, 20000.2)), [2, 2]);
});

test('a drag goes down, through ten steps, and up where the end maps', () => {
  fresh();
  const events = carry({ type: 'drag', x: 0, y: 0, x2: 1, y2: 1 });
  assert.equal(events.length, 12);
  assert.deepEqual(events[0], mouse(DOWN, 0, 0));
  assert.deepEqual(events.slice(1, 4).map((e) => [e.type, e.x, e.y]), [
    [DRAGGED, 79.9, 59.9],
    [DRAGGED, 159.8, 119.8],
    [DRAGGED, 239.7, 179.7],
  ]);
  for (let k = 1; k <= 10; k += 1) {
    assert.equal(events[k].x, (799 * k) / 10);
    assert.equal(events[k].y, (599 * k) / 10);
  }
  assert.deepEqual(events[11], mouse(UP, 799, 599));
  // Where the tenth step and the end differ in the last bit, up goes to the end.
  platform.setBounds(0.37, 0, 29.249999999999996, 600);
  const offset = carry({ type: 'drag', x: 0, y: 0, x2: 1, y2: 0 });
  assert.equal(offset[10].x, 28.619999999999994);
  assert.equal(offset[11].x, 28.619999999999997);
});

test('each dragged event carries its movement from the point before, in whole points adding up to the drag', () => {
  const cases = [
    // drag, deltas of the ten steps
    // 79.9, 159.8, ... 479.4: whole points 80, 160, ... 479, so the sixth step is 79.
    [[0, 0, 1, 1], [[80, 60], [80, 60], [80, 60], [80, 60], [80, 60], [79, 59], [80, 60], [80, 60], [80, 60], [80, 60]]],
    [[1, 1, 0, 0], [[-80, -60], [-80, -60], [-80, -60], [-80, -60], [-79, -59], [-80, -60], [-80, -60], [-80, -60], [-80, -60], [-80, -60]]],
    [[0.5, 0.5, 0.5, 0.5], Array(10).fill([0, 0])],
    // 399.5 to 401.4975 in steps of 0.2: only the step across 400.5 moves a whole point.
    [[0.5, 0.5, 0.5025, 0.5], [[0, 0], [0, 0], [0, 0], [0, 0], [0, 0], [1, 0], [0, 0], [0, 0], [0, 0], [0, 0]]],
  ];
  for (const [[x, y, x2, y2], deltas] of cases) {
    fresh();
    const events = carry({ type: 'drag', x, y, x2, y2 });
    const steps = events.slice(1, 11);
    assert.deepEqual(steps.map((event) => [event.deltaX, event.deltaY]), deltas, `${x},${y} to ${x2},${y2}`);
    for (let k = 0; k < 10; k += 1) {
      assert.deepEqual(steps[k], mouse(DRAGGED, steps[k].x, steps[k].y, 1, 0, ...deltas[k]));
    }
    const total = deltas.reduce(([dx, dy], [a, b]) => [dx + a, dy + b], [0, 0]);
    assert.deepEqual(total, [Math.round(events[11].x) - Math.round(events[0].x), Math.round(events[11].y) - Math.round(events[0].y)]);
    // Only dragged events move by a delta; the button's events carry none.
    assert.deepEqual([events[0].deltaX, events[0].deltaY, events[11].deltaX, events[11].deltaY], [0, 0, 0, 0]);
  }
  // On a display too large for the field, a step's delta is held at its
  // bounds instead of overflowing.
  fresh();
  platform.setBounds(-1e300, 0, 1e308, 600);
  const huge = carry({ type: 'drag', x: 0, y: 0, x2: 1, y2: 0 });
  const deltas = huge.slice(1, 11).map((event) => event.deltaX);
  assert.ok(deltas.every((delta) => Math.abs(delta) <= 9e18) && deltas.includes(9e18), deltas.join(' '));
  fresh();
  carry({ type: 'drag', x: 0, y: 0, x2: 1, y2: 1 });
  const fields = platform.calls().filter((call) => call.op === 'CGEventSetIntegerValueField').map((call) => call.field);
  assert.deepEqual(fields, [1, ...Array(10).fill([1, 4, 5]).flat(), 1], 'click state, then delta X (4) and delta Y (5) on each dragged event');
});

test('rounding never carries a drag step past its end', () => {
  fresh();
  // Unclamped, the tenth step of this drag lands at y = -5.7e-14: off the display.
  const events = carry({ type: 'drag', x: 0.07432991810313738, y: 0.8086908845996008, x2: 0.8860499050153041, y2: 5e-324 });
  assert.equal(events[11].y, 2.96e-321);
  for (const event of events) assert.ok(event.y >= events[11].y && event.y <= events[0].y, `step at ${event.y}`);
  assert.equal(events[10].y, events[11].y);
});

test('a drag of one point stays there; an invalid end posts nothing', () => {
  fresh();
  const still = carry({ type: 'drag', x: 0.5, y: 0.5, x2: 0.5, y2: 0.5 });
  assert.deepEqual(still.slice(1, 11), Array(10).fill(mouse(DRAGGED, 399.5, 299.5)));
  assertRefused({ type: 'drag', x: 0.5, y: 0.5, x2: 1.5, y2: 0.5 });
  assertRefused({ type: 'drag', x: 0.5, y: 0.5 });
  let endRead = false;
  assertRefused({ type: 'drag', x: 2, y: 0.5, get x2() { endRead = true; return 0.5; }, y2: 0.5 });
  assert.equal(endRead, false);
});

test('a drag neither reads nor writes LastClick', () => {
  fresh();
  click(0.5, 0.5, 30000);
  platform.setClock(30000.1);
  carry({ type: 'drag', x: 0, y: 0, x2: 1, y2: 1 });
  assert.deepEqual(clickStates(click(0.5, 0.5, 30000.2)), [2, 2]);
});

test('scroll moves to the point, then posts one line wheel of -trunc(dy)', () => {
  const cases = [
    // dy, lines (null: refused)
    [10, -10], [-10, 10], [2.9, -2], [-2.9, 2], [-0.5, 0], [0.5, -0], [1, -1],
    ['3', 0], [undefined, 0], [null, 0], [new Number(3), 0], // eslint-disable-line no-new-wrappers
    [10.5, null], [-10.000000000000002, null], [NaN, null], [Infinity, null], [-Infinity, null],
  ];
  for (const [dy, lines] of cases) {
    fresh();
    const command = { type: 'scroll', x: 0.5, y: 0.5, dy };
    if (lines === null) {
      assertRefused(command);
      continue;
    }
    // The wheel goes to the command's point, wherever the pointer is yet.
    assert.deepEqual(carry(command), [mouse(MOVED, 399.5, 299.5), { kind: 'wheel', units: 1, wheelCount: 1, lines: lines || 0, x: 399.5, y: 299.5 }], `dy ${dy}`);
    const wheel = platform.calls().findIndex((call) => call.op === 'CGEventCreateScrollWheelEvent');
    assert.deepEqual(platform.calls().slice(wheel + 1).map((call) => call.op), ['CGEventSetLocation', 'CGEventPost', 'CFRelease'], 'no click state on the wheel');
    assert.deepEqual(platform.calls()[wheel + 1], { op: 'CGEventSetLocation', x: 399.5, y: 299.5 });
  }
  fresh();
  assertRefused({ type: 'scroll', x: 1.5, y: 0.5, dy: 1 });
  assertRefused({ type: 'scroll', y: 0.5, dy: 1 });
});

test('a create that yields nothing skips only that event', () => {
  const cases = [
    // command, failures, kinds and types still posted
    [{ type: 'move', x: 0, y: 0 }, [true], []],
    [{ type: 'click', x: 0, y: 0 }, [true, false], [UP]],
    [{ type: 'click', x: 0, y: 0 }, [true, true], []],
    [{ type: 'drag', x: 0, y: 0, x2: 1, y2: 1 }, [true, false, true], [DRAGGED, DRAGGED, DRAGGED, DRAGGED, DRAGGED, DRAGGED, DRAGGED, DRAGGED, DRAGGED, UP]],
    [{ type: 'scroll', x: 0, y: 0, dy: 1 }, [false, true], [MOVED]],
    [{ type: 'scroll', x: 0, y: 0, dy: 1 }, [true], ['wheel']],
  ];
  let at = 40000;
  for (const [command, failures, left] of cases) {
    fresh();
    platform.setClock((at += 10));
    platform.failCreates(failures);
    const posted = carry(command).map((event) => (event.kind === 'wheel' ? 'wheel' : event.type));
    assert.deepEqual(posted, left, `${command.type} ${failures}`);
    const failed = platform.calls().filter((call) => call.failed);
    assert.equal(failed.length, failures.filter(Boolean).length);
    assert.ok(!platform.calls().some((call) => call.null), 'nothing null is released');
  }
});
