'use strict';
// Why a command was refused, on the recorder: lastRefusal() beside the one
// message, which stays exactly as it is.
const test = require('node:test');
const assert = require('node:assert/strict');
const { addon, platform, fresh, MESSAGE, assertRefused } = require('../shared/recorder');

const why = (command, ...rest) => {
  assertRefused(command, ...rest);
  return addon.lastRefusal();
};

test('each refusal says why, naming the property at fault; a command carried out clears it', () => {
  fresh();
  const cases = [
    // command, reason, property
    [{ type: 'nope' }, 'unknown command', 'type'],
    [{ x: 0.5 }, 'unknown command', 'type'],
    [{ type: 'move', y: 0.5 }, 'malformed', 'x'],
    [{ type: 'move', x: 0.5, y: '0.5' }, 'malformed', 'y'],
    [{ type: 'move', x: 1.5, y: 0.5 }, 'out of bounds', 'x'],
    [{ type: 'drag', x: 0, y: 0, x2: 0, y2: -1 }, 'out of bounds', 'y2'],
    [{ type: 'scroll', x: 0.5, y: 0.5, dy: 11 }, 'out of bounds', 'dy'],
    [{ type: 'wheel', x: 0.5, y: 0.5, dx: 20 }, 'out of bounds', 'dx'],
    [{ type: 'wheel', x: 0.5, y: 0.5, unit: 'page' }, 'malformed', 'unit'],
    [{ type: 'mousedown', x: 0.5, y: 0.5, button: 'side' }, 'malformed', 'button'],
    [{ type: 'mouseup', x: 0.5, y: 0.5 }, 'not held', 'button'],
    [{ type: 'key', key: 'f13' }, 'unknown key', 'key'],
    [{ type: 'keydown', code: 'F24' }, 'unknown key', 'code'],
    [{ type: 'keyup', code: 'KeyA' }, 'not held', 'code'],
    [{ type: 'text', text: 42 }, 'malformed', 'text'],
    [{ type: 'text', text: 'x'.repeat(257) }, 'out of bounds', 'text'],
    [{ type: 'move', x: 0.5, y: 0.5, display: 7 }, 'display gone', 'display'],
    [{ type: 'move', x: 0.5, y: 0.5, display: true }, 'malformed', 'display'],
    [{ type: 'moveby', dx: 1 }, 'malformed', 'dy'],
  ];
  for (const [command, reason, property] of cases) {
    assert.deepEqual(why(command), { reason, property }, JSON.stringify(command));
    addon.event({ type: 'move', x: 0.5, y: 0.5 });
    assert.equal(addon.lastRefusal(), null, 'carried out after it');
  }
  addon.event({ type: 'mousedown', x: 0.5, y: 0.5 });
  assert.deepEqual(why({ type: 'mousedown', x: 0.5, y: 0.5 }), { reason: 'held already', property: 'button' });
  addon.event({ type: 'release' });
  // The gate: arguments, the switch, the permission.
  assert.deepEqual(why(), { reason: 'malformed', property: null });
  assert.deepEqual(why({ type: 'move', x: 0, y: 0 }, 1), { reason: 'malformed', property: null });
  assert.deepEqual(why('move'), { reason: 'malformed', property: null });
  platform.setTrusted(false);
  assert.deepEqual(why({ type: 'move', x: 0, y: 0 }), { reason: 'not trusted', property: null });
  platform.setTrusted(true);
  addon.enable(false);
  assert.deepEqual(why({ type: 'move', x: 0, y: 0 }), { reason: 'disabled', property: null });
  addon.enable(true);
});

test('a getter that throws is malformed input, and its own exception is what the caller gets', () => {
  fresh();
  const command = { type: 'move', y: 0.5, get x() { throw new Error('from the getter'); } };
  assert.throws(() => addon.event(command), /from the getter/);
  assert.deepEqual(addon.lastRefusal(), { reason: 'malformed', property: 'x' });
  // The one message stays exactly as it was.
  assert.throws(() => addon.event({ type: 'move', x: 2, y: 0 }), (error) => error.message === MESSAGE);
});

test('each thread has its own last refusal', async () => {
  fresh();
  const { Worker } = require('node:worker_threads');
  const path = require('node:path');
  assert.throws(() => addon.event({ type: 'keyup', code: 'KeyQ' }));
  const worker = new Worker(`
    const { parentPort } = require('node:worker_threads');
    const k = require(${JSON.stringify(path.join(__dirname, '..', '..', 'recorder'))});
    k.enable(true);
    k.event({ type: 'move', x: 0.5, y: 0.5 });
    parentPort.postMessage(k.lastRefusal());`, { eval: true });
  const [answer] = await Promise.all([new Promise((resolve) => worker.once('message', resolve)), new Promise((resolve) => worker.once('exit', resolve))]);
  assert.equal(answer, null);
  assert.deepEqual(addon.lastRefusal(), { reason: 'not held', property: 'code' });
});
