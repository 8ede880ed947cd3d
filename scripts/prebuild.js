'use strict';
// Builds the prebuilt binaries for this platform into <out>/prebuilds, from a
// copy of <out>/native/ (the repository's, or an unpacked package's), so the
// development build in native/build is left alone:
// the module, named after the package with no runtime tag so Node and
// Electron alike pick it, and the recorder (korvel-input/recorder) in
// prebuilds/recorder/, where the module's loader never looks.
// - macOS: one build per architecture, joined by lipo into one universal file
//   and signed ad hoc again.
// - Windows: MSVC, as node-gyp builds there.
// - Linux: compiled inside a Debian 11 root, so the binary needs no C library
//   newer than 2.31 (Ubuntu 20.04, Debian 11, RHEL 8 and later) and carries
//   its own libstdc++.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { ensureRoot, runInRoot } = require('./debian-root');

const ROOT = path.join(__dirname, '..');
const NODE_GYP = require.resolve('node-gyp/bin/node-gyp.js');
const PORTABLE_SUITE = 'bullseye';
const PORTABLE_PACKAGES = ['g++', 'make', 'libxcb1-dev', 'libxcb-xtest0-dev', 'libxcb-randr0-dev', 'libxcb-xkb-dev'];

function run(command, args, options = {}) {
  const result = spawnSync(command, args, { stdio: 'inherit', ...options });
  if (result.status !== 0) throw new Error(`${command} ${args.join(' ')} failed${result.stderr ? `: ${result.stderr}` : ''}`);
  return result;
}

// native/ without builds, node-addon-api beside it, and this Node's
// headers, so nothing needs downloading.
function stage(from) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-prebuild-'));
  const native = path.join(work, 'native');
  fs.cpSync(path.join(from, 'native'), native, { recursive: true, filter: (source) => !/[/\\](build|prebuilds)$/.test(source) });
  fs.cpSync(path.dirname(require.resolve('node-addon-api/package.json')), path.join(work, 'node_modules', 'node-addon-api'), { recursive: true });
  const headers = path.resolve(process.execPath, '..', '..', 'include', 'node');
  const nodeDir = path.join(work, 'node');
  if (fs.existsSync(path.join(headers, 'node_api.h'))) fs.cpSync(headers, path.join(nodeDir, 'include', 'node'), { recursive: true });
  return { work, native, nodeArgs: fs.existsSync(nodeDir) ? [`--nodedir=${nodeDir}`] : [] };
}

function nodeGyp(args) {
  // Our staged headers, whatever nodedir an npm configuration names.
  const env = { ...process.env, JOBS: String(os.availableParallelism()) };
  delete env.npm_config_nodedir;
  run(process.execPath, [NODE_GYP, ...args], { env });
}

// The two targets, where each goes under prebuilds/, and its file name
// there (the module's glibc tag on Linux tells node-gyp-build what it needs).
const TARGETS = [
  { target: 'korvel_input', folder: '', name: 'korvel-input', linuxName: 'korvel-input.glibc' },
  { target: 'korvel_input_recorder', folder: 'recorder', name: 'korvel-input-recorder', linuxName: 'korvel-input-recorder' },
];

// The watchdog, beside the module file that starts it.
const WATCHDOG = 'korvel_input_watchdog';

function built(native, target) {
  return path.join(native, 'build', 'Release', `${target}.node`);
}

function placeWatchdog(native, out, platform, suffix = '') {
  const file = path.join(out, 'prebuilds', platform, `${WATCHDOG}${suffix}`);
  fs.copyFileSync(path.join(native, 'build', 'Release', `${WATCHDOG}${suffix}`), file);
  fs.chmodSync(file, 0o755);
  return file;
}

function place(file, out, { folder }, platform, name) {
  const dir = path.join(out, 'prebuilds', folder, platform);
  fs.mkdirSync(dir, { recursive: true });
  fs.copyFileSync(file, path.join(dir, `${name}.node`));
  return path.join(dir, `${name}.node`);
}

