'use strict';
// A GTK 3 text view on a Wayland compositor or an X server, through
// python3-gi: what a GTK client does with our keys, read back from its
// buffer.
const { spawn, spawnSync } = require('node:child_process');
const path = require('node:path');
const readline = require('node:readline');
const { until } = require('./desktop');

const SCRIPT = path.join(__dirname, 'fixtures', 'gtk-text.py');
// Debian's own Python, which python3-gi is built for (not one a version
// manager puts first on the PATH).
const PYTHON = '/usr/bin/python3';
const available = spawnSync(PYTHON, ['-c', 'import gi; gi.require_version("Gtk", "3.0"); from gi.repository import Gtk'], { stdio: 'ignore' }).status === 0;

// On the compositor of `swayEnv`, or inside a headless desktop with its
// `launch` (which gives the session's environment); with `backend: 'x11'`
// on the X server of the environment, where no window manager gives the
// window the keyboard: `focus()` is called until it has it (a click).
async function startGtk(swayEnv, { launch = spawn, backend = 'wayland', focus = () => {} } = {}) {
  // Without the sanitizer runtimes a sanitizer run preloads for the module
  // (set empty: a desktop's launch would add them back).
  const env = { ...swayEnv, GDK_BACKEND: backend, NO_AT_BRIDGE: '1', LD_PRELOAD: '' };
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS']) delete env[name];
  const child = launch(PYTHON, [SCRIPT], { env, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  readline.createInterface({ input: child.stdout }).on('line', (line) => lines.push(line));
  const stop = async () => {
    child.stdin.end();
    await until(() => child.exitCode !== null || child.signalCode !== null, 10000, 'GTK to end').catch(() => child.kill('SIGKILL'));
  };
  // The next line it prints; a view that does not answer in 10 s fails.
  const ask = async (line) => {
    lines.length = 0;
    child.stdin.write(`${line}\n`);
    await until(() => lines.length > 0 || child.exitCode !== null, 10000, `GTK to answer ${line.split(' ')[0]}`);
    if (lines.length === 0) throw new Error('GTK ended');
    return lines.shift();
  };
  try {
    await until(async () => {
      if (lines.includes('ready') || child.exitCode !== null) return true;
      await focus();
      return false;
    }, 30000, 'the GTK view to have the focus');
    if (child.exitCode !== null) throw new Error('GTK did not start');
    return {
      text: async () => JSON.parse(await ask('get')),
      setText: (text) => ask(`set ${JSON.stringify(text)}`),
      stop,
    };
  } catch (error) {
    await stop();
    throw error;
  }
}

module.exports = { available, startGtk };
