'use strict';
// Nothing stays held when a process dies, however it dies: its watchdog
// lets go of what it held within 200 ms, with no other process of ours
// connecting, on Xvfb and on headless sway; one watchdog a process, none
// for one that never holds anything, gone with its host.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { available: x11Available, sleep, until, startServer, startListener } = require('../../support/desktop');
const sway = require('../../support/sway');

const ROOT = path.join(__dirname, '..', '..');
const WATCHDOG = path.join(ROOT, 'native', 'build', 'Release', 'korvel_input_watchdog');
const built = fs.existsSync(WATCHDOG) ? false : 'the watchdog is not built';

// The watchdogs of `host` (a PID), by their command lines.
function watchdogsOf(host) {
  return fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry)).filter((pid) => {
    try {
      const argv = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      return argv[0].endsWith('korvel_input_watchdog') && argv[1] === String(host);
    } catch {
      return false;
    }
  });
}

// A process of ours that holds a letter, Shift, the right and the middle
// button, says so, then ends as `how` says. Its devices are the seat's,
// and the pointer over the window, a moment before it presses.
const HOLDS = (root = ROOT) => `
  const k = require(${JSON.stringify(root)});
  k.enable(true);
  k.prepare();
  k.event({ type: 'move', x: 0.5, y: 0.5 });
  setTimeout(() => {
    for (const command of [{ type: 'keydown', code: 'KeyA' }, { type: 'keydown', code: 'ShiftLeft' },
      { type: 'mousedown', x: 0.5, y: 0.5, button: 'right' }, { type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' }]) k.event(command);
    console.log('held');
  }, 300);
  process.stdin.on('data', (line) => {
    if (String(line).startsWith('exit')) process.exit(0);
    if (String(line).startsWith('throw')) setImmediate(() => { throw new Error('uncaught'); });
  });`;

const ENDINGS = [
  ['killed with SIGKILL', (child) => child.kill('SIGKILL')],
  // As a service manager stops a service: SIGTERM to each of its processes at once.
  ['SIGTERM to it and its watchdog at once', (child) => {
    for (const pid of [child.pid, ...watchdogsOf(child.pid)]) process.kill(Number(pid), 'SIGTERM');
  }],
  ['a normal exit', (child) => child.stdin.write('exit\n')],
  ['an uncaught exception', (child) => child.stdin.write('throw\n')],
];

// Each way to end: everything the process held is let go within 200 ms of
// its end (`nothingHeld.answer()` asks the listener what it holds,
// `nothingHeld.none(answer)` tells nothing), and its watchdog is gone.
// `display(how)` gives the environment and the question for each case.
// `root` is the package the process loads, `watchdogs` how many it has.
async function checkReleasedAfterEnd(display, endings = ENDINGS, { root = ROOT, watchdogs = 1 } = {}) {
  for (const [how, end] of endings) {
    const { env, nothingHeld, done } = await display(how);
    try {
      const child = spawn(process.execPath, ['-e', HOLDS(root)], { env, stdio: ['pipe', 'pipe', 'ignore'] });
      await new Promise((resolve) => child.stdout.once('data', resolve));
      await until(async () => !nothingHeld.none(await nothingHeld.answer()), 5000, `${how}: the presses to arrive`);
      assert.equal(watchdogsOf(child.pid).length, watchdogs, `${how}: ${watchdogs} watchdog`);
      const ended = new Promise((resolve) => child.once('exit', resolve));
      end(child);
      await ended;
      const gone = Date.now();
      let last = '';
      await until(async () => {
        last = await nothingHeld.answer();
        return nothingHeld.none(last);
      }, 2000, `${how}: everything let go`).catch((error) => {
        throw new Error(`${error.message} (the client: ${last})`);
      });
      const took = Date.now() - gone;
      assert.ok(took <= 200, `${how}: let go ${took} ms after the end`);
      await until(() => watchdogsOf(child.pid).length === 0, 2000, `${how}: the watchdog to end`);
    } finally {
      await done();
    }
  }
}

