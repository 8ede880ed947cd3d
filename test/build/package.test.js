'use strict';
// What users install: the packed package, its typings and the CI workflow.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const YAML = require('yaml');
const { prebuild } = require('../../scripts/prebuild');
const { available, startServer, startListener, until, parse } = require('../../support/desktop');

const ROOT = path.join(__dirname, '..', '..');
const npm = (args, cwd, cache) => spawnSync('npm', args, { cwd, encoding: 'utf8', env: { ...process.env, npm_config_update_notifier: 'false', ...(cache && { npm_config_cache: cache }) } });

test('the typings accept every command shape and reject wrong ones', () => {
  const result = spawnSync(process.execPath, [require.resolve('typescript/bin/tsc'), '-p', path.join(__dirname, '..', 'types', 'tsconfig.json')], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout + result.stderr);
});

// Runner images and action majors that GitHub has retired: a job on one
// never starts, and then the package job, which needs every leg, never runs.
const RETIRED_RUNNERS = ['macos-14', 'macos-13', 'macos-12', 'ubuntu-20.04', 'windows-2019'];
// The first major of each action that runs on Node 24 (Node 20 actions no
// longer run).
const FIRST_NODE24_MAJOR = { 'actions/checkout': 5, 'actions/setup-node': 5, 'actions/upload-artifact': 6, 'actions/download-artifact': 7 };
// Node lines past their end of life.
const NODE_END_OF_LIFE = 20;

// Every problem of a workflow against the retired labels and actions.
function outdated(workflow) {
  const problems = [];
  for (const [name, job] of Object.entries(workflow.jobs)) {
    const runners = [job['runs-on'], ...((job.strategy && job.strategy.matrix && job.strategy.matrix.include) || []).map((entry) => entry.runner)];
    for (const runner of runners) if (RETIRED_RUNNERS.includes(runner)) problems.push(`${name} runs on ${runner}`);
    for (const step of job.steps) {
      if (!step.uses) continue;
      const [action, version] = step.uses.split('@');
      const major = Number(/^v(\d+)/.exec(version || '')?.[1]);
      if (!(action in FIRST_NODE24_MAJOR) || !(major >= FIRST_NODE24_MAJOR[action])) problems.push(`${name} uses ${step.uses}`);
      const node = step.with && step.with['node-version'];
      if (node !== undefined && !(Number(node) > NODE_END_OF_LIFE)) problems.push(`${name} tests on Node ${node}`);
    }
  }
  return problems;
}

test('the workflow runs on current runner labels and actions, on a maintained Node, and fails on a retired one', () => {
  const text = fs.readFileSync(path.join(ROOT, '.github', 'workflows', 'build.yml'), 'utf8');
  const workflow = YAML.parse(text);
  assert.deepEqual(outdated(workflow), []);
  // The check itself catches what the release was blocked by.
  const old = YAML.parse(text.replace('runner: macos-15\n', 'runner: macos-14\n').replace('actions/upload-artifact@v7', 'actions/upload-artifact@v4').replace(/node-version: 24/, 'node-version: 20'));
  assert.deepEqual(outdated(old).sort(), ['build runs on macos-14', 'build tests on Node 20', 'build uses actions/upload-artifact@v4']);

  const matrix = workflow.jobs.build.strategy.matrix.include;
  for (const runner of ['macos-15', 'macos-15-intel', 'ubuntu-24.04', 'ubuntu-24.04-arm', 'windows-2022', 'windows-11-arm']) {
    assert.ok(matrix.some((entry) => entry.runner === runner && (entry.prebuild || runner === 'macos-15-intel')), runner);
  }
  // One job alone uploads the darwin file, so no upload overwrites another.
  assert.deepEqual(matrix.filter((entry) => entry.runner.startsWith('macos') && entry.prebuild).map((entry) => entry.runner), ['macos-15']);
  const runs = workflow.jobs.build.steps.map((step) => step.run || '').join('\n');
  for (const check of [/pe-machine\.js "prebuilds\/win32-\$arch\/korvel-input\.node" "\$arch"/, /lipo -archs/, /codesign --verify/, /vtool -arch "\$arch" -show-build/, /minos 12/, /arch -x86_64 node/, /prebuilds\/recorder\/darwin-x64\+arm64/]) assert.match(runs, check);
  assert.equal(workflow.env.KORVEL_WERROR, '1', 'warnings fail the workflow\'s builds');

  // The packed package, installed with scripts off where users run it.
  const install = workflow.jobs.install;
  assert.equal(install.needs, 'package');
  const installs = install.strategy.matrix.include.map((entry) => `${entry.runner}${entry['node-arch'] ? `/${entry['node-arch']}` : ''}`);
  for (const runner of ['macos-15', 'macos-15-intel', 'ubuntu-24.04', 'windows-2022', 'windows-11-arm', 'windows-11-arm/x64']) assert.ok(installs.includes(runner), runner);
  const installRuns = install.steps.map((step) => step.run || '').join('\n');
  for (const check of [/npm install --ignore-scripts/, /uname -m/, /arch -x86_64 node/, /process\.exit\(1\)/, /require\('korvel-input\/recorder'\)/]) assert.match(installRuns, check);
});

