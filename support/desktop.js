'use strict';
// A private X server (Xvfb) and our listening X client, for end-to-end tests.
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const which = (command) => spawnSync('sh', ['-c', `command -v ${command}`]).status === 0;
const available = which('Xvfb') && which('cc');
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(predicate, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(5);
  }
}

// `child` once it has printed "ready" on its stdout (piped); throws, with
// what it printed, when it ends first or `what` takes over `timeoutMs`.
async function whenReady(child, what, timeoutMs = 10000) {
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  await until(() => out.includes('ready') || child.exitCode !== null, timeoutMs, what);
  if (child.exitCode !== null) throw new Error(`${what}: it ended (${child.exitCode}) ${out}`);
  return child;
}

// What a client holds (`read`) once it is `expected`, or has not changed
// for a second (on a loaded machine the keys arrive over some time).
async function settledIn(read, expected, what) {
  let last = null;
  let since = Date.now();
  await until(async () => {
    const now = await read();
    if (now !== last) since = Date.now();
    last = now;
    return now === expected || Date.now() - since > 1000;
  }, 60000, `${what} to settle`);
  return last;
}

function freeDisplay() {
  for (let number = 140 + (process.pid % 200); ; number += 1) {
    if (!fs.existsSync(`/tmp/.X${number}-lock`) && !fs.existsSync(`/tmp/.X11-unix/X${number}`)) return number;
  }
}

// Starts Xvfb -noreset on a display of our own, of the size asked for, with
// further X screens of the sizes in `screens`.
async function startServer({ width = 1000, height = 700, number = freeDisplay(), screens = [] } = {}) {
  const sizes = [[width, height], ...screens].flatMap(([w, h], index) => ['-screen', String(index), `${w}x${h}x24`]);
  const server = spawn('Xvfb', [`:${number}`, ...sizes, '-noreset', '-nolisten', 'tcp'], {
    stdio: 'ignore',
  });
  const display = `:${number}`;
  await until(() => fs.existsSync(`/tmp/.X11-unix/X${number}`) || server.exitCode !== null, 10000, `Xvfb ${display}`);
  if (server.exitCode !== null) throw new Error(`Xvfb ${display} did not start`);
  const env = { ...process.env, DISPLAY: display };
  return {
    display,
    number,
    width,
    height,
    env,
    pid: server.pid,
    run(command, args) {
      const result = spawnSync(command, args, { env, encoding: 'utf8' });
      if (result.status !== 0) throw new Error(`${command} ${args.join(' ')}: ${result.stderr}`);
      return result.stdout;
    },
    async stop() {
      if (server.exitCode === null) {
        server.kill('SIGTERM');
        await until(() => server.exitCode !== null || server.signalCode !== null, 10000, 'Xvfb to stop');
      }
    },
  };
}

let listenerBinary;
function buildListener() {
  if (listenerBinary) return listenerBinary;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-listener-'));
  listenerBinary = path.join(dir, 'listener');
  const result = spawnSync('cc', ['-O2', '-o', listenerBinary, path.join(__dirname, 'fixtures', 'listener.c'), '-lX11'], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`listener did not build: ${result.stderr}`);
  return listenerBinary;
}

