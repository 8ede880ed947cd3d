#!/usr/bin/env node
'use strict';
// Reads input commands as newline-delimited JSON and carries them out in
// order, one line at a time, so a session of any length runs in constant memory.
const fs = require('node:fs');
const path = require('node:path');
const { setTimeout: sleep } = require('node:timers/promises');

const MAX_LINE_BYTES = 1024 * 1024;
const MAX_WAIT_MS = 60000;
// A process that ends right after posting can lose its last events (macOS).
const SETTLE_MS = 50;

const USAGE = `Usage: korvel-input [options] [FILE]

Carries out input commands, one JSON object per line, read from FILE or
standard input. Besides the commands of the module ("move", "click", "drag",
"scroll", "text", "key", "keydown", "keyup", "mousedown", "mouseup", "wheel",
"release", "moveby"), a line may be {"wait": MS} to pause (0 to ${MAX_WAIT_MS}). What
the commands hold is let go of when the tool ends.

Options:
  --delay MS   pause MS milliseconds between commands (0 to ${MAX_WAIT_MS})
  --quiet      print nothing but errors
  --displays   print the displays (their ids, bounds, scales, which is
               main) as JSON and carry out no commands
  --status     print status() (the route, whether input is on and
               permitted, the watchdog) as JSON and carry out no commands
  --help       show this help
  --version    show the version

Exit status: 0 when every command was carried out, 1 when any was refused
or malformed, 2 for a usage error or when input cannot be injected here.`;

class UsageError extends Error {}

function parseArguments(argv) {
  const options = { delay: 0, quiet: false, file: null };
  for (let i = 0; i < argv.length; i += 1) {
    const argument = argv[i];
    if (argument === '--help' || argument === '-h') return { help: true };
    if (argument === '--version' || argument === '-v') return { version: true };
    if (argument === '--quiet' || argument === '-q') options.quiet = true;
    else if (argument === '--displays') options.displays = true;
    else if (argument === '--status') options.status = true;
    else if (argument === '--delay' || argument.startsWith('--delay=')) {
      const value = argument.includes('=') ? argument.slice(8) : argv[(i += 1)];
      if (value === undefined || !/^\d+(\.\d+)?$/.test(value) || Number(value) > MAX_WAIT_MS) {
        throw new UsageError(`--delay takes milliseconds from 0 to ${MAX_WAIT_MS}`);
      }
      options.delay = Number(value);
    } else if (argument === '-') options.file = '-';
    else if (argument.startsWith('-')) throw new UsageError(`unknown option ${argument}`);
    else if (options.file !== null) throw new UsageError('only one FILE may be given');
    else options.file = argument;
  }
  return options;
}

function loadModule() {
  // The tests drive the recording stand-in instead of the real input system.
  if (process.env.KORVEL_INPUT_RECORDER === '1') {
    return require(path.join(__dirname, '..', 'recorder'));
  }
  return require('..');
}

// In a Wayland session the desktop may ask the person first (the portal's
// remote-control dialog); it goes when this process does, so the tool waits
// for the answer.
const CONSENT_WAIT_MS = 60000;
const waylandSession = () => process.platform === 'linux' &&
  (Boolean(process.env.WAYLAND_DISPLAY) || process.env.XDG_SESSION_TYPE === 'wayland');

function untrustedAdvice() {
  if (process.platform === 'darwin') {
    return 'this process may not control the computer. Allow the app that runs it (your terminal, say) in System Settings > Privacy & Security > Accessibility, then run again.';
  }
  if (process.platform === 'win32') {
    return 'input cannot reach the desktop now: the secure desktop (a UAC prompt, the lock screen) has it. Run again once it is gone.';
  }
  if (waylandSession()) {
    return 'the desktop did not allow remote control (its dialog was refused or not answered in time, or this Wayland session offers no input route). Run again to be asked again.';
  }
  return 'no X display is reachable. Set DISPLAY to a running X server (for example DISPLAY=:0) and run again.';
}

async function permitted(korvel) {
  if (korvel.prepare()) return true;
  if (!waylandSession()) return false;
  process.stderr.write(`korvel-input: waiting for the desktop to allow remote control: answer its dialog (up to ${CONSENT_WAIT_MS / 1000} s).\n`);
  const deadline = Date.now() + CONSENT_WAIT_MS;
  while (Date.now() < deadline) {
    await sleep(250);
    if (korvel.prepare()) return true;
  }
  return false;
}

const decode = (parts, length) => Buffer.concat(parts, length).toString('utf8').replace(/\r$/, '');

// Yields each line of the stream with its number; a line over the limit is
// yielded as null, without ever being held whole.
async function* lines(stream) {
  let parts = [];
  let length = 0;
  let oversized = false;
  let number = 0;
  for await (const chunk of stream) {
    let start = 0;
    for (let end = chunk.indexOf(10); end !== -1; end = chunk.indexOf(10, start)) {
      const piece = chunk.subarray(start, end);
      number += 1;
      if (oversized || length + piece.length > MAX_LINE_BYTES) {
        yield { number, text: null };
      } else {
        parts.push(piece);
        yield { number, text: decode(parts, length + piece.length) };
      }
      parts = [];
      length = 0;
      oversized = false;
      start = end + 1;
    }
    const rest = chunk.subarray(start);
    if (oversized || length + rest.length > MAX_LINE_BYTES) {
      oversized = true;
      parts = [];
      length = 0;
    } else if (rest.length > 0) {
      parts.push(Buffer.from(rest));
      length += rest.length;
    }
  }
  if (oversized) yield { number: number + 1, text: null };
  else if (length > 0) yield { number: number + 1, text: decode(parts, length) };
}

