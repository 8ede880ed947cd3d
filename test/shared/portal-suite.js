'use strict';
// The production module driving a headless desktop end to end through the
// desktop portal's RemoteDesktop session and libei: the consent dialog
// answered by a person of ours, the restore token, and what a native
// Wayland client of ours receives. The same cases on every desktop, which
// gives how to start it (`start`, with `monitorCases`: options for other
// monitors or scales, and `mainSize`, the logical size of the monitor at
// the layout origin then), the gaps it is known to have (`gaps`, each a
// todo's reason), and why it cannot run here, if it cannot (`unavailable`).
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { until, typedText, record: recordOn, client, only, listenTo, parse } = require('../../support/desktop');
const { pressAll: pressAllOn, assertUsKeys } = require('./typing');
const { ASCII } = require('../../support/texts');
const { buildPrograms } = require('../../support/sway');
const { skip: cannotRunDesktops, seatPerson, storeGrant, copyIn } = require('../../support/headless');
const { checkClicksAndDrag, checkModifiersAroundKey, checkRelativeMotion, LOGICAL_CORNERS, WAYLAND_ROUTE } = require('./wayland-checks');
const { checkHeldKeysAcrossCommands, checkEveryKindOfKey, checkButtonsAndDrag, checkBothWheels } = require('./held-checks');
const { checkEachCommandAlone, checkHeldAtAPersonsPace, checkRepeats } = require('./paced-checks');
const { checkCorners } = require('./route-checks');

const { MESSAGE } = require('../../support/refusal');
const AREA = { x: 0, y: 0, width: 1280, height: 720 };
const move = (x, y) => JSON.stringify({ type: 'move', x, y });

async function granted(process) {
  return until(async () => (await process.send('prepare')) === 'prepare true', 30000, 'consent');
}

// The person answers the dialog once it is there: it takes the keyboard
// from the listener's window (which may take seconds on a busy machine).
async function allow(someone, window, mark) {
  await until(() => window.since(mark).includes('focus out'), 30000, 'the dialog');
  await someone.tell('allow');
}

// A desktop of its own for `body`, made with `options`: the person, our
// listener, and a process of ours granted through a grant stored before.
async function withGrantedDesktop(desktop, options, body) {
  const other = await desktop.start(options);
  try {
    const someone = await seatPerson(other);
    const window = await listenTo(copyIn(other, buildPrograms().listener), [], {}, 'the Wayland listener', other.launch);
    const own = path.join(other.shared, 'state');
    await storeGrant(someone, own, '5e6f7a8b-0000-4000-8000-0000000000aa');
    const process = client({ XDG_STATE_HOME: own }, { launch: other.launch, node: 'node', stderr: 'pipe' });
    assert.equal(await process.send('prepare'), 'prepare true');
    await body({ someone, window, process, machine: other });
    assert.equal(await process.close(), 0);
    window.stop();
    someone.leave();
  } finally {
    await other.stop();
  }
}

