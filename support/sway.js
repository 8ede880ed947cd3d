'use strict';
// A private headless sway and our listening Wayland client, for end-to-end
// tests of the wlroots route. sway will not run as root: as root, it runs as
// an ordinary user of its own (made once); the clients connect as root.
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { which, until, listenTo } = require('./desktop');
const { ensureRoot } = require('../scripts/debian-root');

const USER = 'korvel-sway';
const XDG_SHELL = '/usr/share/wayland-protocols/stable/xdg-shell/xdg-shell.xml';
const RELATIVE_POINTER = '/usr/share/wayland-protocols/unstable/relative-pointer/relative-pointer-unstable-v1.xml';
const haveTools = which('sway') && which('cc') && which('wayland-scanner') && fs.existsSync(XDG_SHELL);
const root = process.getuid() === 0;

// The user sway runs as: ourselves, or (as root) one made for it.
function swayUser() {
  if (!root) return null;
  const id = (flag) => Number(spawnSync('id', [flag, USER], { encoding: 'utf8' }).stdout.trim());
  if (spawnSync('id', [USER]).status !== 0) {
    const made = spawnSync('useradd', ['--system', '--no-create-home', '--shell', '/usr/sbin/nologin', USER], { encoding: 'utf8' });
    if (made.status !== 0) throw new Error(`cannot make the user sway runs as: ${made.stderr}`);
  }
  return { uid: id('-u'), gid: id('-g') };
}

const available = haveTools && (() => {
  try {
    swayUser();
    return true;
  } catch {
    return false;
  }
})();

// The environment that points a client at the compositor, and at nothing
// else: no X display.
function clientEnv(runtime, socket) {
  const env = { ...process.env, XDG_RUNTIME_DIR: runtime, WAYLAND_DISPLAY: socket };
  delete env.DISPLAY;
  delete env.KORVEL_INPUT_BACKEND;
  return env;
}

// Starts sway on outputs of the sizes asked for ([width, height, scale,
// x, y] each), in `runtime` (a new private directory unless given).
// The sway of a Debian root (`root`, from currentSwayRoot) instead of this
// machine's, in a private mount namespace with its runtime folder seen at
// the same path inside: only the compositor runs there, its clients here.
function spawnSway(root, configFile, options) {
  if (!root) return spawn('sway', ['-c', configFile], options);
  const dir = options.cwd;
  const user = options.uid !== undefined ? `--userspec=${options.uid}:${options.gid}` : '';
  const mounts = [`mount --rbind /dev "${root}/dev"`, `mount -t proc proc "${root}/proc"`, `mkdir -p "${root}${dir}"`, `mount --bind "${dir}" "${root}${dir}"`].join(' && ');
  const environment = Object.entries(options.env).map(([name, value]) => `${name}=${value}`);
  return spawn('unshare', ['--mount', '--propagation', 'private', 'sh', '-c',
    `${mounts} && exec chroot ${user} "${root}" env -i "$@" sway -c "${configFile}"`, 'sh', ...environment], { ...options, uid: undefined, gid: undefined });
}

