'use strict';
// What users install: the packed package, its typings and the CI workflow.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const YAML = require('yaml');
const { prebuild } = require('../scripts/prebuild');
const { available, startServer, startListener, until, parse } = require('./desktop');

const ROOT = path.join(__dirname, '..');
const npm = (args, cwd, cache) => spawnSync('npm', args, { cwd, encoding: 'utf8', env: { ...process.env, npm_config_update_notifier: 'false', ...(cache && { npm_config_cache: cache }) } });

test('the typings accept every command shape and reject wrong ones', () => {
  const result = spawnSync(process.execPath, [require.resolve('typescript/bin/tsc'), '-p', path.join(__dirname, 'types', 'tsconfig.json')], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout + result.stderr);
});

test('the workflow runs on current runner labels, makes one universal Mac binary and the Windows ones', () => {
  const workflow = YAML.parse(fs.readFileSync(path.join(ROOT, '.github', 'workflows', 'build.yml'), 'utf8'));
  const matrix = workflow.jobs.build.strategy.matrix.include;
  const runners = matrix.map((entry) => entry.runner);
  for (const retired of ['macos-13', 'macos-12', 'ubuntu-20.04']) assert.ok(!runners.includes(retired), `${retired} is retired`);
  for (const runner of ['macos-14', 'macos-15-intel', 'ubuntu-24.04', 'ubuntu-24.04-arm', 'windows-2022', 'windows-11-arm']) {
    assert.ok(matrix.some((entry) => entry.runner === runner && (entry.prebuild || runner === 'macos-15-intel')), runner);
  }
  // One job alone uploads the darwin file, so no upload overwrites another.
  assert.equal(matrix.filter((entry) => entry.runner.startsWith('macos') && entry.prebuild).length, 1);
  const steps = workflow.jobs.build.steps.map((step) => step.run || step.uses);
  for (const needed of ['npm ci', 'npm test', 'node scripts/prebuild.js', 'actions/upload-artifact@v4']) {
    assert.ok(steps.includes(needed), needed);
  }
  const slices = steps.find((step) => /lipo -archs/.test(step));
  assert.ok(slices && /arm64 x86_64/.test(slices) && /arch -x86_64/.test(slices), 'the slices are checked and the x64 one is loaded under Rosetta');
});

