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
const npm = (args, cwd) => spawnSync('npm', args, { cwd, encoding: 'utf8', env: { ...process.env, npm_config_update_notifier: 'false' } });

test('the typings accept every command shape and reject wrong ones', () => {
  const result = spawnSync(process.execPath, [require.resolve('typescript/bin/tsc'), '-p', path.join(__dirname, 'types', 'tsconfig.json')], { encoding: 'utf8' });
  assert.equal(result.status, 0, result.stdout + result.stderr);
});

test('the workflow builds, tests and uploads on macOS arm64 and x64 and Linux', () => {
  const workflow = YAML.parse(fs.readFileSync(path.join(ROOT, '.github', 'workflows', 'build.yml'), 'utf8'));
  const runners = workflow.jobs.build.strategy.matrix.include.map((entry) => entry.runner);
  assert.deepEqual(runners.filter((runner) => runner.startsWith('macos')).length, 2);
  assert.ok(runners.some((runner) => runner.endsWith('-arm')) && runners.some((runner) => runner === 'ubuntu-24.04'));
  const steps = workflow.jobs.build.steps.map((step) => step.run || step.uses);
  for (const needed of ['npm ci', 'npm test', 'node scripts/prebuild.js', 'actions/upload-artifact@v4']) {
    assert.ok(steps.includes(needed), needed);
  }
});

test('the package holds what users need, installs offline with no scripts, and drives X', { skip: available ? false : 'Xvfb and cc are needed', timeout: 240000 }, async (t) => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-package-'));
  try {
    const stage = path.join(work, 'stage');
    fs.cpSync(ROOT, stage, { recursive: true, filter: (source) => !/[/\\](node_modules|\.git|build|prebuilds)$/.test(source) });
    assert.equal(prebuild(stage), 0, 'the prebuilt binary builds');
    const packed = npm(['pack', '--ignore-scripts', '--json', '--pack-destination', work], stage);
    assert.equal(packed.status, 0, packed.stderr);
    const [info] = JSON.parse(packed.stdout);
    const files = info.files.map((file) => file.path).sort();
    t.diagnostic(`package ${info.filename}: ${info.size} bytes packed, ${info.unpackedSize} unpacked, ${files.length} files`);
    for (const needed of ['index.js', 'index.d.ts', 'README.md', 'LICENSE', 'package.json', 'bin/korvel-input.js', 'native/binding.gyp', 'native/platform/platform.h', 'native/input/module.cc', `prebuilds/${process.platform}-${process.arch}/korvel-input.glibc.node`]) {
      assert.ok(files.includes(needed), `${needed} is in the package`);
    }
    for (const file of files) {
      assert.doesNotMatch(file, /^(test|bench|scripts|examples|\.github|\.ci)\/|recorder|\/build\//, `${file} is not for users`);
    }

    const app = path.join(work, 'app');
    fs.mkdirSync(app);
    fs.writeFileSync(path.join(app, 'package.json'), JSON.stringify({ name: 'app', version: '1.0.0', private: true }));
    const installed = npm(['install', path.join(work, info.filename), '--offline', '--ignore-scripts', '--no-audit', '--no-fund'], app);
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
