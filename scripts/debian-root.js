'use strict';
// Debian roots made with mmdebstrap, kept between runs under
// KORVEL_ROOTS (default /var/cache/korvel-input) and made again only when
// their recipe changes, and commands run inside them in a private mount
// namespace, so no bind mount outlives the command.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const ROOTS = process.env.KORVEL_ROOTS || '/var/cache/korvel-input';
// A suite that has left the main mirror (as old releases do) is still on
// the archive, whose Release files are past their Valid-Until date.
const VALID_UNTIL_OFF = '--aptopt=Acquire::Check-Valid-Until "false"';
const MIRRORS = [
  { url: 'http://deb.debian.org/debian', options: [] },
  { url: 'http://archive.debian.org/debian', options: [VALID_UNTIL_OFF] },
];
// Testing and unstable change every day, and their Release files have been
// seen past their Valid-Until date on the mirror: that date is not checked
// for them (their signatures still are).
const MOVING_SUITES = ['testing', 'unstable', 'sid'];

// As root here and in CI; through sudo on hosted runners.
function privileged(command, args, options = {}) {
  const asRoot = process.getuid && process.getuid() === 0;
  return spawnSync(asRoot ? command : 'sudo', asRoot ? args : [command, ...args], { encoding: 'utf8', ...options });
}

function available() {
  return spawnSync('mmdebstrap', ['--version'], { encoding: 'utf8' }).status === 0;
}

// Test files running side by side may want the same root at once: one
// makes it while the others wait (up to this long). A maker that died
// leaves its pid behind, and the next one takes over.
const MAKING_LIMIT_MS = 20 * 60 * 1000;

function sleepMs(ms) {
  Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms);
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    return true;
  } catch (error) {
    return error.code === 'EPERM';
  }
}

// Runs `make()` holding the lock for `dir`, unless another maker held it
// until `ready()` said the root was there.
function asTheOneMaker(dir, ready, make) {
  const lock = `${dir}.making`;
  const deadline = Date.now() + MAKING_LIMIT_MS;
  privileged('mkdir', ['-p', ROOTS]);
  while (privileged('mkdir', [lock]).status !== 0) {
    if (ready()) return;
    const owner = Number((privileged('cat', [path.join(lock, 'pid')]).stdout || '').trim());
    if (owner > 0 && !alive(owner)) privileged('rm', ['-rf', lock]);
    else if (Date.now() > deadline) throw new Error(`another process has been making ${dir} for too long (${lock})`);
    else sleepMs(2000);
  }
  try {
    privileged('sh', ['-c', 'echo "$1" > "$2/pid"', 'sh', String(process.pid), lock]);
    if (!ready()) make();
  } finally {
    privileged('rm', ['-rf', lock]);
  }
}

// The root for `suite` with `packages`, made now unless it is already there.
function ensureRoot(name, suite, packages) {
  const dir = path.join(ROOTS, name);
  const recipe = JSON.stringify({ suite, packages: [...packages].sort() });
  const stamp = path.join(dir, '.korvel-recipe');
  const ready = () => fs.existsSync(stamp) && fs.readFileSync(stamp, 'utf8') === recipe;
  if (ready()) return dir;
  if (!available()) throw new Error(`mmdebstrap is needed to make the ${suite} root (apt-get install mmdebstrap)`);
  asTheOneMaker(dir, ready, () => makeRoot(dir, suite, packages, recipe));
  return dir;
}

function makeRoot(dir, suite, packages, recipe) {
  const fresh = `${dir}.new`;
  privileged('rm', ['-rf', fresh, dir]);
  const made = MIRRORS.some(({ url, options }) => {
    process.stderr.write(`making the Debian ${suite} root in ${dir} from ${url}\n`);
    privileged('rm', ['-rf', fresh]);
    const moving = MOVING_SUITES.includes(suite) && !options.includes(VALID_UNTIL_OFF) ? [VALID_UNTIL_OFF] : [];
    const result = privileged('mmdebstrap', ['--variant=minbase', '--quiet', ...options, ...moving, `--include=${packages.join(',')}`, suite, fresh, url], { stdio: ['ignore', 'inherit', 'inherit'] });
    return result.status === 0;
  });
  if (!made) throw new Error(`mmdebstrap could not make the ${suite} root from ${MIRRORS.map(({ url }) => url).join(' or ')}`);
  const written = privileged('sh', ['-c', 'printf %s "$1" > "$2/.korvel-recipe" && mv "$2" "$3"', 'sh', recipe, fresh, dir]);
  if (written.status !== 0) throw new Error(`the ${suite} root could not be kept: ${written.stderr}`);
}

// Runs `command` inside `root` with each of `binds` (host folders) mounted at
// the same path, and /dev and /proc from the host.
function runInRoot(root, binds, command, options = {}) {
  // A fresh /tmp in the root, so the mount points made for binds under /tmp
  // vanish with the namespace instead of piling up in the kept root.
  const mounts = [`mount -t tmpfs tmpfs "${root}/tmp"`]
    .concat(['/dev', '/proc', ...binds].map((dir) => `mkdir -p "${root}${dir}" && mount --rbind "${dir}" "${root}${dir}"`))
    .join(' && ');
  // Run as ourselves, so what the command writes stays ours.
  const user = process.getuid ? `--userspec=${process.getuid()}:${process.getgid()}` : '';
  const script = `${mounts} && exec chroot ${user} "${root}" ${command}`;
  return privileged('unshare', ['--mount', '--propagation', 'private', 'sh', '-c', script], options);
}

// The root `make()` answers, or why it cannot be made (the mirror down,
// no mmdebstrap): { root, unavailable }, for a suite to skip, saying why.
function rootOrReason(what, make) {
  try {
    return { root: make(), unavailable: false };
  } catch (error) {
    return { root: undefined, unavailable: `${what}'s root could not be made: ${error.message}` };
  }
}

module.exports = { available, ensureRoot, runInRoot, rootOrReason };
