'use strict';
// xterm on an X server, with a shell's `cat` writing each line it is typed
// to a file: what a classic X terminal makes of our keys (it reads the keymap
// through Xlib and turns each keysym into UTF-8 itself).
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { until } = require('./desktop');

const available = spawnSync('xterm', ['-version'], { stdio: 'ignore' }).error === undefined;

// `focus()` is called until a line typed arrives (with no window manager,
// the keyboard goes to the window under the pointer: a click there, then a
// line). `typed()` is all the lines that have arrived.
async function startXterm(env, { focus }) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-xterm-'));
  const file = path.join(dir, 'typed');
  const child = spawn('xterm', ['-u8', '-geometry', '100x30+0+0', '-e', 'sh', '-c', `stty -echo; exec cat > "${file}"`],
    { env: { ...env, LANG: 'C.UTF-8', LC_ALL: 'C.UTF-8', LD_PRELOAD: '' }, stdio: 'ignore' });
  const typed = () => (fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : '');
  const stop = async () => {
    child.kill();
    await until(() => child.exitCode !== null || child.signalCode !== null, 10000, 'xterm to end').catch(() => child.kill('SIGKILL'));
    fs.rmSync(dir, { recursive: true, force: true });
  };
  try {
    await until(async () => {
      if (typed().length > 0 || child.exitCode !== null) return true;
      await focus();
      return false;
    }, 30000, 'xterm to take our keys');
    if (child.exitCode !== null) throw new Error('xterm did not start');
    return { typed, stop };
  } catch (error) {
    await stop();
    throw error;
  }
}

module.exports = { available, startXterm };
