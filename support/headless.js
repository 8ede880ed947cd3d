'use strict';
// A headless desktop in a Debian 13 root, for end-to-end tests of the
// portal route. It runs in private mount and PID namespaces: everything in
// it ends with it, its mounts included. Programs run inside it through
// `launch`, which takes spawn's arguments. Each desktop (gnome.js, kde.js)
// gives its packages, its session script and its environment.
const { spawn } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { available: canMakeRoots, ensureRoot } = require('../scripts/debian-root');
const { until, which } = require('./desktop');

const REPO = path.join(__dirname, '..');
const RUNTIME = '/run/user/0';

const skip = (() => {
  if (process.platform !== 'linux') return 'headless desktops run on Linux only';
  if (process.getuid() !== 0) return 'the desktop roots need root (mounts and chroot)';
  if (!canMakeRoots()) return 'mmdebstrap is needed to make the Debian 13 roots';
  if (!which('unshare') || !which('nsenter')) return 'unshare and nsenter (util-linux) are needed';
  return false;
})();

// The environment of every program of a session of `desktop`.
function sessionEnv(desktop, extra = {}) {
  return {
    PATH: '/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin',
    HOME: '/root',
    XDG_RUNTIME_DIR: RUNTIME,
    XDG_SESSION_TYPE: 'wayland',
    WAYLAND_DISPLAY: desktop.display,
    DBUS_SESSION_BUS_ADDRESS: `unix:path=${RUNTIME}/bus`,
    GTK_A11Y: 'none',
    NO_AT_BRIDGE: '1',
    ...desktop.env,
    ...extra,
  };
}

// The private session bus every session script starts first.
const SESSION_BUS = `
set -e
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
dbus-daemon --session --address="$DBUS_SESSION_BUS_ADDRESS" --nofork --nopidfile --syslog-only &
for i in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/bus" ] && break; sleep 0.05; done
`;

// Under the sanitizers (scripts/sanitize.sh) our processes inside need the
// runtimes the module was built with, which the root does not have: copies
// of this machine's, preloaded as here.
function sanitizerRuntimes(shared) {
  if (!process.env.LD_PRELOAD) return {};
  const dir = path.join(shared, 'preload');
  fs.mkdirSync(dir);
  const copies = process.env.LD_PRELOAD.split(/[ :]+/).filter(Boolean).map((file) => {
    const copy = path.join(dir, path.basename(fs.realpathSync(file)));
    fs.copyFileSync(file, copy);
    return copy;
  });
  const env = { LD_PRELOAD: copies.join(' ') };
  for (const name of ['ASAN_OPTIONS', 'UBSAN_OPTIONS']) if (process.env[name]) env[name] = process.env[name];
  return env;
}

// Starts `desktop` ({ name, root, suite, packages, display, env, session },
// the suite Debian 13 where none is named); its
// session script gets `variables` and says "session ready" once the
// compositor is up. `shared` is a host folder seen at the same path inside,
// as is the repository.
async function startHeadless(desktop, variables = {}) {
  const root = ensureRoot(desktop.root, desktop.suite || 'trixie', desktop.packages);
  const shared = fs.mkdtempSync(path.join(os.tmpdir(), `korvel-${desktop.root}-`));
  fs.writeFileSync(path.join(shared, 'session.sh'), SESSION_BUS + desktop.session + '\necho "session ready"\nwait\n');
  const log = path.join(shared, 'session.log');
  const out = fs.openSync(log, 'w');
  const binds = [REPO, shared].map((dir) => `mkdir -p "${root}${dir}" && mount --rbind "${dir}" "${root}${dir}"`);
  const mounts = [
    `mount -t tmpfs tmpfs "${root}/tmp"`, `mount -t tmpfs tmpfs "${root}/run"`, `mount --rbind /dev "${root}/dev"`,
    `mount -t tmpfs tmpfs "${root}/dev/shm"`, `mount -t sysfs sysfs "${root}/sys"`, ...binds,
  ].join(' && ');
  const child = spawn('unshare', ['--mount', '--propagation', 'private', '--fork', '--pid', '--kill-child',
    `--mount-proc=${root}/proc`, 'sh', '-c', `${mounts} && exec chroot "${root}" /bin/sh "${shared}/session.sh"`], {
    env: { ...sessionEnv(desktop), LOG_DIR: shared, ...variables },
    stdio: ['ignore', out, out],
  });
  fs.closeSync(out);
  const stop = async () => {
    child.kill('SIGKILL');
    await until(() => child.exitCode !== null || child.signalCode !== null, 10000, 'the desktop to stop');
    fs.rmSync(shared, { recursive: true, force: true });
  };
  try {
    await until(() => fs.readFileSync(log, 'utf8').includes('session ready') || child.exitCode !== null, 60000, desktop.name);
    if (child.exitCode !== null) throw new Error(`${desktop.name} did not start: ${fs.readFileSync(log, 'utf8')}`);
  } catch (error) {
    await stop();
    throw error;
  }
  const preload = sanitizerRuntimes(shared);
  const init = Number(fs.readFileSync(`/proc/${child.pid}/task/${child.pid}/children`, 'utf8').trim().split(' ')[0]);
  const launch = (command, args, options = {}) => spawn('nsenter', ['-t', String(init), '-m', '-p', '--', 'chroot', root, command, ...args], {
    ...options, env: sessionEnv(desktop, { ...preload, ...options.env }),
  });
  return { shared, launch, stop, person: desktop.person };
}

// The person at the desktop (see fixtures/*-person.js).
async function seatPerson(desktop) {
  const child = desktop.launch('node', [path.join(__dirname, 'fixtures', desktop.person)], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = [];
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => lines.push(...chunk.split('\n').filter(Boolean)));
  await until(() => lines.includes('ready') || child.exitCode !== null, 30000, 'the person');
  if (child.exitCode !== null) throw new Error('the person could not sit down');
  return {
    async tell(line) {
      const before = lines.length;
      child.stdin.write(`${line}\n`);
      const answer = await until(() => lines.length > before && lines[before], 30000, line);
      if (answer.startsWith('failed')) throw new Error(`${line}: ${answer}`);
      return answer;
    },
    leave: () => child.stdin.end(),
  };
}

// A grant the person stored before, and its token where the module of a
// process with XDG_STATE_HOME=`state` finds it.
async function storeGrant(person, state, token) {
  await person.tell(`seed ${token}`);
  fs.mkdirSync(path.join(state, 'korvel-input'), { recursive: true, mode: 0o700 });
  fs.writeFileSync(path.join(state, 'korvel-input', 'restore-token'), token, { mode: 0o600 });
}

// Programs built on this machine, run inside (the root's libraries are
// newer than the ones they were built against).
function copyIn(desktop, program) {
  const inside = path.join(desktop.shared, path.basename(program));
  // Copied once per desktop: a copy may be running.
  if (!fs.existsSync(inside)) {
    fs.copyFileSync(program, inside);
    fs.chmodSync(inside, 0o755);
  }
  return inside;
}

module.exports = { skip, startHeadless, seatPerson, storeGrant, copyIn };
