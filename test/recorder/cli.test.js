'use strict';
// The command line tool, run as a subprocess against the recording stand-in.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

const ROOT = path.join(__dirname, '..', '..');
const BIN = path.join(ROOT, 'bin', 'korvel-input.js');
const { MESSAGE } = require('../../support/refusal');
const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-cli-'));
test.after(() => fs.rmSync(dir, { recursive: true, force: true }));

// Runs the tool; answers its status, stderr and what it posted.
function tool(args, { input, env = {} } = {}) {
  const dump = path.join(dir, `posted-${process.hrtime.bigint()}.json`);
  const result = spawnSync(process.execPath, ['--require', path.join(__dirname, '..', '..', 'support', 'fixtures', 'dump-posted.js'), BIN, ...args], {
    input,
    encoding: 'utf8',
    env: { ...process.env, KORVEL_INPUT_RECORDER: '1', KORVEL_DUMP_POSTED: dump, ...env },
    maxBuffer: 64 * 1024 * 1024,
  });
  const { posted, maxRSS } = fs.existsSync(dump) ? JSON.parse(fs.readFileSync(dump, 'utf8')) : {};
  return { status: result.status, stdout: result.stdout, stderr: result.stderr, posted, maxRSS };
}

const lines = (...commands) => commands.map((c) => (typeof c === 'string' ? c : JSON.stringify(c))).join('\n');

test('commands run in order from standard input and from a file', () => {
  const input = lines({ type: 'move', x: 0, y: 0 }, '', { type: 'text', text: 'hé' }, { type: 'key', key: 'enter' }, '   ', { type: 'move', x: 1, y: 1 });
  const fromStdin = tool([], { input: `${input}\n` });
  assert.equal(fromStdin.status, 0, fromStdin.stderr);
  assert.deepEqual(fromStdin.posted.map((e) => e.kind), ['mouse', 'key', 'key', 'key', 'key', 'mouse']);
  assert.deepEqual([fromStdin.posted[0].x, fromStdin.posted[5].x], [0, 799]);
  assert.match(fromStdin.stderr, /^korvel-input: 4 carried out, 0 refused, 0 malformed in \d+\.\d\d s\n$/);

  const file = path.join(dir, 'session.ndjson');
  fs.writeFileSync(file, input.replace(/\n/g, '\r\n')); // CR LF, and no final line end
  const fromFile = tool([file, '--quiet']);
  assert.equal(fromFile.status, 0);
  assert.equal(fromFile.stderr, '');
  assert.deepEqual(fromFile.posted, fromStdin.posted);
});