test('on X11, a process that dies holding keys and buttons has them let go within 200 ms by its watchdog', { skip: built || (!x11Available && 'Xvfb and cc are needed'), timeout: 60000 }, async () => {
  const server = await startServer({ width: 800, height: 600 });
  const listener = await startListener(server);
  try {
    await checkReleasedAfterEnd(async () => ({
      env: server.env,
      nothingHeld: { answer: () => listener.ask('held', 'held'), none: (answer) => answer === 'held keys buttons 0' },
      done: async () => {},
    }));
  } finally {
    listener.stop();
    await server.stop();
  }
});

test('with no watchdog beside the module, a normal exit and an uncaught exception let go of everything all the same', { skip: !x11Available && 'Xvfb and cc are needed', timeout: 60000 }, async (t) => {
  // The package without its watchdog program, as a packager may leave it.
  const bare = fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'korvel-no-watchdog-'));
  t.after(() => fs.rmSync(bare, { recursive: true, force: true }));
  fs.mkdirSync(path.join(bare, 'native', 'build', 'Release'), { recursive: true });
  for (const file of ['index.js', 'package.json', 'native/build/Release/korvel_input.node']) fs.copyFileSync(path.join(ROOT, file), path.join(bare, file));
  const server = await startServer({ width: 800, height: 600 });
  const listener = await startListener(server);
  try {
    // Said once on stderr at the first held press, and in status().
    const told = spawnSync(process.execPath, ['-e', `const k = require(${JSON.stringify(bare)}); k.enable(true);
      const before = k.status().watchdog; k.event({ type: 'keydown', code: 'KeyA' }); k.event({ type: 'keydown', code: 'KeyB' });
      console.log(JSON.stringify([before, k.status().watchdog]));`], { env: server.env, encoding: 'utf8' });
    assert.equal(told.status, 0, told.stderr);
    assert.deepEqual(JSON.parse(told.stdout), [{ state: 'not needed yet', detail: null },
      { state: 'missing', detail: path.join(fs.realpathSync(bare), 'native', 'build', 'Release', 'korvel_input_watchdog') }]);
    assert.equal(told.stderr.match(/korvel-input: no watchdog \(missing: /g).length, 1, told.stderr);
    await checkReleasedAfterEnd(async () => ({
      env: server.env,
      nothingHeld: { answer: () => listener.ask('held', 'held'), none: (answer) => answer === 'held keys buttons 0' },
      done: async () => {},
    }), ENDINGS.filter(([how]) => how === 'a normal exit' || how === 'an uncaught exception'), { root: bare, watchdogs: 0 });
  } finally {
    listener.stop();
    await server.stop();
  }
});

test('the watchdog holds only its channel, the standard streams and its page, which is for this user alone and of one size for good', { skip: built || (!x11Available && 'Xvfb and cc are needed'), timeout: 60000 }, async () => {
  const server = await startServer({ width: 800, height: 600 });
  try {
    // The host leaves two pipes open without close-on-exec (fds 3 and 4 of
    // the host).
    const child = spawn(process.execPath, ['-e', HOLDS()], { env: server.env, stdio: ['pipe', 'pipe', 'ignore', 'pipe', 'pipe'] });
    await new Promise((resolve) => child.stdout.once('data', resolve));
    try {
      let watchdog;
      await until(() => (watchdog = watchdogsOf(child.pid)[0]) !== undefined, 5000, 'the watchdog');
      // Its channel (0) and its page (3), and of the standard streams no more than they are.
      const held = () => fs.readdirSync(`/proc/${watchdog}/fd`).map(Number);
      await until(() => held().every((fd) => fd <= 3), 5000, 'the watchdog to close what it inherited').catch(() => {
        throw new Error(`the watchdog holds ${held().map((fd) => `${fd} ${fs.readlinkSync(`/proc/${watchdog}/fd/${fd}`)}`).join(', ')}`);
      });
      assert.ok(held().includes(0) && held().includes(3), `holds ${held()}`);
      const page = `/proc/${watchdog}/fd/3`;
      assert.equal(fs.statSync(page).mode & 0o777, 0o600);
      const opened = fs.openSync(page, 'r+');
      try {
        for (const size of [0, 1 << 20]) assert.throws(() => fs.ftruncateSync(opened, size), { code: 'EPERM' }, `resized to ${size}`);
      } finally {
        fs.closeSync(opened);
      }
    } finally {
      child.kill('SIGKILL');
    }
  } finally {
    await server.stop();
  }
});

