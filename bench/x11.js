'use strict';
// Calls per second on one Xvfb with one listening X client: this module,
// robotjs (if it can be loaded), and a floor of bare XTest requests from C.
// Each batch is closed by two sentinel moves that the listener must see, so
// requests still queued when the calls return count too.
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const os = require('node:os');
const fs = require('node:fs');
const { loadPeer } = require('./peers');
const { available, until, startServer, startListener, parse, typedText } = require('../support/desktop');

const W = 1280;
const H = 800;
const { ASCII, MIXED, CJK } = require('../support/texts');
const { timeBatch, printTable, wrongCharacters, pointerCalls, heldInputCalls } = require('./harness');

function buildFloor() {
  const binary = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-floor-')), 'xtest_floor');
  const result = spawnSync('cc', ['-O2', '-o', binary, path.join(__dirname, 'fixtures', 'xtest_floor.c'), '-lxcb', '-lxcb-xtest'], { encoding: 'utf8' });
  return result.status === 0 ? binary : null;
}

async function main() {
  if (!available) {
    console.log('x11 benchmark skipped: Xvfb and cc are needed');
    return;
  }
  const server = await startServer({ width: W, height: H });
  const listener = await startListener(server, ['--quiet']);
  process.env.DISPLAY = server.display;
  const korvel = require('..');
  korvel.enable(true);
  const robot = loadPeer('robotjs', '0.9.1');
  if (robot) {
    robot.setMouseDelay(0);
    robot.setKeyboardDelay(0);
  } else {
    console.log('only our figures and the floor');
  }
  const floorBinary = buildFloor();
  const floor = floorBinary && spawn(floorBinary, [], { env: server.env, stdio: ['pipe', 'pipe', 'inherit'] });
  if (floor) await new Promise((resolve) => floor.stdout.once('data', resolve));

  const origins = () => listener.lines.filter((line) => line.startsWith('motion 0 0')).length;
  const ours = {
    ...pointerCalls(korvel, W, H),
    // The same move, naming its display (the screen's one monitor).
    moveOn: (i) => korvel.event({ type: 'move', x: (100 + (i % 2)) / (W - 1), y: 100 / (H - 1), display: 'screen' }),
    click: () => korvel.event({ type: 'click', x: 200 / (W - 1), y: 200 / (H - 1) }),
    key: () => korvel.event({ type: 'key', key: 'a', modifiers: ['shift'] }),
    text: (text) => korvel.event({ type: 'text', text }),
    ...heldInputCalls(korvel, { x: 200 / (W - 1), y: 200 / (H - 1) }),
  };
  const robotjs = robot && {
    sentinel() {
      robot.moveMouse(5, 5);
      robot.moveMouse(0, 0);
    },
    move: (i) => robot.moveMouse(100 + (i % 2), 100),
    click: () => {
      robot.moveMouse(200, 200);
      robot.mouseClick();
    },
    key: () => robot.keyTap('a', 'shift'),
    text: (text) => robot.typeString(text),
  };

  async function time(tool, run, count) {
    const before = origins();
    return timeBatch(count, () => {
      for (let i = 0; i < count; i += 1) run(i);
      tool.sentinel();
    }, () => origins() > before);
  }
  async function timeFloor(what, count) {
    const before = origins();
    return timeBatch(count, () => floor.stdin.write(`${what} ${count}\n`), () => origins() > before, 'the floor sentinel');
  }
  async function typed(tool, text) {
    const mark = listener.mark();
    tool.text(text);
    const before = origins();
    tool.sentinel();
    await until(() => origins() > before, 120000, 'the sentinel');
    return typedText(listener.since(mark).map(parse));
  }

  // A text with characters outside the layout waits for its spare keys to
  // be claimed and mapped: from cold (the first such text of the process),
  // right after, and after a pause long enough for the keys to be given
  // back (below).
  const oneText = async (text) => {
    const started = process.hrtime.bigint();
    await time(ours, () => ours.text(text), 1);
    return Number(process.hrtime.bigint() - started) / 1e6;
  };
  const cold = await oneText(MIXED);
  const warm = await oneText(MIXED);

  const rows = [
    ['move', 20000, 'move'],
    ['moveby', 20000, 'moveby'],
    ['click', 5000, 'click'],
    ['key with shift', 5000, 'key'],
    ['ASCII text, 256', 40, 'text', ASCII, 'ascii'],
    ['keydown+keyup', 5000, 'keypair'],
    ['mousedown+up', 5000, 'buttonpair'],
    ['wheel, 2 axes', 5000, 'wheel'],
  ];
  const table = [];
  for (const [label, count, kind, text, floorName] of rows) {
    const run = (tool) => (text ? () => tool.text(text) : tool[kind]);
    // Once to warm up (the keymap, the spare keys), then measured.
    await time(ours, run(ours), Math.ceil(count / 10));
    const our = await time(ours, run(ours), count);
    const theirs = robotjs && robotjs[kind] ? await time(robotjs, run(robotjs), count) : NaN;
    const base = floor ? await timeFloor(floorName || kind, count) : NaN;
    table.push([label, our, theirs, base, our / theirs, base / our]);
  }
  printTable(`X11 on Xvfb ${W}x${H}, one listening client; calls per second (higher is better)`, ['call', 'ours', 'robotjs', 'floor', 'ours/robotjs', 'floor/ours'], table);
  // Naming the display costs a look at the display list: alternated with
  // plain moves in this run, the median of five rounds each.
  const plain = [];
  const named = [];
  for (let round = 0; round < 5; round += 1) {
    plain.push(await time(ours, ours.move, 20000));
    named.push(await time(ours, ours.moveOn, 20000));
  }
  const median = (values) => values.slice().sort((a, b) => a - b)[2];
  console.log(`move naming its display: ${median(named).toFixed(0)} calls per second, a plain move ${median(plain).toFixed(0)}: ` +
    `plain/named ${(median(plain) / median(named)).toFixed(2)} (goal: at most 1.10)`);
  // After the rows' bursts a lagging client is seconds behind, and new
  // mappings wait for it: a pause first, as the idle case needs anyway.
  await new Promise((resolve) => setTimeout(resolve, 6000));
  const idle = await oneText(MIXED);
  console.log('');
  console.log(`mixed text, 256 units, one call: ${cold.toFixed(0)} ms from cold, ${warm.toFixed(0)} ms right after, ${idle.toFixed(0)} ms after 6 s idle`);
  console.log('');
  console.log('characters that arrived wrong, of 256 units sent');
  for (const [label, text] of [['ASCII', ASCII], ['mixed', MIXED], ['CJK', CJK]]) {
    const our = wrongCharacters(text, await typed(ours, text));
    const theirs = robotjs ? wrongCharacters(text, await typed(robotjs, text)) : 'n/a';
    console.log(`${label.padEnd(8)} ours ${our}   robotjs ${theirs}`);
  }
  // 256 distinct CJK characters, from cold in a process of their own
  // (nothing claimed or mapped yet), and again right after.
  const timed = spawnSync(process.execPath, ['-e', `
    const korvel = require(${JSON.stringify(path.join(__dirname, '..'))});
    korvel.enable(true);
    const times = [];
    for (let i = 0; i < 2; i += 1) {
      const started = process.hrtime.bigint();
      korvel.event({ type: 'text', text: ${JSON.stringify(CJK)} });
      times.push(Number(process.hrtime.bigint() - started) / 1e6);
    }
    console.log(times.map((ms) => ms.toFixed(0)).join(' '));
  `], { env: server.env, encoding: 'utf8' });
  const [fromCold, rightAfter] = timed.stdout.trim().split(' ');
  console.log(`256 distinct CJK characters, one call: ${fromCold} ms from cold, ${rightAfter} ms right after (${(1000 / Number(fromCold)).toFixed(2)} calls a second from cold)`);
  for (const [label, text] of [['mixed', MIXED], ['CJK', CJK]]) {
    const rate = await time(ours, () => ours.text(text), 5);
    console.log(`${label} text, 256 units: ours ${rate.toFixed(2)} calls per second (characters beyond the spare keys wait for a lagging client)`);
  }

  if (floor) floor.stdin.end();
  listener.stop();
  // Stopped once we have exited: robotjs's Xlib connection would end the
  // process with an I/O error if the server went away first.
  spawn('sh', ['-c', `sleep 2; kill ${server.pid}`], { detached: true, stdio: 'ignore' }).unref();
  process.exit(0);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