test('held input runs through the tool, and what a session holds comes up when it ends', () => {
  const input = lines({ type: 'keydown', code: 'ShiftLeft' }, { type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' },
    { type: 'wheel', x: 0.5, y: 0.5, dx: 1 }, { type: 'keydown', code: 'Nope' });
  const result = tool([], { input });
  assert.equal(result.status, 1, result.stderr);
  assert.match(result.stderr, /line 4: .*3 carried out, 1 refused/s);
  // The last pressed first: the middle button, then Shift.
  assert.deepEqual(result.posted.slice(-2).map((e) => [e.kind, e.type, e.down]), [['mouse', 26, undefined], ['key', 12, false]]);
});

test('moveby runs through the tool as relative motion', () => {
  const result = tool([], { input: lines({ type: 'move', x: 0.5, y: 0.5 }, { type: 'moveby', dx: 12, dy: -4 }, { type: 'moveby', dx: 0, dy: 0 }, { type: 'moveby', dx: 1 }) });
  assert.equal(result.status, 1, result.stderr);
  assert.match(result.stderr, /line 4: .*3 carried out, 1 refused/s);
  assert.deepEqual(result.posted.slice(-1).map((e) => [e.type, e.deltaX, e.deltaY]), [[5, 12, -4]]);
});

test('a file that starts with a byte order mark runs from its first line', () => {
  const file = path.join(dir, 'marked.ndjson');
  fs.writeFileSync(file, `\uFEFF${lines({ type: 'move', x: 0, y: 0 }, { type: 'move', x: 1, y: 1 })}\n`);
  const result = tool([file]);
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(result.posted.map((e) => e.x), [0, 799]);
});

test('a reader of its messages that goes away does not stop the commands', { skip: process.platform === 'win32' && 'needs a POSIX shell' }, () => {
  const input = `${lines('not json', ...Array.from({ length: 200 }, () => ({ type: 'move', x: 1, y: 1 })), 'also not json')}\n`;
  const dump = path.join(dir, `posted-closed-${process.hrtime.bigint()}.json`);
  // stderr goes to a pipe whose reader has already gone (head -c 0).
  const script = `"$0" --require "$1" "$2" 2>&1 >/dev/null | head -c 0; exit "\${PIPESTATUS[0]}"`;
  const result = spawnSync('bash', ['-c', script, process.execPath, path.join(__dirname, '..', '..', 'support', 'fixtures', 'dump-posted.js'), BIN], {
    input,
    encoding: 'utf8',
    env: { ...process.env, KORVEL_INPUT_RECORDER: '1', KORVEL_DUMP_POSTED: dump },
  });
  assert.equal(result.status, 1, result.stderr);
  assert.equal(JSON.parse(fs.readFileSync(dump, 'utf8')).posted.length, 200);
});

test('bad lines are reported by number and cause, and the rest still runs', () => {
  const big = JSON.stringify({ type: 'text', text: 'a'.repeat(1024 * 1024) });
  const input = lines(
    { type: 'move', x: 0.5, y: 0.5 },
    'not json',
    '[1, 2]',
    '"move"',
    'null',
    big,
    { wait: 60001 },
    { wait: 'soon' },
    { type: 'move', x: 2, y: 0 },
    { type: 'click', x: 0.5, y: 0.5 },
  );
  const result = tool([], { input });
  assert.equal(result.status, 1);
  const errors = result.stderr.trim().split('\n');
  assert.deepEqual(errors.slice(0, -1).map((line) => line.replace(/ \(.*\)$/, '')), [
    'korvel-input: line 2: not JSON',
    'korvel-input: line 3: not a JSON object',
    'korvel-input: line 4: not a JSON object',
    'korvel-input: line 5: not a JSON object',
    'korvel-input: line 6: longer than 1 MiB',
    'korvel-input: line 7: wait takes milliseconds from 0 to 60000',
    'korvel-input: line 8: wait takes milliseconds from 0 to 60000',
    `korvel-input: line 9: ${MESSAGE}`,
  ]);
  assert.match(errors.at(-1), /2 carried out, 1 refused, 7 malformed/);
  assert.deepEqual(result.posted.map((e) => e.type), [5, 1, 2]);
});

test('waits and --delay pause between commands', () => {
  const started = Date.now();
  const result = tool(['--delay', '100'], { input: lines({ type: 'move', x: 0, y: 0 }, { wait: 150 }, { type: 'move', x: 1, y: 1 }, { type: 'move', x: 0, y: 1 }) });
  assert.equal(result.status, 0, result.stderr);
  assert.equal(result.posted.length, 3);
  assert.ok(Date.now() - started >= 350, 'one wait and two delays');
});

test('input is streamed: a long session runs, a huge line is never held whole', () => {
  const file = path.join(dir, 'long.ndjson');
  const line = `${JSON.stringify({ type: 'move', x: 0.5, y: 0.5 })}\n`;
  fs.writeFileSync(file, line.repeat(100000));
  const long = tool([file]);
  assert.equal(long.status, 0, long.stderr);
  assert.equal(long.posted.length, 100000);

  const huge = path.join(dir, 'huge.ndjson');
  const chunk = Buffer.alloc(1024 * 1024, 'a');
  const fd = fs.openSync(huge, 'w');
  fs.writeSync(fd, '{"type":"text","text":"');
  for (let i = 0; i < 256; i += 1) fs.writeSync(fd, chunk);
  fs.writeSync(fd, `"}\n${line}`);
  fs.closeSync(fd);
  const result = tool([huge]);
  assert.equal(result.status, 1);
  assert.match(result.stderr, /line 1: longer than 1 MiB/);
  assert.equal(result.posted.length, 1);
  // Against the long session's peak: far less than the 256 MiB of the line.
  assert.ok(result.maxRSS < long.maxRSS + 64 * 1024, `peak memory ${result.maxRSS} KiB for a 256 MiB line, ${long.maxRSS} KiB without`);
});

test('--displays prints the displays as JSON and carries out nothing, even with commands waiting', () => {
  const result = tool(['--displays'], { input: lines({ type: 'move', x: 0, y: 0 }) });
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(JSON.parse(result.stdout), [{ id: 1, x: 0, y: 0, width: 800, height: 600, scale: 1, main: true }]);
  assert.deepEqual(result.posted, []);
});

test('--status prints status() as JSON and carries out nothing', () => {
  const result = tool(['--status'], { input: lines({ type: 'move', x: 0, y: 0 }) });
  assert.equal(result.status, 0, result.stderr);
  assert.deepEqual(JSON.parse(result.stdout), { backend: 'recorder', enabled: false, permitted: true, watchdog: { state: 'none', detail: 'the recorder posts nothing' } });
  assert.deepEqual(result.posted, []);
});

test('usage errors, --help and --version', () => {
  for (const args of [['--delay'], ['--delay', 'x'], ['--delay', '60001'], ['--frobnicate'], ['a', 'b'], [path.join(dir, 'missing.ndjson')]]) {
    const result = tool(args, { input: '' });
    assert.equal(result.status, 2, args.join(' '));
    assert.match(result.stderr, /^korvel-input: /);
  }
  const help = tool(['--help']);
  assert.equal(help.status, 0);
  assert.match(help.stdout, /^Usage: korvel-input/);
  assert.equal(tool(['--version']).stdout.trim(), require('../../package.json').version);
});

test('without permission the tool says what to do and reads nothing', (t) => {
  const env = { ...process.env };
  for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'XDG_SESSION_TYPE', 'KORVEL_INPUT_RECORDER']) delete env[name];
  // A hosted Mac may have granted Accessibility to the runner, and node with it.
  const trusted = spawnSync(process.execPath, ['-e', 'console.log(require(process.argv[1]).prepare())', path.join(__dirname, '..', '..')], { encoding: 'utf8', env });
  assert.equal(trusted.status, 0, trusted.stderr);
  const result = spawnSync(process.execPath, [BIN], { input: lines({ type: 'move', x: 0.5, y: 0.5 }), encoding: 'utf8', env });
  if (trusted.stdout.trim() === 'true') {
    t.diagnostic('this machine grants input to node: the refusal cannot be shown, the move is carried out');
    assert.equal(result.status, 0, result.stderr);
    return;
  }
  assert.equal(result.status, 2);
  assert.match(result.stderr, { darwin: /Accessibility/, win32: /secure desktop/ }[process.platform] || /set DISPLAY/i);
});