function portalTests(desktop) {
  const skip = cannotRunDesktops || desktop.unavailable || false;
  let machine;
  let person;
  let listener;
  let korvel;  // a process granted through the dialog's token
  let state;
  let tokenFile;

  const start = (env = {}, options = {}) => client({ XDG_STATE_HOME: state, ...env }, { launch: machine.launch, node: 'node', stderr: 'pipe', ...options });

  test.before(async () => {
    if (skip) return;
    machine = await desktop.start();
    person = await seatPerson(machine);
    listener = await listenTo(copyIn(machine, buildPrograms().listener), [], {}, 'the Wayland listener', machine.launch);
    state = path.join(machine.shared, 'state');
    tokenFile = path.join(state, 'korvel-input', 'restore-token');
  });

  test.after(async () => {
    if (korvel) await korvel.close();
    if (listener) listener.stop();
    if (person) person.leave();
    if (machine) await machine.stop();
  });

  const send = (command) => korvel.send(JSON.stringify(command)).then((answer) => assert.equal(answer, 'ok', JSON.stringify(command)));
  const record = (commands) => recordOn(listener, send, commands, AREA);

  test('prepare() is false while the dialog is open and true once the person allows; the next process needs no dialog', { skip }, async () => {
    const first = start();
    const mark = listener.mark();
    assert.equal(await first.send('prepare'), 'prepare false');
    assert.equal(await first.send(move(0.5, 0.5)), `refused ${MESSAGE}`);
    await allow(person, listener, mark);
    await granted(first);
    assert.equal(await first.send(move(0.5, 0.5)), 'ok');
    assert.equal(fs.statSync(tokenFile).mode & 0o777, 0o600);
    assert.equal(fs.statSync(path.dirname(tokenFile)).mode & 0o777, 0o700);
    assert.match(fs.readFileSync(tokenFile, 'utf8'), /^[!-~]+$/);
    assert.equal(await first.close(), 0);
    assert.equal(first.stderr, '', 'nothing logged, the token least of all');
    korvel = start();
    assert.equal(await korvel.send('prepare'), 'prepare true');
  });

  test('moves land on the corners and the centre of the monitor, in logical pixels', { skip }, () => checkCorners(record, send, LOGICAL_CORNERS));

  test('left, right and double clicks press the right buttons at the point; a drag holds the button', { skip }, () =>
    checkClicksAndDrag(record, send));

  test('with other monitors or at other scales, positions are logical points of the monitor at the layout origin, or of the one named', { skip }, async () => {
    for (const options of desktop.monitorCases) {
      await withGrantedDesktop(desktop, options, async ({ someone, window, process, machine: own }) => {
        const [width, height] = await desktop.mainSize(someone, options);
        // A new desktop settles its monitors (and where the pointer starts)
        // on its own time: until a move to the far corner lands there,
        // moves can land on the layout as it was.
        const mark = window.mark();
        await until(async () => {
          await process.send(move(1, 1));
          return window.since(mark).map(parse).some((e) => e.kind === 'motion' && e.x === width - 1 && e.y === height - 1);
        }, 20000, `a move to land on the far corner of ${width}x${height}`);
        const area = { x: 0, y: 0, width, height };
        const events = await recordOn(window, (command) => process.send(JSON.stringify(command)), async () => {
          for (const [x, y] of [[0, 0], [1, 1], [0.5, 0.5]]) await process.send(move(x, y));
        }, area);
        assert.deepEqual(only(events, 'motion').map((e) => [e.x, e.y]).slice(-3),
          [[0, 0], [width - 1, height - 1], [(width - 1) / 2, (height - 1) / 2]], JSON.stringify(options));
        // Each other monitor by its id: a window of ours full screen there
        // gets the moves at its own corners.
        const listed = JSON.parse((await process.send('displays')).slice('displays '.length));
        assert.equal(listed.length, desktop.monitorCount(options), JSON.stringify(listed));
        assert.deepEqual(listed.filter((display) => display.main).map(({ x, y, width: w, height: h }) => [x, y, w, h]), [[0, 0, width, height]]);
        for (const display of listed.filter((entry) => !entry.main)) {
          const on = (command) => process.send(JSON.stringify({ ...command, display: display.id }));
          const there = await listenTo(copyIn(own, buildPrograms().listener), ['--at', `${display.x},${display.y}`], {},
            'a Wayland listener on another monitor', own.launch);
          const [w, h] = [display.width - 1, display.height - 1];
          // A new window goes full screen on its own time.
          const mark = there.mark();
          await until(async () => {
            await on({ type: 'move', x: 1, y: 1 });
            return there.since(mark).map(parse).some((e) => e.kind === 'motion' && e.x === w && e.y === h);
          }, 20000, `a move to land on the far corner of ${display.id}`);
          const seen = await recordOn(there, on, async () => {
            for (const [x, y] of [[0, 0], [1, 0], [1, 1], [0, 1], [0.5, 0.5]]) await on({ type: 'move', x, y });
          }, { x: 0, y: 0, width: display.width, height: display.height });
          assert.deepEqual(only(seen, 'motion').map((e) => [e.x, e.y]).slice(-5), [[0, 0], [w, 0], [w, h], [0, h], [w / 2, h / 2]], JSON.stringify(display));
          there.stop();
        }
      });
    }
  });

  test('scroll turns the wheel as many steps as the lines, the same way as on the other systems', { skip }, async () => {
    const events = await record(async () => {
      await send({ type: 'scroll', x: 0.5, y: 0.5, dy: 3 });
      await send({ type: 'scroll', x: 0.5, y: 0.5, dy: -2 });
    });
    // wl_pointer's vertical axis grows downwards: 3 lines down, 2 up, which
    // mutter hands on one step at a time and KWin in one event a command.
    const steps = events.filter((e) => e.kind.startsWith('discrete')).flatMap((e) => {
      const [, axis, value] = e.kind.split(' ').map(Number);
      return Array(Math.abs(value)).fill(`${axis} ${Math.sign(value)}`);
    });
    assert.deepEqual(steps, ['0 1', '0 1', '0 1', '0 -1', '0 -1']);
  });

  test('every named key presses its physical key; modifiers are held around a key and released after it', { skip }, async () => {
    assertUsKeys(await pressAllOn(record, send));
    await checkModifiersAroundKey(record, send, listener);
  });

  const DESKTOP_ROUTE = { ...WAYLAND_ROUTE, desktop: true };

  test('held keys and buttons act across commands: shift+click, ctrl across clicks, alt across tabs, release', { skip }, () =>
    checkHeldKeysAcrossCommands(record, send, DESKTOP_ROUTE));

  test('keydown presses any physical key by its code: function, space, punctuation, keypad, a modifier alone', { skip }, () =>
    checkEveryKindOfKey(record, send, DESKTOP_ROUTE));

  test('middle, back and forward buttons; a drag by mousedown, moves and mouseup', { skip }, () => checkButtonsAndDrag(record, send, WAYLAND_ROUTE));

  const PACED_ROUTE = { ...DESKTOP_ROUTE, at: (x, y) => [x * (AREA.width - 1), y * (AREA.height - 1)] };

  test('at a person\'s pace each command reaches the client by itself: a lone keydown, mousedown of every button, move, wheel, text', { skip }, () =>
    checkEachCommandAlone(listener, send, PACED_ROUTE));

  test('at a person\'s pace held keys and buttons act on what follows: shift+click, ctrl+C, a drag, a triple click', { skip }, () =>
    checkHeldAtAPersonsPace(listener, send, PACED_ROUTE));

  test('a held key repeats in one rhythm, the client\'s own: the viewer\'s repeats are not sent again, and one release', { skip }, () =>
    checkRepeats(listener, send, PACED_ROUTE, () => listener.ask('held', 'held')));

  // The desktop lets go of what an EIS client held when its connection
  // closes: a process killed while it holds keys and buttons leaves
  // nothing held (its watchdog has nothing to do here).
  test('a process killed while it holds keys and buttons has them let go by the desktop within 200 ms', { skip }, async () => {
    const holder = start();
    await granted(holder);
    for (const command of [{ type: 'keydown', code: 'KeyA' }, { type: 'keydown', code: 'ShiftLeft' },
      { type: 'mousedown', x: 0.5, y: 0.5, button: 'right' }, { type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' }]) {
      assert.equal(await holder.send(JSON.stringify(command)), 'ok');
    }
    await until(async () => (await listener.ask('held', 'held')) === 'held keys 2 buttons 2', 10000, 'the presses to arrive');
    // nsenter's child is the process: the node inside the desktop.
    const inside = (pid) => {
      const children = fs.readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(' ').filter(Boolean);
      return children.flatMap((child) => (fs.readFileSync(`/proc/${child}/cmdline`, 'utf8').startsWith('node') ? [child] : inside(child)));
    };
    const [node] = inside(holder.child.pid);
    process.kill(Number(node), 'SIGKILL');
    const gone = Date.now();
    await until(async () => (await listener.ask('held', 'held')) === 'held keys 0 buttons 0', 2000, 'everything let go');
    const took = Date.now() - gone;
    assert.ok(took <= 200, `let go ${took} ms after the kill`);
  });

  test('moveby: the client reads each step as relative motion, also at the edge of the monitor, where the pointer stops', { skip }, () =>
    checkRelativeMotion(listener, send, AREA));

  test('wheel scrolls both axes in detents; a browser\'s pixels are 120ths of one', { skip }, () =>
    checkBothWheels(record, send, WAYLAND_ROUTE));

  test('text arrives as typed on the session\'s layout; a text with a character the layout lacks is refused whole, said once', { skip }, async () => {
    const ascii = 'Hello, World! ~`!@#$%^&*()_+-=[]{}|;:\'",.<>/?\\ 0123456789 QWERTY\tqwerty\n';
    assert.equal(typedText(await record(() => send({ type: 'text', text: ascii }))), ascii);
    assert.equal(typedText(await record(async () => {
      await send({ type: 'text', text: 'a\r' });
      await send({ type: 'text', text: '\nb\rc' });
    })), 'a\nb\nc');
    // Nothing of a refused text is typed, not even what the layout has.
    const refused = [];
    assert.equal(typedText(await record(async () => {
      for (const text of ['x\u00e9\u65e5y', 'Olá 漢字 😀 Жж', '\u00fcz']) refused.push(await korvel.send(JSON.stringify({ type: 'text', text })));
      await send({ type: 'text', text: 'z' });
    })), 'z');
    assert.deepEqual(refused.map((answer) => answer.split(' ')[0]), ['refused', 'refused', 'refused']);
    const said = korvel.stderr.split('\n').filter((line) => line.includes('has no key for'));
    assert.equal(said.length, 1, korvel.stderr);
    assert.match(said[0], /U\+00E9 "é"/);
  });

  test('with Caps Lock on at the person\'s keyboard, text arrives as typed', { skip, todo: !skip && desktop.gaps.caps }, async () => {
    await person.tell('caps');
    try {
      const text = 'Hello, World 1! abc XYZ';
      assert.equal(typedText(await record(() => send({ type: 'text', text }))), text);
    } finally {
      await person.tell('caps');
    }
    assert.equal(typedText(await record(() => send({ type: 'text', text: 'aB' }))), 'aB');
  });

  test('a burst of keys and texts from one process arrives whole', { skip, todo: !skip && desktop.gaps.burst }, async () => {
    // In one process, without a pause: faster than the server reads.
    const texts = [ASCII, ASCII.toUpperCase(), ASCII];
    const script = `const k = require(${JSON.stringify(path.join(__dirname, '..', '..'))}); k.enable(true);
      if (!k.prepare()) process.exit(2);
      for (let i = 0; i < 500; i += 1) k.event({ type: 'key', key: 'a', modifiers: ['shift'] });
      for (const text of ${JSON.stringify(texts)}) k.event({ type: 'text', text });`;
    const events = await record(() => new Promise((resolve, reject) => {
      const child = machine.launch('node', ['-e', script], { env: { XDG_STATE_HOME: state }, stdio: ['ignore', 'inherit', 'inherit'] });
      child.on('exit', (code) => (code === 0 ? resolve() : reject(new Error(`the burst ended with ${code}`))));
    }));
    assert.equal(typedText(events), 'A'.repeat(500) + texts.join(''));
  });

  test('when the desktop stops sharing, commands refuse, the process lives, and prepare() asks again', { skip }, async () => {
    // A key held when sharing stops is the server's to release.
    assert.match(await person.tell('stop'), /^stopped [1-9]/);
    await until(async () => (await korvel.send(move(0.5, 0.5))) === `refused ${MESSAGE}`, 10000, 'commands to refuse');
    // The saved token restores the grant without a dialog.
    assert.equal(await korvel.send('prepare'), 'prepare true');
    assert.doesNotMatch(korvel.stderr, /Disconnected|EIS/, 'the end of a session is not logged');
    assert.equal(typedText(await record(() => send({ type: 'text', text: 'back' }))), 'back');
  });

  test('a token the portal refuses, or does not know, opens the dialog, and the grant that follows replaces it', { skip }, async () => {
    // A desktop of its own, so that the grants it makes stay out of the others.
    const other = await desktop.start();
    try {
      const someone = await seatPerson(other);
      const window = await listenTo(copyIn(other, buildPrograms().listener), [], {}, 'the Wayland listener', other.launch);
      const own = path.join(other.shared, 'state');
      const file = path.join(own, 'korvel-input', 'restore-token');
      fs.mkdirSync(path.dirname(file), { recursive: true, mode: 0o700 });
      // Not a token's shape (refused), then a token's shape (unknown).
      for (const token of ['not-a-grant-of-theirs', '9a8b7c6d-1111-2222-3333-444455556666']) {
        fs.writeFileSync(file, token, { mode: 0o600 });
        const process = client({ XDG_STATE_HOME: own }, { launch: other.launch, node: 'node', stderr: 'pipe' });
        const mark = window.mark();
        assert.equal(await process.send('prepare'), 'prepare false');
        await allow(someone, window, mark);
        await granted(process);
        assert.match(fs.readFileSync(file, 'utf8'), /^[!-~]+$/);
        assert.notEqual(fs.readFileSync(file, 'utf8'), token);
        assert.equal(await process.close(), 0);
        fs.rmSync(file);
        await someone.tell('stop');
      }
      someone.leave();
      window.stop();
    } finally {
      await other.stop();
    }
  });

  test('a person who says no leaves no token, and the next prepare() asks again', { skip }, async () => {
    fs.writeFileSync(tokenFile, '9a8b7c6d-1111-2222-3333-444455556666', { mode: 0o600 });
    const process = start();
    let mark = listener.mark();
    assert.equal(await process.send('prepare'), 'prepare false');
    await until(() => listener.since(mark).includes('focus out'), 30000, 'the dialog');
    await person.tell('deny');
    await until(async () => (await process.send(move(0.5, 0.5))) === `refused ${MESSAGE}` && !fs.existsSync(tokenFile), 10000, 'the token to be dropped');
    mark = listener.mark();
    assert.equal(await process.send('prepare'), 'prepare false');
    await allow(person, listener, mark);
    await granted(process);
    assert.ok(fs.existsSync(tokenFile));
    assert.equal(await process.close(), 0);
  });

  test('the command line tool waits for the person to allow, then carries out its commands', { skip }, async () => {
    // A desktop of its own: no grant and no token yet.
    const other = await desktop.start();
    try {
      const someone = await seatPerson(other);
      const window = await listenTo(copyIn(other, buildPrograms().listener), [], {}, 'the Wayland listener', other.launch);
      const mark = window.mark();
      const tool = other.launch('node', [path.join(__dirname, '..', '..', 'bin', 'korvel-input.js'), '--quiet'], {
        env: { XDG_STATE_HOME: path.join(other.shared, 'state') }, stdio: ['pipe', 'ignore', 'pipe'],
      });
      let stderr = '';
      tool.stderr.on('data', (chunk) => { stderr += chunk; });
      tool.stdin.end(`${JSON.stringify({ type: 'text', text: 'granted' })}\n`);
      await until(() => stderr.includes('waiting for the desktop to allow remote control'), 30000, 'the tool to wait');
      await allow(someone, window, mark);
      await until(() => tool.exitCode !== null, 30000, 'the tool to finish');
      assert.equal(tool.exitCode, 0, stderr);
      assert.equal(typedText(window.since(mark).map(parse)), 'granted');
      window.stop();
      someone.leave();
    } finally {
      await other.stop();
    }
  });

  test('a grant the person stored before restores without a dialog', { skip }, async () => {
    const token = '0c1f2e3d-4b5a-6978-8796-a5b4c3d2e1f0';
    await person.tell(`seed ${token}`);
    fs.writeFileSync(tokenFile, `${token}\n`, { mode: 0o600 });
    const process = start();
    assert.equal(await process.send('prepare'), 'prepare true');
    assert.equal(await process.send(move(0.5, 0.5)), 'ok');
    assert.equal(await process.close(), 0);
  });

  test('without a session bus, or without libei, the module loads and refuses', { skip }, async () => {
    const script = `const k = require(${JSON.stringify(path.join(__dirname, '..', '..'))}); k.enable(true);
      let refused = false; try { k.event({ type: 'move', x: 0.5, y: 0.5 }); } catch { refused = true; }
      console.log(k.prepare(), refused);`;
    const run = (command, args, env) => new Promise((resolve) => {
      const child = machine.launch(command, args, { env: { XDG_STATE_HOME: state, KORVEL_INPUT_BACKEND: 'portal', ...env }, stdio: ['ignore', 'pipe', 'inherit'] });
      let out = '';
      child.stdout.on('data', (chunk) => { out += chunk; });
      child.on('exit', (code) => resolve([code, out.trim()]));
    });
    assert.deepEqual(await run('node', ['-e', script], { DBUS_SESSION_BUS_ADDRESS: 'unix:path=/run/no-bus-here' }), [0, 'false true']);
    const hidden = 'mount --bind /dev/null "$(readlink -f /usr/lib/x86_64-linux-gnu/libei.so.1)" && exec node -e "$0"';
    assert.deepEqual(await run('unshare', ['-m', '--propagation', 'unchanged', 'sh', '-c', hidden, script], {}), [0, 'false true']);
  });
}

module.exports = { portalTests, withGrantedDesktop };