test('the Mac build compiles one architecture per build, for macOS 12', { skip: process.platform === 'win32' && 'the make generator', timeout: 60000 }, () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-macgen-'));
  try {
    fs.cpSync(path.join(ROOT, 'native'), path.join(work, 'native'), { recursive: true, filter: (source) => !/[/\\]build$/.test(source) });
    // gyp's make generator for macOS asks xcodebuild for its version only.
    const tools = path.join(work, 'bin');
    fs.mkdirSync(tools);
    fs.writeFileSync(path.join(tools, 'xcodebuild'), '#!/bin/sh\necho "Xcode 15.4"; echo "Build version 15F31d"\n', { mode: 0o755 });
    const nodeDir = path.resolve(process.execPath, '..', '..');
    for (const arch of ['arm64', 'x64']) {
      const generated = spawnSync(process.execPath, [require.resolve('node-gyp/bin/node-gyp.js'), 'configure', '--directory', path.join(work, 'native'), `--arch=${arch}`, `--nodedir=${nodeDir}`, '--', '-DOS=mac', '-f', 'make-mac'], {
        encoding: 'utf8',
        env: { ...process.env, PATH: `${tools}${path.delimiter}${process.env.PATH}`, NODE_PATH: path.join(ROOT, 'node_modules') },
      });
      assert.equal(generated.status, 0, generated.stderr);
      const makefile = fs.readFileSync(path.join(work, 'native', 'build', 'korvel_input.target.mk'), 'utf8');
      const arches = new Set([...makefile.matchAll(/-arch \\\n\s*(\S+)/g)].map((match) => match[1]));
      assert.deepEqual([...arches], [arch === 'x64' ? 'x86_64' : 'arm64'], `${arch}: ${[...arches]}`);
      const targets = new Set([...makefile.matchAll(/-mmacosx-version-min=(\S+)/g)].map((match) => match[1]));
      assert.deepEqual([...targets], ['12.0']);
      assert.doesNotMatch(generated.stderr, /Ignoring not yet implemented key "ARCHS"/);
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

// The symbol versions a shared object asks of the system, from objdump -T.
function symbolVersions(file) {
  const dumped = spawnSync('objdump', ['-T', file], { encoding: 'utf8' });
  assert.equal(dumped.status, 0, dumped.stderr);
  return [...new Set(dumped.stdout.match(/\b(GLIBC|GLIBCXX|CXXABI|GCC)_[0-9.]+/g) || [])];
}

const versionAbove = (version, limit) => {
  const a = version.split('.').map(Number);
  const b = limit.split('.').map(Number);
  for (let i = 0; i < Math.max(a.length, b.length); i += 1) if ((a[i] || 0) !== (b[i] || 0)) return (a[i] || 0) > (b[i] || 0);
  return false;
};

test('the package holds what users need, loads on old Linux, installs on a fresh machine with no scripts, and drives X', { skip: process.platform !== 'linux' ? 'Linux prebuilds' : available ? false : 'Xvfb and cc are needed', timeout: 600000 }, async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-package-'));
  try {
    const stage = path.join(work, 'stage');
    fs.cpSync(ROOT, stage, { recursive: true, filter: (source) => !/[/\\](node_modules|\.git|build|prebuilds|\.peers)$/.test(source) });
    const binary = prebuild(stage);
    const versions = symbolVersions(binary);
    t.diagnostic(`the prebuilt binary asks for ${versions.sort().join(' ')}`);
    for (const version of versions) {
      const [family, number] = version.split('_');
      assert.ok(family === 'GLIBC' ? !versionAbove(number, '2.31') : family === 'GCC', `${version}: needs a newer system than Ubuntu 20.04 or Debian 11`);
    }

    const packed = npm(['pack', '--ignore-scripts', '--json', '--pack-destination', work], stage);
    assert.equal(packed.status, 0, packed.stderr);
    const [info] = JSON.parse(packed.stdout);
    const files = info.files.map((file) => file.path).sort();
    t.diagnostic(`package ${info.filename}: ${info.size} bytes packed, ${info.unpackedSize} unpacked, ${files.length} files`);
    for (const needed of ['index.js', 'index.d.ts', 'README.md', 'LICENSE', 'package.json', 'bin/korvel-input.js', 'bin/korvel-input-build.js', 'native/binding.gyp', 'native/platform/platform.h', 'native/input/module.cc', `prebuilds/${process.platform}-${process.arch}/korvel-input.glibc.node`]) {
      assert.ok(files.includes(needed), `${needed} is in the package`);
    }
    for (const file of files) {
      assert.doesNotMatch(file, /^(test|bench|scripts|examples|\.github|\.ci)\/|recorder|\/build\//, `${file} is not for users`);
    }

    // A fresh machine: an empty npm cache, and the dependencies' own packed
    // tarballs beside ours instead of the registry.
    const cache = path.join(work, 'cache');
    const dependencies = Object.keys(require('../package.json').dependencies).map((name) => {
      const one = npm(['pack', '--ignore-scripts', '--json', '--pack-destination', work, path.join(ROOT, 'node_modules', name)], work, cache);
      assert.equal(one.status, 0, one.stderr);
      return path.join(work, JSON.parse(one.stdout)[0].filename);
    });
    const app = path.join(work, 'app');
    fs.mkdirSync(app);
    fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'app', version: '1.0.0', private: true }));
    const installed = npm(['install', path.join(work, info.filename), ...dependencies, '--offline', '--ignore-scripts', '--no-audit', '--no-fund'], app, cache);
    assert.equal(installed.status, 0, installed.stderr);
    assert.ok(!fs.existsSync(path.join(app, 'node_modules', 'korvel-input', 'native', 'build')), 'nothing was compiled');

    const server = await startServer({ width: 640, height: 480 });
    const listener = await startListener(server);
    try {
      const run = spawnSync(process.execPath, ['-e', `const k = require('korvel-input'); k.enable(true); console.log(k.prepare()); k.event({ type: 'move', x: 0.5, y: 0.25 });`], { cwd: app, env: server.env, encoding: 'utf8' });
      assert.equal(run.stdout.trim(), 'true', run.stderr);
      await until(() => listener.lines.map(parse).some((event) => event.kind === 'motion' && event.x === 320 && event.y === 120), 10000, 'the move');
    } finally {
      listener.stop();
      await server.stop();
    }
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

test('with no fitting binary require fails at once and says what to run; that build shows the compiler\'s errors', { timeout: 300000 }, () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-nobinary-'));
  try {
    const copy = path.join(work, 'node_modules', 'korvel-input');
    fs.cpSync(ROOT, copy, { recursive: true, filter: (source) => !/[/\\](node_modules|\.git|build|prebuilds|\.peers|test|bench)$/.test(source) });
    for (const name of Object.keys(require('../package.json').dependencies)) {
      fs.cpSync(path.join(ROOT, 'node_modules', name), path.join(work, 'node_modules', name), { recursive: true });
    }
    const started = Date.now();
    const loaded = spawnSync(process.execPath, ['-e', "require('korvel-input')"], { cwd: work, encoding: 'utf8' });
    const elapsed = Date.now() - started;
    assert.notEqual(loaded.status, 0);
    assert.match(loaded.stderr, new RegExp(`no prebuilt binary fits ${process.platform}-${process.arch}`));
    assert.match(loaded.stderr, /npx korvel-input-build/);
    assert.ok(elapsed < 5000, `require took ${elapsed} ms`);
    assert.ok(!fs.existsSync(path.join(copy, 'native', 'build')), 'require compiled nothing');

    // The command it names, on sources that cannot compile.
    fs.appendFileSync(path.join(copy, 'native', 'pointer', 'move.cc'), '\n#error deliberately broken for the test\n');
    const built = spawnSync(process.execPath, [path.join(copy, 'bin', 'korvel-input-build.js')], { cwd: work, encoding: 'utf8' });
    assert.notEqual(built.status, 0);
    const output = built.stdout + built.stderr;
    // gcc, clang and MSVC each say it their way, with the file and line.
    assert.match(output, /move\.cc[:(]\d+.*error.*deliberately broken for the test/);
    assert.match(output, /korvel-input-build: the build failed/);
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});
