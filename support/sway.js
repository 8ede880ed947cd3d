'use strict';
// Private headless wlroots compositors (sway, labwc) and our listening
// Wayland client, for end-to-end tests of the wlroots route. sway will not
// run as root: as root, a compositor runs as an ordinary user of its own
// (made once); the clients connect as root.
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { which, until, whenReady, listenTo } = require('./desktop');
const { ensureRoot } = require('../scripts/debian-root');

const USER = 'korvel-sway';
const XDG_SHELL = '/usr/share/wayland-protocols/stable/xdg-shell/xdg-shell.xml';
const RELATIVE_POINTER = '/usr/share/wayland-protocols/unstable/relative-pointer/relative-pointer-unstable-v1.xml';
const XDG_OUTPUT = '/usr/share/wayland-protocols/unstable/xdg-output/xdg-output-unstable-v1.xml';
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

// A compositor (`argv`) of a Debian root (`root`, from currentSwayRoot)
// instead of this machine's, in a private mount namespace with its runtime
// folder seen at the same path inside: only the compositor runs there, its
// clients here.
function spawnCompositor(root, argv, options) {
  if (!root) return spawn(argv[0], argv.slice(1), options);
  const dir = options.cwd;
  const user = options.uid !== undefined ? `--userspec=${options.uid}:${options.gid}` : '';
  const mounts = [`mount --rbind /dev "${root}/dev"`, `mount -t proc proc "${root}/proc"`, `mkdir -p "${root}${dir}"`, `mount --bind "${dir}" "${root}${dir}"`].join(' && ');
  const environment = Object.entries(options.env).map(([name, value]) => `${name}=${value}`);
  const command = argv.map((word) => `"${word}"`).join(' ');
  return spawn('unshare', ['--mount', '--propagation', 'private', 'sh', '-c',
    `${mounts} && exec chroot ${user} "${root}" env -i "$@" ${command}`, 'sh', ...environment], { ...options, uid: undefined, gid: undefined });
}

// A private runtime folder for a compositor, ours or the one given.
function runtimeFor(runtime, user) {
  const dir = runtime || fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-compositor-'));
  if (user) fs.chownSync(dir, user.uid, user.gid);
  fs.chmodSync(dir, 0o700);
  return dir;
}

// The environment a headless wlroots compositor starts in, with `count`
// outputs.
function headlessEnv(dir, count) {
  return {
    PATH: process.env.PATH,
    HOME: dir,
    XDG_RUNTIME_DIR: dir,
    WLR_BACKENDS: 'headless',
    WLR_RENDERER: 'pixman',
    WLR_LIBINPUT_NO_DEVICES: '1',
    WLR_HEADLESS_OUTPUTS: String(count),
  };
}

// Once the compositor's files named by `prefixes` are in its folder (new
// since `before`): answers the name of each, or throws with its log when it
// ended first.
async function started(child, dir, before, prefixes, what) {
  const fresh = (prefix) => fs.readdirSync(dir).find((name) => name.startsWith(prefix) && !name.endsWith('.lock') && !before.includes(name));
  await until(() => prefixes.every((prefix) => fresh(prefix)) || child.exitCode !== null, 15000, `${what} to start`);
  if (child.exitCode !== null) throw new Error(`${what} did not start:\n${fs.readFileSync(path.join(dir, 'log'), 'utf8')}`);
  return Object.fromEntries(prefixes.map((prefix) => [prefix, fresh(prefix)]));
}

// What a test needs of a started compositor: its folder, socket, the
// environment of its clients, and how to stop it (keeping the folder for
// a compositor to come back in).
function compositor(child, dir, runtime, socket, what) {
  return {
    runtime: dir,
    socket,
    env: clientEnv(dir, socket),
    pid: child.pid,
    // A compositor asked to end just after it started may not have its
    // handler for the request yet, and lose it: it is asked again each
    // second, and killed after ten.
    async stop({ keepRuntime = false } = {}) {
      const ended = () => child.exitCode !== null || child.signalCode !== null;
      for (let tries = 0; tries < 10 && !ended(); tries += 1) {
        child.kill('SIGTERM');
        await until(ended, 1000, `${what} to stop`).catch(() => {});
      }
      if (!ended()) {
        child.kill('SIGKILL');
        await until(ended, 5000, `${what} to be killed`);
      }
      if (!keepRuntime && !runtime) fs.rmSync(dir, { recursive: true, force: true });
    },
  };
}

// Starts a headless `argv` with `outputs` in its folder; its output goes to
// the folder's log.
function spawnHeadless(root, argv, dir, outputs, user) {
  const log = fs.openSync(path.join(dir, 'log'), 'a');
  const child = spawnCompositor(root, argv, { cwd: dir, env: headlessEnv(dir, outputs.length), stdio: ['ignore', log, log], ...(user || {}) });
  fs.closeSync(log);
  return child;
}