// A compositor of its own for each case: what sway's cursor keeps of the
// buttons of a pointer that went stays with it.
// sway 1.7 now and then drops the button events of the watchdog's new
// pointer (its motion arrives, its press and release do not; seen in about
// one case in six on a loaded machine, the cause not found): the buttons
// then stay held. Each case gets up to three tries, each on a new
// compositor, and every failed try is said.
test('on sway, a process that dies holding keys and buttons has them let go within 200 ms, buttons too', { skip: built || (!sway.available && 'sway and its helpers are needed'), timeout: 120000 }, async (t) => {
  const once = (ending) => checkReleasedAfterEnd(async () => {
    const compositor = await sway.startSway({ outputs: [[800, 600]] });
    const listener = await sway.startListener(compositor);
    return {
      env: compositor.env,
      nothingHeld: { answer: () => listener.ask('held', 'held'), none: (answer) => answer === 'held keys 0 buttons 0' },
      done: async () => {
        listener.stop();
        await compositor.stop();
      },
    };
  }, [ending]);
  for (const ending of ENDINGS) {
    for (let attempt = 1; ; attempt += 1) {
      try {
        await once(ending);
        break;
      } catch (error) {
        if (attempt === 3) throw error;
        t.diagnostic(`${ending[0]}, try ${attempt}: ${error.message}`);
      }
    }
  }
});

test('one watchdog a process, started by its first held press, none for one that holds nothing; worker threads share it', { skip: built || (!x11Available && 'Xvfb and cc are needed'), timeout: 60000 }, async () => {
  const server = await startServer({ width: 800, height: 600 });
  try {
    const script = `
      const { Worker } = require('node:worker_threads');
      const k = require(${JSON.stringify(ROOT)});
      k.enable(true);
      const say = (line) => new Promise((resolve) => { console.log(line); process.stdin.once('data', resolve); });
      (async () => {
        k.event({ type: 'move', x: 0.5, y: 0.5 });
        k.event({ type: 'click', x: 0.5, y: 0.5 });
        await say('moved');
        k.event({ type: 'keydown', code: 'KeyA' });
        k.event({ type: 'keyup', code: 'KeyA' });
        await say('pressed');
        const worker = new Worker(\`const k = require(${JSON.stringify(ROOT)}); k.enable(true);
          k.event({ type: 'mousedown', x: 0.5, y: 0.5 }); k.event({ type: 'mouseup', x: 0.5, y: 0.5 });\`, { eval: true });
        await new Promise((resolve) => worker.once('exit', resolve));
        await say('worker');
      })();`;
    const child = spawn(process.execPath, ['-e', script], { env: server.env, stdio: ['pipe', 'pipe', 'inherit'] });
    const lines = [];
    child.stdout.on('data', (chunk) => lines.push(...String(chunk).split('\n').filter(Boolean)));
    const at = async (line) => {
      await until(() => lines.includes(line), 10000, line);
      await sleep(100);
      const count = watchdogsOf(child.pid).length;
      child.stdin.write('go\n');
      return count;
    };
    assert.equal(await at('moved'), 0, 'no watchdog before anything is held');
    assert.equal(await at('pressed'), 1, 'one once a key was held');
    assert.equal(await at('worker'), 1, 'still one after a worker held a button');
    child.stdin.end();
    await until(() => child.exitCode !== null, 10000, 'the host to end');
    await until(() => watchdogsOf(child.pid).length === 0, 2000, 'the watchdog to end with its host');
  } finally {
    await server.stop();
  }
});