async function startSway({ outputs = [[1280, 720, 1, 0, 0]], config = '', runtime, root } = {}) {
  const user = swayUser();
  const dir = runtime || fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-sway-'));
  if (user) fs.chownSync(dir, user.uid, user.gid);
  fs.chmodSync(dir, 0o700);
  const lines = ['xwayland disable', 'default_border none', 'focus_follows_mouse no', config];
  outputs.forEach(([width, height, scale = 1, x = 0, y = 0], i) => {
    lines.push(`output HEADLESS-${i + 1} resolution ${width}x${height} scale ${scale} position ${x} ${y}`);
  });
  const configFile = path.join(dir, 'config');
  fs.writeFileSync(configFile, `${lines.join('\n')}\n`, { mode: 0o644 });
  const before = new Set(fs.readdirSync(dir));
  const log = fs.openSync(path.join(dir, 'log'), 'a');
  const child = spawnSway(root, configFile, {
    cwd: dir,
    env: {
      PATH: process.env.PATH,
      HOME: dir,
      XDG_RUNTIME_DIR: dir,
      WLR_BACKENDS: 'headless',
      WLR_RENDERER: 'pixman',
      WLR_LIBINPUT_NO_DEVICES: '1',
      WLR_HEADLESS_OUTPUTS: String(outputs.length),
    },
    stdio: ['ignore', log, log],
    ...(user || {}),
  });
  fs.closeSync(log);
  const fresh = (prefix) => fs.readdirSync(dir).find((name) => name.startsWith(prefix) && !name.endsWith('.lock') && !before.has(name));
  await until(() => (fresh('wayland-') && fresh('sway-ipc')) || child.exitCode !== null, 15000, 'sway to start');
  if (child.exitCode !== null) throw new Error(`sway did not start:\n${fs.readFileSync(path.join(dir, 'log'), 'utf8')}`);
  const socket = fresh('wayland-');
  const ipc = path.join(dir, fresh('sway-ipc'));
  const env = clientEnv(dir, socket);
  const swaymsg = (...args) => {
    const result = spawnSync('swaymsg', ['-s', ipc, ...args], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`swaymsg ${args.join(' ')}: ${result.stdout}${result.stderr}`);
    return result.stdout;
  };
  return {
    runtime: dir,
    socket,
    env,
    pid: child.pid,
    swaymsg,
    async stop({ keepRuntime = false } = {}) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill('SIGTERM');
        await until(() => child.exitCode !== null || child.signalCode !== null, 10000, 'sway to stop');
      }
      if (!keepRuntime && !runtime) fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

let built;
// Our Wayland programs, built once per process.
function buildPrograms() {
  if (built) return built;
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-wl-programs-'));
  const run = (command, args) => {
    const result = spawnSync(command, args, { cwd: dir, encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`${command} failed: ${result.stderr}`);
  };
  run('wayland-scanner', ['client-header', XDG_SHELL, 'xdg-shell-client-protocol.h']);
  run('wayland-scanner', ['private-code', XDG_SHELL, 'xdg-shell-protocol.c']);
  run('wayland-scanner', ['client-header', RELATIVE_POINTER, 'relative-pointer-unstable-v1-client-protocol.h']);
  run('wayland-scanner', ['private-code', RELATIVE_POINTER, 'relative-pointer-protocol.c']);
  const fixture = (name) => path.join(__dirname, 'fixtures', name);
  built = { listener: path.join(dir, 'wl-listener'), person: path.join(dir, 'wl-person'), inputMethod: path.join(dir, 'wl-input-method') };
  run('cc', ['-O2', '-I', dir, '-o', built.listener, fixture('wl-listener.c'), 'xdg-shell-protocol.c', 'relative-pointer-protocol.c', '-lwayland-client', '-lxkbcommon']);
  run('cc', ['-O2', '-o', built.person, fixture('wl-person.c'), '-lwayland-client', '-lxkbcommon']);
  run('cc', ['-O2', '-Wall', '-Werror', '-o', built.inputMethod, fixture('wl-input-method.c'), '-lwayland-client']);
  return built;
}

// Our own Wayland programs run without the sanitizer runtimes that a
// sanitizer run preloads for the module: slowed by them, the listener fell
// behind a long burst of texts, and sway disconnects a client that lets
// its events pile up.
function programEnv(sway) {
  const env = { ...sway.env };
  delete env.LD_PRELOAD;
  return env;
}

// The person's own keyboard on the seat, with the layout given.
async function startPersonKeyboard(sway, layout) {
  const child = spawn(buildPrograms().person, [layout], { env: programEnv(sway), stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  await until(() => out.includes('ready') || child.exitCode !== null, 10000, 'the person\'s keyboard');
  if (child.exitCode !== null) throw new Error('the person\'s keyboard did not start');
  return { stop: () => child.stdin.end() };
}

// The person's own input method (an IME), holding the seat's one.
async function startPersonInputMethod(sway) {
  const child = spawn(buildPrograms().inputMethod, [], { env: programEnv(sway), stdio: ['pipe', 'pipe', 'inherit'] });
  let out = '';
  child.stdout.on('data', (chunk) => { out += chunk; });
  await until(() => out.includes('ready') || child.exitCode !== null, 10000, 'the person\'s input method');
  if (child.exitCode !== null) throw new Error(`the person's input method did not start: ${out}`);
  return {
    async stop() {
      child.stdin.end();
      await until(() => child.exitCode !== null || child.signalCode !== null, 10000, 'the input method to end');
    },
  };
}

// Our Wayland client: one full-screen window on the focused output.
const startListener = (sway, args = []) => listenTo(buildPrograms().listener, args, programEnv(sway), 'the Wayland listener');

// sway as users run it now: Debian testing's (1.12, on wlroots 0.20 when
// this was written), in a root made once and kept. Answers the root, or
// throws why it cannot be made. It carries the wlr and input-method
// protocols' XML too (in the Rust crates that ship them), which the
// protocol test checks our tables against.
function currentSwayRoot() {
  return ensureRoot('testing-sway', 'testing', ['sway', 'librust-wayland-protocols-misc-dev', 'librust-wayland-protocols-wlr-dev']);
}

// The version of the sway `root` has (this machine's without one).
function swayVersion(root) {
  const result = root ? spawnSync('chroot', [root, 'sway', '--version'], { encoding: 'utf8' }) : spawnSync('sway', ['--version'], { encoding: 'utf8' });
  return (result.stdout || '').trim();
}

module.exports = { available, startSway, startListener, startPersonKeyboard, startPersonInputMethod, clientEnv, buildPrograms, currentSwayRoot, swayVersion };