// Starts sway on outputs of the sizes asked for ([width, height, scale,
// x, y] each), in `runtime` (a new private directory unless given); with
// `root`, the sway of that Debian root (spawnCompositor).
async function startSway({ outputs = [[1280, 720, 1, 0, 0]], config = '', runtime, root } = {}) {
  const user = swayUser();
  const dir = runtimeFor(runtime, user);
  const lines = ['xwayland disable', 'default_border none', 'focus_follows_mouse no', config];
  outputs.forEach(([width, height, scale = 1, x = 0, y = 0], i) => {
    lines.push(`output HEADLESS-${i + 1} resolution ${width}x${height} scale ${scale} position ${x} ${y}`);
  });
  const configFile = path.join(dir, 'config');
  fs.writeFileSync(configFile, `${lines.join('\n')}\n`, { mode: 0o644 });
  const before = fs.readdirSync(dir);
  const child = spawnHeadless(root, ['sway', '-c', configFile], dir, outputs, user);
  const files = await started(child, dir, before, ['wayland-', 'sway-ipc'], 'sway');
  const ipc = path.join(dir, files['sway-ipc']);
  const swaymsg = (...args) => {
    const result = spawnSync('swaymsg', ['-s', ipc, ...args], { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`swaymsg ${args.join(' ')}: ${result.stdout}${result.stderr}`);
    return result.stdout;
  };
  return { ...compositor(child, dir, runtime, files['wayland-'], 'sway'), swaymsg };
}

// labwc (a stacking wlroots compositor) as sway is started, from `root`
// (labwc is in the current sway's root). It has no output settings of its
// own: wlr-randr sets each output through the output-management protocol.
async function startLabwc({ outputs = [[1280, 720, 1, 0, 0]], runtime, root } = {}) {
  const user = swayUser();
  const dir = runtimeFor(runtime, user);
  // No key bindings, as our sway has none: labwc's own (Alt+Tab switches
  // windows) would take keys the tests send to the client. One binding of
  // a key nobody sends stands in for its defaults, which it loads without.
  const config = path.join(dir, '.config', 'labwc');
  fs.mkdirSync(config, { recursive: true });
  fs.writeFileSync(path.join(config, 'rc.xml'), '<?xml version="1.0"?>\n<labwc_config><keyboard><keybind key="W-F24"><action name="None" /></keybind></keyboard></labwc_config>\n', { mode: 0o644 });
  if (user) for (const folder of [path.join(dir, '.config'), config]) fs.chownSync(folder, user.uid, user.gid);
  const before = fs.readdirSync(dir);
  const child = spawnHeadless(root, ['labwc'], dir, outputs, user);
  const files = await started(child, dir, before, ['wayland-'], 'labwc');
  const labwc = compositor(child, dir, runtime, files['wayland-'], 'labwc');
  for (const [i, [width, height, scale = 1, x = 0, y = 0]] of outputs.entries()) {
    const set = spawnSync('wlr-randr', ['--output', `HEADLESS-${i + 1}`, '--custom-mode', `${width}x${height}`, '--scale', String(scale), '--pos', `${x},${y}`], { env: labwc.env, encoding: 'utf8' });
    if (set.status !== 0) {
      await labwc.stop();
      throw new Error(`wlr-randr could not set HEADLESS-${i + 1}: ${set.stderr}${set.error ? set.error.message : ''}`);
    }
  }
  return labwc;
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
  run('wayland-scanner', ['client-header', XDG_OUTPUT, 'xdg-output-unstable-v1-client-protocol.h']);
  run('wayland-scanner', ['private-code', XDG_OUTPUT, 'xdg-output-protocol.c']);
  const fixture = (name) => path.join(__dirname, 'fixtures', name);
  built = { listener: path.join(dir, 'wl-listener'), person: path.join(dir, 'wl-person'), inputMethod: path.join(dir, 'wl-input-method') };
  run('cc', ['-O2', '-I', dir, '-o', built.listener, fixture('wl-listener.c'), 'xdg-shell-protocol.c', 'relative-pointer-protocol.c', 'xdg-output-protocol.c', '-lwayland-client', '-lxkbcommon']);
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
// One of the person's own programs on the seat, from when it is ready
// until its stdin closes.
async function startPersonProgram(sway, binary, args, what) {
  const child = await whenReady(spawn(binary, args, { env: programEnv(sway), stdio: ['pipe', 'pipe', 'inherit'] }), what);
  return {
    async stop() {
      child.stdin.end();
      await until(() => child.exitCode !== null || child.signalCode !== null, 10000, `${what} to end`);
    },
  };
}

const startPersonKeyboard = (sway, layout) => startPersonProgram(sway, buildPrograms().person, [layout], 'the person\'s keyboard');

// The person's own input method (an IME), holding the seat's one; refused
// ("unavailable") where another holds it.
const startPersonInputMethod = (sway) => startPersonProgram(sway, buildPrograms().inputMethod, [], 'the person\'s input method');

// Our Wayland client: one full-screen window on the focused output.
const startListener = (sway, args = []) => listenTo(buildPrograms().listener, args, programEnv(sway), 'the Wayland listener');

// sway as users run it now: Debian testing's (1.12, on wlroots 0.20 when
// this was written), in a root made once and kept. Answers the root, or
// throws why it cannot be made. It carries labwc (0.20 when this was
// written) and the wlr and input-method protocols' XML (in the Rust crates
// that ship them), which the protocol test checks our tables against.
function currentSwayRoot() {
  return ensureRoot('testing-sway', 'testing', ['sway', 'labwc', 'librust-wayland-protocols-misc-dev', 'librust-wayland-protocols-wlr-dev']);
}

// The version of the sway `root` has (this machine's without one).
function swayVersion(root) {
  const result = root ? spawnSync('chroot', [root, 'sway', '--version'], { encoding: 'utf8' }) : spawnSync('sway', ['--version'], { encoding: 'utf8' });
  return (result.stdout || '').trim();
}

module.exports = { available, startSway, startLabwc, startListener, startPersonKeyboard, startPersonInputMethod, clientEnv, buildPrograms, currentSwayRoot, swayVersion };