// Ctrl-C or a SIGTERM ends the session after the command under way: the
// input stops being read and the process ends normally, so that the module
// lets go of every key and button and clears its spare keys on the way out.
const SIGNAL_STATUS = { SIGINT: 130, SIGTERM: 143 };
const stopping = new AbortController();

function stopOn(stream) {
  for (const signal of Object.keys(SIGNAL_STATUS)) {
    process.on(signal, () => {
      if (stopping.signal.aborted) return;
      stopping.abort(signal);
      stream.destroy();
    });
  }
}

const pause = (ms) => sleep(ms, undefined, { signal: stopping.signal }).catch(() => {});

async function run(options, korvel) {
  const stream = options.file === null || options.file === '-' ? process.stdin : fs.createReadStream(options.file);
  stopOn(stream);
  const counts = { carried: 0, refused: 0, malformed: 0 };
  const fail = (number, cause, kind) => {
    counts[kind] += 1;
    process.stderr.write(`korvel-input: line ${number}: ${cause}\n`);
  };
  let commandsSeen = 0;
  for await (const { number, text: line } of lines(stream)) {
    if (stopping.signal.aborted) break;
    // A byte order mark, as some editors write, is not part of the first line.
    const text = number === 1 && line !== null ? line.replace(/^\uFEFF/, '') : line;
    if (text === null) {
      fail(number, 'longer than 1 MiB', 'malformed');
      continue;
    }
    if (text.trim() === '') continue;
    let value;
    try {
      value = JSON.parse(text);
    } catch (error) {
      fail(number, `not JSON (${error.message})`, 'malformed');
      continue;
    }
    if (value === null || typeof value !== 'object' || Array.isArray(value)) {
      fail(number, 'not a JSON object', 'malformed');
      continue;
    }
    if (Object.prototype.hasOwnProperty.call(value, 'wait')) {
      const ms = value.wait;
      if (typeof ms !== 'number' || !(ms >= 0 && ms <= MAX_WAIT_MS)) {
        fail(number, `wait takes milliseconds from 0 to ${MAX_WAIT_MS}`, 'malformed');
      } else {
        await pause(ms);
      }
      continue;
    }
    if (commandsSeen > 0 && options.delay > 0) await pause(options.delay);
    // A turn of the event loop, so that a signal is seen between commands
    // even when many lines came in one read.
    await new Promise(setImmediate);
    if (stopping.signal.aborted) break;
    commandsSeen += 1;
    try {
      korvel.event(value);
      counts.carried += 1;
    } catch (error) {
      // Beside the one message, why: korvel.lastRefusal().
      const why = korvel.lastRefusal && korvel.lastRefusal();
      fail(number, why ? `${error.message} (${why.reason}${why.property ? `: ${why.property}` : ''})` : error.message, 'refused');
    }
  }
  return counts;
}

async function main() {
  let options;
  try {
    options = parseArguments(process.argv.slice(2));
  } catch (error) {
    if (!(error instanceof UsageError)) throw error;
    process.stderr.write(`korvel-input: ${error.message}\n\n${USAGE}\n`);
    return 2;
  }
  if (options.help) {
    process.stdout.write(`${USAGE}\n`);
    return 0;
  }
  if (options.version) {
    process.stdout.write(`${require('../package.json').version}\n`);
    return 0;
  }
  if (options.file !== null && options.file !== '-' && !fs.existsSync(options.file)) {
    process.stderr.write(`korvel-input: cannot read ${options.file}: no such file\n`);
    return 2;
  }
  const korvel = loadModule();
  if (options.displays) {
    process.stdout.write(`${JSON.stringify(korvel.displays(), null, 2)}\n`);
    return 0;
  }
  if (options.status) {
    process.stdout.write(`${JSON.stringify(korvel.status(), null, 2)}\n`);
    return 0;
  }
  if (!(await permitted(korvel))) {
    process.stderr.write(`korvel-input: ${untrustedAdvice()}\n`);
    return 2;
  }
  korvel.enable(true);
  const started = process.hrtime.bigint();
  let counts;
  try {
    counts = await run(options, korvel);
  } catch (error) {
    if (!stopping.signal.aborted) {
      process.stderr.write(`korvel-input: cannot read ${options.file || 'standard input'}: ${error.message}\n`);
      return 2;
    }
  } finally {
    // Nothing the session held stays held: stopped, finished or broken off.
    korvel.enable(false);
  }
  if (stopping.signal.aborted) return SIGNAL_STATUS[stopping.signal.reason];
  await sleep(SETTLE_MS);
  if (!options.quiet) {
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    process.stderr.write(`korvel-input: ${counts.carried} carried out, ${counts.refused} refused, ${counts.malformed} malformed in ${seconds.toFixed(2)} s\n`);
  }
  return counts.refused + counts.malformed > 0 ? 1 : 0;
}

// A reader of our messages that goes away (2>&1 | head) must not end the
// session: the commands still to come are carried out all the same.
process.stderr.on('error', () => {});
process.stdout.on('error', () => {});

main().then((status) => {
  process.exitCode = status;
});
