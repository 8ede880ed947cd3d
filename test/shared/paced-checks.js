'use strict';
// Input at a person's pace, written once for every route: each command
// alone, then silence while the process lives, and what the client saw by
// then. A remote person holding a key or a button sees every gap: what a
// command makes must reach the client when `event()` returns, not with the
// next command.
//
// `listener` is the route's listening client (mark/since), `send` carries
// one command, `route` says what differs:
//   buttons: { left, right, middle, back, forward } as the client numbers them
//   keys: { a, shift, control, alt, tab, c } as the client's keycodes
//   masks: { shift, control, alt, button1 } of the client's state
//   wheel(events): [vertical, horizontal] steps, as in held-checks
//   repeats: 'server' (the server repeats a held key: the client sees its
//     rhythm), 'client' (the client repeats by itself: it sees one press),
//     'viewer' (nothing repeats injected keys: it sees every press sent)
//   desktop: true where the desktop keeps Alt+Tab for itself
const assert = require('node:assert/strict');
const { parse, sleep, typedText } = require('../../support/desktop');

const PAUSE = 300;

const keysAndButtons = (events) => events.filter((e) => e.kind === 'key' || e.kind === 'button')
  .map((e) => (e.kind === 'key' ? `k${e.keycode}${e.down ? 'v' : '^'}` : `b${e.button}${e.down ? 'v' : '^'}`));

// Sends `command`, keeps silent for `pause` ms and answers what the client
// saw since the mark.
async function alone(listener, send, command, pause = PAUSE) {
  const mark = listener.mark();
  await send(command);
  await sleep(pause);
  return listener.since(mark).map(parse);
}

async function checkEachCommandAlone(listener, send, route) {
  const { buttons, keys } = route;
  const cases = [
    // command, the keys and buttons seen after it alone (null: none)
    [{ type: 'keydown', code: 'KeyA' }, [`k${keys.a}v`]],
    [{ type: 'keyup', code: 'KeyA' }, [`k${keys.a}^`]],
    [{ type: 'keydown', code: 'ShiftLeft' }, [`k${keys.shift}v`]],
    [{ type: 'keyup', code: 'ShiftLeft' }, [`k${keys.shift}^`]],
    ...['left', 'right', 'middle', 'back', 'forward'].flatMap((button) => [
      [{ type: 'mousedown', x: 0.5, y: 0.5, button }, [`b${buttons[button]}v`]],
      [{ type: 'mouseup', x: 0.5, y: 0.5, button }, [`b${buttons[button]}^`]],
    ]),
  ];
  for (const [command, expected] of cases) {
    const seen = await alone(listener, send, command);
    assert.deepEqual(keysAndButtons(seen), expected, JSON.stringify(command));
  }
  const moved = (await alone(listener, send, { type: 'move', x: 0.25, y: 0.75 })).filter((e) => e.kind === 'motion');
  assert.ok(moved.length > 0, 'a move alone');
  const last = moved[moved.length - 1];
  assert.ok(Math.abs(last.x - route.at(0.25, 0.75)[0]) <= 1 && Math.abs(last.y - route.at(0.25, 0.75)[1]) <= 1,
    `a move alone lands at ${last.x},${last.y}`);
  assert.deepEqual(route.wheel(await alone(listener, send, { type: 'wheel', x: 0.5, y: 0.5, dy: 1 })), [1, 0], 'a wheel turn alone');
  assert.equal(typedText(await alone(listener, send, { type: 'text', text: 'q' })), 'q', 'a text alone');
}

// Commands a person makes with gaps between them: [command, ms after it].
async function paced(listener, send, steps) {
  const mark = listener.mark();
  for (const [command, pause] of steps) {
    await send(command);
    await sleep(pause);
  }
  return listener.since(mark).map(parse);
}