// A listening client of ours (`binary`), one line for each input. It writes
// to a file: a pipe to this process would stall it whenever the test is busy
// inside a synchronous call, and a stalled client lags behind.
// `launch` starts it (spawn's arguments); elsewhere than here, for one.
async function listenTo(binary, args, env, what, launch = spawn) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-listened-'));
  const file = path.join(dir, 'lines');
  const out = fs.openSync(file, 'w');
  const child = launch(binary, args, { env, stdio: ['pipe', out, 'inherit'] });
  fs.closeSync(out);
  const read = () => fs.readFileSync(file, 'utf8').split('\n').slice(0, -1);
  await until(() => read().some((line) => line === 'ready' || line.startsWith('ready @')) || child.exitCode !== null, 10000, what);
  if (child.exitCode !== null) throw new Error(`${what} did not start`);
  return {
    get lines() {
      return read();
    },
    mark: () => read().length,
    since: (mark) => read().slice(mark),
    async ask(command, answer) {
      const mark = read().length;
      child.stdin.write(`${command}\n`);
      return until(() => read().slice(mark).find((line) => line.startsWith(answer)), 5000, command);
    },
    stop() {
      child.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Our X client: one window over the screen.
const startListener = (server, args = []) => listenTo(buildListener(), args, server.env, 'the listener');

// Parsed listener lines: keys and buttons, with what they carried.
function parse(line) {
  const [kind, ...rest] = line.split(' ');
  if (kind === 'motion') return { kind, x: Number(rest[0]), y: Number(rest[1]), state: Number(rest[2]) };
  if (kind === 'button') return { kind, button: Number(rest[0]), down: rest[1] === 'down', x: Number(rest[2]), y: Number(rest[3]), state: Number(rest[4]) };
  if (kind === 'key') return { kind, down: rest[0] === 'down', keycode: Number(rest[1]), state: Number(rest[2]), keysym: parseInt(rest[3], 16) };
  if (kind === 'relative') return { kind, dx: Number(rest[0]), dy: Number(rest[1]) };
  return { kind: line };
}

const KEYSYM_TEXT = { 0xff0d: '\n', 0xff09: '\t' };
// The text a run of key presses typed, as an X client decodes it.
function typedText(events) {
  let text = '';
  for (const event of events) {
    if (event.kind !== 'key' || !event.down) continue;
    const { keysym } = event;
    if (KEYSYM_TEXT[keysym]) text += KEYSYM_TEXT[keysym];
    else if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff)) text += String.fromCodePoint(keysym);
    else if (keysym >= 0x1000000) text += String.fromCodePoint(keysym - 0x1000000);
    // The currency keysyms (EuroSign among them) are their code points.
    else if (keysym >= 0x20a0 && keysym <= 0x20ac) text += String.fromCodePoint(keysym);
    // Modifier keys, and the level and group shifts (AltGr).
    else if ((keysym >= 0xffe1 && keysym <= 0xffee) || (keysym >= 0xfe01 && keysym <= 0xfe0f)) continue;
    else text += `<0x${keysym.toString(16)}>`;
  }
  return text;
}

// The events of one kind; the buttons as [button, down, x, y].
const only = (events, kind) => events.filter((event) => event.kind === kind);
const buttons = (events) => only(events, 'button').map((e) => [e.button, e.down, e.x, e.y]);

// Runs `act`, which sends commands through `send`, then two sentinel moves to
// corners of `area` (the main display); answers what the listener received
// before them.
async function record(listener, send, act, area) {
  const mark = listener.mark();
  await act();
  await send({ type: 'move', x: 1, y: 0 });
  await send({ type: 'move', x: 0, y: 1 });
  const at = (event, x, y) => event.kind === 'motion' && event.x === x && event.y === y;
  return until(() => {
    // The relative motion a Wayland compositor sends beside each motion
    // is not what these checks count.
    const seen = listener.since(mark).map(parse).filter((event) => event.kind !== 'relative');
    const last = seen.length - 1;
    const ends = last >= 1 && at(seen[last], area.x, area.y + area.height - 1) &&
      at(seen[last - 1], area.x + area.width - 1, area.y);
    return ends && seen.slice(0, last - 1);
  }, 30000, 'the sentinel moves');
}

// A separate node process using the module, answering one line per command
// ("ok", or "refused" and the message; "prepare" answers prepare(),
// "displays" displays() as JSON, "why" lastRefusal() as JSON), started
// by `launch` (spawn's arguments) with `node` for the Node that runs it.
function client(env, { stderr = 'inherit', launch = spawn, node = process.execPath } = {}) {
  const script = `
    const korvel = require(${JSON.stringify(path.join(__dirname, '..'))});
    korvel.enable(true);
    const readline = require('node:readline');
    readline.createInterface({ input: process.stdin }).on('line', (line) => {
      if (line === 'prepare') return console.log('prepare ' + korvel.prepare());
      if (line === 'displays') return console.log('displays ' + JSON.stringify(korvel.displays()));
      if (line === 'why') return console.log('why ' + JSON.stringify(korvel.lastRefusal()));
      try {
        korvel.event(JSON.parse(line));
        console.log('ok');
      } catch (error) {
        console.log('refused ' + error.message);
      }
    });`;
  const child = launch(node, ['-e', script], { env, stdio: ['pipe', 'pipe', stderr === 'inherit' ? 'inherit' : 'pipe'] });
  const lines = [];
  let errors = '';
  if (child.stderr) child.stderr.on('data', (chunk) => { errors += chunk; });
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => lines.push(...chunk.split('\n').filter(Boolean)));
  return {
    child,
    get stderr() {
      return errors;
    },
    async send(line) {
      const before = lines.length;
      child.stdin.write(`${line}\n`);
      return until(() => lines.length > before && lines[before], 30000, line);
    },
    async close() {
      child.stdin.end();
      await until(() => child.exitCode !== null, 10000, 'the client to exit');
      return child.exitCode;
    },
  };
}

module.exports = { available, which, sleep, until, whenReady, settledIn, startServer, listenTo, startListener, parse, typedText, only, buttons, record, client };
