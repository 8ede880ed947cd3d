'use strict';
// What the end-to-end tests check alike on every route they apply to (X11,
// wlroots, the portal), each written once.
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { only } = require('../../support/desktop');
const { MESSAGE } = require('../../support/refusal');

const ROOT = path.join(__dirname, '..', '..');
// Not (1, 0) then (0, 1): that pair is the sentinel.
const CORNERS = [[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5], [0.25, 0.75]];

// Moves onto the corners, the centre and one more point land at `points`.
async function checkCorners(record, send, points) {
  const events = await record(async () => {
    for (const [x, y] of CORNERS) await send({ type: 'move', x, y });
  });
  assert.deepEqual(only(events, 'motion').map((e) => [e.x, e.y]), points);
}

// A process whose server goes away refuses and lives; once `restart()`
// has brought one up again at the same name, it works there.
async function checkServerComesBack({ client, stop, restart }) {
  const move = JSON.stringify({ type: 'move', x: 0.5, y: 0.5 });
  assert.equal(await client.send('prepare'), 'prepare true');
  assert.equal(await client.send(move), 'ok');
  await stop();
  assert.equal(await client.send(move), `refused ${MESSAGE}`);
  assert.equal(await client.send('why'), 'why {"reason":"not trusted","property":null}', 'the route\'s server is gone');
  assert.equal(await client.send('prepare'), 'prepare false');
  await restart();
  assert.equal(await client.send('prepare'), 'prepare true');
  assert.equal(await client.send(move), 'ok');
  assert.equal(await client.close(), 0);
}

// With the route's library `soname` hidden, the module loads, is not
// trusted and refuses.
function checkWithoutLibrary(t, soname, env) {
  const library = spawnSync('sh', ['-c', `ldconfig -p | grep -o "/[^ ]*${soname}$" | head -1`], { encoding: 'utf8' }).stdout.trim();
  const script = `const k = require(${JSON.stringify(ROOT)}); k.enable(true);
    let refused = false; try { k.event({ type: 'move', x: 0.5, y: 0.5 }); } catch (e) { refused = e.message === ${JSON.stringify(MESSAGE)}; }
    console.log(k.prepare(), refused);`;
  const hidden = spawnSync('unshare', ['--mount', 'sh', '-c', 'mount --bind /dev/null "$0" && exec "$1" -e "$2"', library, process.execPath, script], {
    env,
    encoding: 'utf8',
  });
  if (!library || (hidden.status !== 0 && /unshare|mount/.test(hidden.stderr))) {
    t.skip(`cannot hide ${soname} here: ${hidden.stderr.trim()}`);
    return;
  }
  assert.equal(hidden.stdout.trim(), 'false true', hidden.stderr);
}

module.exports = { checkCorners, checkServerComesBack, checkWithoutLibrary };