function buildMac({ native, nodeArgs }, out) {
  const watchdogs = [];
  const slices = ['x64', 'arm64'].map((arch) => {
    nodeGyp(['rebuild', '--directory', native, `--arch=${arch}`, ...nodeArgs]);
    const watchdog = path.join(native, `${WATCHDOG}-${arch}`);
    fs.copyFileSync(path.join(native, 'build', 'Release', WATCHDOG), watchdog);
    run('strip', [watchdog]);
    watchdogs.push(watchdog);
    return TARGETS.map(({ target }) => {
      const slice = path.join(native, `${target}-${arch}.node`);
      fs.copyFileSync(built(native, target), slice);
      run('strip', ['-x', slice]);
      return slice;
    });
  });
  const watchdog = path.join(out, 'prebuilds', 'darwin-x64+arm64', WATCHDOG);
  fs.mkdirSync(path.dirname(watchdog), { recursive: true });
  run('lipo', ['-create', ...watchdogs, '-output', watchdog]);
  run('codesign', ['--force', '--sign', '-', watchdog]);
  return TARGETS.map((entry, i) => {
    const dir = path.join(out, 'prebuilds', entry.folder, 'darwin-x64+arm64');
    fs.mkdirSync(dir, { recursive: true });
    const universal = path.join(dir, `${entry.name}.node`);
    run('lipo', ['-create', ...slices.map((both) => both[i]), '-output', universal]);
    // lipo leaves each slice's linker signature behind a new header; Apple
    // silicon loads only code whose signature holds, so sign the whole anew.
    run('codesign', ['--force', '--sign', '-', universal]);
    run('codesign', ['--verify', '--verbose', universal]);
    return universal;
  })[0];
}

function buildLinux({ work, native, nodeArgs }, out) {
  const root = ensureRoot(`${PORTABLE_SUITE}-${process.arch}`, PORTABLE_SUITE, PORTABLE_PACKAGES);
  nodeGyp(['configure', '--directory', native, ...nodeArgs]);
  // The Makefile names node-gyp's own gyp files as its inputs.
  const targets = [...TARGETS.map(({ target }) => target), WATCHDOG].join(' ');
  const made = runInRoot(root, [work, path.resolve(NODE_GYP, '..', '..')], `make -C "${path.join(native, 'build')}" BUILDTYPE=Release -j${os.availableParallelism()} ${targets}`, { stdio: 'inherit' });
  if (made.status !== 0) throw new Error('the portable Linux build failed');
  const placed = TARGETS.map((entry) => {
    run('strip', ['--strip-unneeded', built(native, entry.target)]);
    return place(built(native, entry.target), out, entry, `linux-${process.arch}`, entry.linuxName);
  })[0];
  run('strip', [path.join(native, 'build', 'Release', WATCHDOG)]);
  placeWatchdog(native, out, `linux-${process.arch}`);
  return placed;
}

// MSVC, the architecture of the runner (x64 or arm64).
function buildWindows({ native, nodeArgs }, out) {
  nodeGyp(['rebuild', '--directory', native, `--arch=${process.arch}`, ...nodeArgs]);
  const placed = TARGETS.map((entry) => place(built(native, entry.target), out, entry, `win32-${process.arch}`, entry.name))[0];
  placeWatchdog(native, out, `win32-${process.arch}`, '.exe');
  return placed;
}

function prebuild(out = ROOT) {
  const staged = stage(out);
  try {
    if (process.platform === 'darwin') return buildMac(staged, out);
    if (process.platform === 'win32') return buildWindows(staged, out);
    if (process.platform === 'linux') return buildLinux(staged, out);
    throw new Error(`no prebuild recipe for ${process.platform}`);
  } finally {
    fs.rmSync(staged.work, { recursive: true, force: true });
  }
}

if (require.main === module) {
  try {
    console.log(prebuild(process.argv[2] && path.resolve(process.argv[2])));
  } catch (error) {
    console.error(`prebuild: ${error.message}`);
    process.exit(1);
  }
}

module.exports = { prebuild };