test('the Mac build compiles one architecture per build, for macOS 12, in C++17 without exceptions, whatever Node\'s own settings say', { skip: process.platform === 'win32' && 'the make generator', timeout: 60000 }, () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-macgen-'));
  try {
    fs.cpSync(path.join(ROOT, 'native'), path.join(work, 'native'), { recursive: true, filter: (source) => !/[/\\]build$/.test(source) });
    // gyp's make generator for macOS asks xcodebuild for its version only.
    const tools = path.join(work, 'bin');
    fs.mkdirSync(tools);
    fs.writeFileSync(path.join(tools, 'xcodebuild'), '#!/bin/sh\necho "Xcode 16.4"; echo "Build version 16F6"\n', { mode: 0o755 });
    // This Node's headers, with the configuration an official Mac build of
    // Node has: clang, under which Node's common.gypi names its own standard.
    const nodeDir = path.join(work, 'node');
    fs.cpSync(path.resolve(process.execPath, '..', '..', 'include', 'node'), path.join(nodeDir, 'include', 'node'), { recursive: true });
    const config = path.join(nodeDir, 'include', 'node', 'config.gypi');
    fs.writeFileSync(config, fs.readFileSync(config, 'utf8').replace(/'clang': \d/, "'clang': 1"));
    assert.match(fs.readFileSync(config, 'utf8'), /'clang': 1/);
    const cases = [
      // arch, KORVEL_WERROR, the -arch flag
      ['arm64', '1', 'arm64'],
      ['x64', '0', 'x86_64'],
    ];
    for (const [arch, werror, flag] of cases) {
      const generated = spawnSync(process.execPath, [require.resolve('node-gyp/bin/node-gyp.js'), 'configure', '--directory', path.join(work, 'native'), `--arch=${arch}`, `--nodedir=${nodeDir}`, '--', '-DOS=mac', '-f', 'make-mac'], {
        encoding: 'utf8',
        env: { ...process.env, KORVEL_WERROR: werror, PATH: `${tools}${path.delimiter}${process.env.PATH}`, NODE_PATH: path.join(ROOT, 'node_modules') },
      });
      assert.equal(generated.status, 0, generated.stderr);
      assert.doesNotMatch(generated.stderr, /Ignoring not yet implemented key "ARCHS"/);
      for (const target of ['korvel_input', 'korvel_input_recorder']) {
        const makefile = fs.readFileSync(path.join(work, 'native', 'build', `${target}.target.mk`), 'utf8');
        const values = (pattern) => [...new Set([...makefile.matchAll(pattern)].map((match) => match[1]))].sort();
        const what = `${target} ${arch}`;
        assert.deepEqual(values(/-arch \\\n\s*(\S+)/g), [flag], what);
        assert.deepEqual(values(/-mmacosx-version-min=(\S+)/g), ['12.0'], what);
        assert.deepEqual(values(/-std=(\S+)/g), ['c++17'], what);
        assert.deepEqual(values(/-f(no-exceptions|exceptions)\b/g), ['no-exceptions'], what);
        assert.deepEqual(values(/-fvisibility=(\S+)/g), ['hidden'], what);
        assert.equal(/-Werror\b/.test(makefile), werror === '1', `${what}: -Werror only where KORVEL_WERROR=1`);
        if (target === 'korvel_input') {
          assert.deepEqual(values(/-framework (\S+)/g), ['ApplicationServices', 'Carbon', 'CoreFoundation'], what);
        }
      }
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
    // The package as the repository packs it: every file of native/ in it,
    // and every source binding.gyp names.
    const first = npm(['pack', '--ignore-scripts', '--json', '--pack-destination', work], ROOT);
    assert.equal(first.status, 0, first.stderr);
    const [sources] = JSON.parse(first.stdout);
    const packedSources = sources.files.map((file) => file.path);
    const tracked = spawnSync('git', ['ls-files', 'native'], { cwd: ROOT, encoding: 'utf8' }).stdout.split('\n').filter(Boolean);
    const named = [...fs.readFileSync(path.join(ROOT, 'native', 'binding.gyp'), 'utf8').matchAll(/"([\w/]+\.(?:cc|gypi|map|def))"/g)].map((match) => `native/${match[1]}`);
    assert.ok(named.length > 50 && tracked.length > named.length, `${named.length} named, ${tracked.length} tracked`);
    for (const file of new Set([...tracked, ...named])) assert.ok(packedSources.includes(file), `${file} is in the package`);
    // Built from that tarball, not from the repository.
    const stage = path.join(work, 'stage');
    fs.mkdirSync(stage);
    const unpacked = spawnSync('tar', ['-xzf', path.join(work, sources.filename), '-C', stage, '--strip-components=1'], { encoding: 'utf8' });
    assert.equal(unpacked.status, 0, unpacked.stderr);
    fs.rmSync(path.join(stage, 'prebuilds'), { recursive: true, force: true });
    fs.rmSync(path.join(work, sources.filename));
    // The build tools of a checkout, for the prepare script below.
    fs.symlinkSync(path.join(ROOT, 'node_modules'), path.join(stage, 'node_modules'), 'dir');
    const binary = prebuild(stage);
    const versions = symbolVersions(binary);
    t.diagnostic(`the prebuilt binary asks for ${versions.sort().join(' ')}`);
    for (const version of versions) {
      const [family, number] = version.split('_');
      assert.ok(family === 'GLIBC' ? !versionAbove(number, '2.31') : family === 'GCC', `${version}: needs a newer system than Ubuntu 20.04 or Debian 11`);
    }

    // With its prepare script, as npm runs it: the build's output leaves
    // npm's answer alone on stdout.
    const packed = npm(['pack', '--json', '--pack-destination', work], stage);
    assert.equal(packed.status, 0, packed.stderr);
    const [info] = JSON.parse(packed.stdout);
    const files = info.files.map((file) => file.path).sort();
    t.diagnostic(`package ${info.filename}: ${info.size} bytes packed, ${info.unpackedSize} unpacked, ${files.length} files`);
    for (const needed of ['index.js', 'index.d.ts', 'README.md', 'LICENSE', 'package.json', 'bin/korvel-input.js', 'bin/korvel-input-build.js', 'native/binding.gyp', 'native/mac.gypi', 'native/platform/platform.h', 'native/input/face.cc', 'native/handler.h', 'native/platform/route.cc', 'native/platform/mac/exports.cc', `prebuilds/${process.platform}-${process.arch}/korvel-input.glibc.node`, `prebuilds/${process.platform}-${process.arch}/korvel_input_watchdog`, 'native/watchdog/main.cc',
      'recorder.js', 'recorder.d.ts', `prebuilds/recorder/${process.platform}-${process.arch}/korvel-input-recorder.node`]) {
      assert.ok(files.includes(needed), `${needed} is in the package`);
    }
    for (const file of files) {
      assert.doesNotMatch(file, /^(test|bench|scripts|support|examples|\.github|\.ci)\/|\/build\//, `${file} is not for users`);
    }

    // A fresh machine: an empty npm cache, and the dependencies' own packed
    // tarballs beside ours instead of the registry.
    const cache = path.join(work, 'cache');
    const dependencies = Object.keys(require('../../package.json').dependencies).map((name) => {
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

    // The recorder, on a machine with no display at all: a click, a text
    // and a refusal, as the Mac would receive them.
    const noDisplay = { ...process.env };
    for (const name of ['DISPLAY', 'WAYLAND_DISPLAY', 'XDG_SESSION_TYPE', 'DBUS_SESSION_BUS_ADDRESS']) delete noDisplay[name];
    const recorded = spawnSync(process.execPath, ['-e', `
      const k = require('korvel-input/recorder');
      k.enable(true);
      k.event({ type: 'click', x: 0.5, y: 0.5 });
      k.event({ type: 'text', text: 'hé' });
      let refused = '';
      try { k.event({ type: 'move', x: 2, y: 0 }); } catch (error) { refused = error.message; }
      console.log(JSON.stringify({ posted: k.platform.posted(), refused }));`], { cwd: app, env: noDisplay, encoding: 'utf8' });
    assert.equal(recorded.status, 0, recorded.stderr);
    const { posted, refused } = JSON.parse(recorded.stdout);
    assert.deepEqual(posted.map((event) => [event.kind, event.type ?? null, event.x ?? null, event.text ?? null]), [
      ['mouse', 1, 399.5, null], ['mouse', 2, 399.5, null], ['key', null, null, 'hé'], ['key', null, null, 'hé'],
    ]);
    assert.equal(refused, 'Controle inativo ou recusado pelo sistema operacional.');
    // The module itself is never the recorder.
    const real = spawnSync(process.execPath, ['-e', "console.log('platform' in require('korvel-input'))"], { cwd: app, env: noDisplay, encoding: 'utf8' });
    assert.equal(real.stdout.trim(), 'false', real.stderr);

    const server = await startServer({ width: 640, height: 480 });
    const listener = await startListener(server);
    try {
      const run = spawnSync(process.execPath, ['-e', `const k = require('korvel-input'); k.enable(true); console.log(k.prepare()); k.event({ type: 'move', x: 0.5, y: 0.25 });`], { cwd: app, env: server.env, encoding: 'utf8' });
      assert.equal(run.stdout.trim(), 'true', run.stderr);
      await until(() => listener.lines.map(parse).some((event) => event.kind === 'motion' && event.x === 320 && event.y === 120), 10000, 'the move');
      // The installed watchdog lets go of what a killed process held.
      const holder = spawn(process.execPath, ['-e', `const k = require('korvel-input'); k.enable(true);
        k.event({ type: 'keydown', code: 'ShiftLeft' }); console.log('held'); setInterval(() => {}, 1000);`], { cwd: app, env: server.env, stdio: ['ignore', 'pipe', 'inherit'] });
      await new Promise((resolve) => holder.stdout.once('data', resolve));
      await until(async () => (await listener.ask('held', 'held')) === 'held keys 50 buttons 0', 5000, 'Shift held');
      holder.kill('SIGKILL');
      await until(async () => (await listener.ask('held', 'held')) === 'held keys buttons 0', 2000, 'Shift let go after the kill');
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
    for (const name of Object.keys(require('../../package.json').dependencies)) {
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