async function checkHeldAtAPersonsPace(listener, send, route) {
  const { keys, masks, buttons } = route;
  const point = { x: 0.5, y: 0.5 };

  // Shift held, then a click 200 ms later: the click is a shift+click.
  const shiftClick = await paced(listener, send, [
    [{ type: 'keydown', code: 'ShiftLeft' }, 200], [{ type: 'click', ...point }, 100], [{ type: 'keyup', code: 'ShiftLeft' }, PAUSE]]);
  const press = shiftClick.find((e) => e.kind === 'button' && e.down);
  assert.ok(press && (press.state & masks.shift) !== 0, `shift in the click's state: ${JSON.stringify(press)}`);

  // Ctrl held, then C: the client sees Control on the key.
  const ctrlC = await paced(listener, send, [
    [{ type: 'keydown', code: 'ControlLeft' }, 200], [{ type: 'keydown', code: 'KeyC' }, 50], [{ type: 'keyup', code: 'KeyC' }, 100],
    [{ type: 'keyup', code: 'ControlLeft' }, PAUSE]]);
  const c = ctrlC.find((e) => e.kind === 'key' && e.down && e.keycode === keys.c);
  assert.ok(c && (c.state & masks.control) !== 0, `control in C's state: ${JSON.stringify(c)}`);

  // Alt held, three Tabs 150 ms apart: Alt pressed once, on every Tab.
  if (!route.desktop) {
    const tabs = await paced(listener, send, [
      [{ type: 'keydown', code: 'AltLeft' }, 150], [{ type: 'key', key: 'tab' }, 150], [{ type: 'key', key: 'tab' }, 150],
      [{ type: 'key', key: 'tab' }, 150], [{ type: 'keyup', code: 'AltLeft' }, PAUSE]]);
    const seen = keysAndButtons(tabs);
    assert.deepEqual(seen, [`k${keys.alt}v`, ...Array(3).fill([`k${keys.tab}v`, `k${keys.tab}^`]).flat(), `k${keys.alt}^`]);
    assert.ok(tabs.filter((e) => e.kind === 'key' && e.keycode === keys.tab).every((e) => (e.state & masks.alt) !== 0), 'alt on every tab');
  }

  // A drag of the person's own: down, three moves 50 ms apart, up.
  const drag = await paced(listener, send, [
    [{ type: 'mousedown', x: 0.3, y: 0.3 }, 50], [{ type: 'move', x: 0.4, y: 0.35 }, 50], [{ type: 'move', x: 0.5, y: 0.4 }, 50],
    [{ type: 'move', x: 0.6, y: 0.45 }, 50], [{ type: 'mouseup', x: 0.6, y: 0.45 }, PAUSE]]);
  assert.deepEqual(keysAndButtons(drag), [`b${buttons.left}v`, `b${buttons.left}^`]);
  const down = drag.findIndex((e) => e.kind === 'button');
  const moves = drag.slice(down + 1).filter((e, i, all) => e.kind === 'motion' && all.slice(i).some((later) => later.kind === 'button'));
  assert.ok(moves.length >= 3 && moves.every((e) => (e.state & masks.button1) !== 0), `the button held on every move: ${JSON.stringify(moves)}`);

  // A triple click of presses: three presses and releases at one place.
  const triple = await paced(listener, send, [1, 2, 3].flatMap(() => [[{ type: 'mousedown', ...point }, 30], [{ type: 'mouseup', ...point }, 30]]));
  assert.deepEqual(keysAndButtons(triple), Array(3).fill([`b${buttons.left}v`, `b${buttons.left}^`]).flat());
}

// A held key, repeated by the viewer every 33 ms for a second, then not:
// one stream of presses either way, and one release.
async function checkRepeats(listener, send, route, askHeld) {
  const { keys } = route;
  const repeated = [[{ type: 'keydown', code: 'KeyA' }, 33]];
  for (let at = 33; at < 1000; at += 33) repeated.push([{ type: 'keydown', code: 'KeyA' }, 33]);
  repeated.push([{ type: 'keyup', code: 'KeyA' }, PAUSE]);
  const held = [[{ type: 'keydown', code: 'KeyA' }, 1000], [{ type: 'keyup', code: 'KeyA' }, PAUSE]];
  for (const [label, steps] of [['with the viewer\'s repeats', repeated], ['without repeats', held]]) {
    const events = await paced(listener, send, steps);
    const presses = events.filter((e) => e.kind === 'key' && e.keycode === keys.a && e.down).length;
    const sent = steps.length - 1;
    if (route.repeats === 'viewer') {
      assert.equal(presses, sent, label);
    } else if (route.repeats === 'client') {
      assert.equal(presses, 1, label);
    } else {
      // The server's rhythm alone: its first repeat after its delay, and
      // far fewer than the viewer's 30 (the sum would be more).
      assert.ok(presses >= 2 && presses <= 20, `${label}: ${presses} presses`);
    }
    const last = events.filter((e) => e.kind === 'key' && e.keycode === keys.a).pop();
    assert.equal(last.down, false, `${label}: released at the end`);
  }
  if (askHeld) assert.match(await askHeld(), /^held keys buttons 0$|^held keys 0 buttons 0$/);
}

// In a real client (a text view), as a person at a viewer makes them, each
// command alone with a pause after it: Shift held while Left is pressed
// three times selects three characters, which a text then replaces; a key
// held for a second with the viewer's repeats every 33 ms types one stream
// of characters, the host's (about ten: the server's or the client's delay
// and rate), not the viewer's on top (over thirty). `setText` puts text in
// the view with the cursor at its end, `settled(expected)` answers what it
// holds once that or once it stops changing.
async function checkHeldInAClient(send, { setText, settled, label }) {
  const pause = (ms = 150) => sleep(ms);
  await setText('hello world');
  await send({ type: 'keydown', code: 'ShiftLeft' });
  await pause();
  for (let i = 0; i < 3; i += 1) {
    await send({ type: 'keydown', code: 'ArrowLeft' });
    await pause();
    await send({ type: 'keyup', code: 'ArrowLeft' });
    await pause();
  }
  await send({ type: 'keyup', code: 'ShiftLeft' });
  await pause();
  await send({ type: 'text', text: 'X' });
  assert.equal(await settled('hello woX'), 'hello woX', `${label}: a selection made with held keys, replaced by text`);
  await setText('');
  for (let at = 0; at < 1000; at += 33) {
    await send({ type: 'keydown', code: 'KeyA' });
    await pause(33);
  }
  await send({ type: 'keyup', code: 'KeyA' });
  const typed = await settled(null);
  assert.match(typed, /^a+$/, label);
  assert.ok(typed.length >= 2 && typed.length <= 20, `${label}: ${typed.length} characters from a key held a second`);
}

module.exports = { checkEachCommandAlone, checkHeldAtAPersonsPace, checkRepeats, checkHeldInAClient };
