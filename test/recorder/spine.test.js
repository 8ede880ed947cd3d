'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { addon, platform, MESSAGE, fresh, isModuleError, assertRefused, carry, ops } = require('../shared/recorder');

const release = path.join(__dirname, '..', '..', 'native', 'build', 'Release');
const move = { type: 'move', x: 0.5, y: 0.5 };

test('registration attaches the six functions to the very exports object', () => {
  for (const file of ['korvel_input.node', 'korvel_input_recorder.node']) {
    const module = { exports: {} };
    const given = module.exports;
    process.dlopen(module, path.join(release, file));
    assert.equal(module.exports, given);
    for (const name of ['prepare', 'enable', 'event', 'displays', 'lastRefusal', 'status']) {
      assert.equal(typeof given[name], 'function', `${file} ${name}`);
    }
  }
  const production = require(path.join(release, 'korvel_input.node'));
  assert.deepEqual(Object.keys(production), ['prepare', 'enable', 'event', 'displays', 'lastRefusal', 'status']);
});

test('status() says the route, the switch, the permission and the watchdog, and posts nothing', () => {
  fresh();
  addon.enable(false);
  const before = ops().length;
  assert.deepEqual(addon.status(), { backend: 'recorder', enabled: false, permitted: true, watchdog: { state: 'none', detail: 'the recorder posts nothing' } });
  addon.enable(true);
  platform.setTrusted(false);
  assert.deepEqual([addon.status().enabled, addon.status().permitted], [true, false]);
  assert.deepEqual(platform.posted(), []);
  assert.ok(ops().slice(before).every((op) => op === 'AXIsProcessTrusted'), 'only the permission is asked');
});

test('both modules export exactly the two entry points, targeting Node-API 8', (t) => {
  for (const file of ['korvel_input.node', 'korvel_input_recorder.node']) {
    const nm = spawnSync('nm', ['-D', '--defined-only', path.join(release, file)], { encoding: 'utf8' });
    const code = spawnSync('objdump', ['-d', '--disassemble=node_api_module_get_api_version_v1', path.join(release, file)], { encoding: 'utf8' });
    if (nm.status !== 0 || code.status !== 0) {
      t.diagnostic('binutils are not available: entry points not read');
      continue;
    }
    const symbols = nm.stdout.trim().split('\n').map((line) => line.split(' ').pop()).sort();
    assert.deepEqual(symbols, ['napi_register_module_v1', 'node_api_module_get_api_version_v1'], file);
    // The function's body: it answers 8 (x86-64 or arm64).
    const body = code.stdout.slice(code.stdout.indexOf('<node_api_module_get_api_version_v1>:'));
    assert.match(body, /mov\s+(\$0x8,%eax|w0, #0x8)/, body);
  }
});

test('prepare asks with the prompt, releases its dictionary and mirrors trust', () => {
  for (const trusted of [true, false]) {
    for (const args of [[], [1, 2]]) {
      fresh();
      platform.setTrusted(trusted);
      assert.equal(addon.prepare(...args), trusted);
      assert.deepEqual(platform.calls(), [
        { op: 'CFDictionaryCreate' },
        { op: 'AXIsProcessTrustedWithOptions', prompt: true },
        { op: 'CFRelease' },
      ]);
      assert.equal(platform.outstanding(), 0);
    }
  }
});

test('prepare without its dictionary still answers the trust, releasing nothing', () => {
  for (const trusted of [true, false]) {
    fresh();
    platform.setTrusted(trusted);
    platform.failCreates([true]);
    assert.equal(addon.prepare(), trusted);
    assert.deepEqual(platform.calls(), [
      { op: 'CFDictionaryCreate', failed: true },
      { op: 'AXIsProcessTrustedWithOptions', prompt: false },
    ]);
    assert.equal(platform.outstanding(), 0);
  }
});

test('prepare leaves the switch as it was', () => {
  fresh();
  addon.prepare();
  carry(move);
  addon.enable(false);
  addon.prepare();
  assertRefused(move);
});

test('every enable call replaces the switch; only a lone true switches on', () => {
  const cases = [
    [[true], true],
    [[false], false],
    [[], false],
    [[1], false],
    [['true'], false],
    [[null], false],
    [[undefined], false],
    [[{}], false],
    [[new Boolean(true)], false], // eslint-disable-line no-new-wrappers
    [[true, true], false],
  ];
  for (const [args, on] of cases) {
    fresh();
    assert.equal(addon.enable(...args), undefined);
    if (on) carry(move);
    else assertRefused(move);
  }
});

test('switched off: nothing is read, no trust is asked, nothing posted', () => {
  fresh();
  addon.enable(false);
  let read = false;
  const command = { get type() { read = true; return 'move'; }, x: 0.5, y: 0.5 };
  assertRefused(command);
  assert.equal(read, false);
  assert.deepEqual(platform.calls(), []);
});

test('calls that fail the argument tests are refused before trust is asked', () => {
  fresh();
  const calls = [[], [move, 1], [null], [undefined], [5], ['move'], [true], [Symbol('move')], [10n]];
  for (const args of calls) {
    assert.throws(() => addon.event(...args), isModuleError, String(args.length));
  }
  assert.deepEqual(platform.calls(), []);
  assert.deepEqual(platform.posted(), []);
});

test('trust is asked afresh on every command and withdrawing it refuses all', () => {
  fresh();
  carry(move);
  carry(move);
  assert.equal(ops().filter((op) => op === 'AXIsProcessTrusted').length, 2);
  platform.setTrusted(false);
  for (const command of [move, { type: 'text', text: 'a' }, { type: 'key', key: 'a' }]) {
    assertRefused(command);
  }
  platform.setTrusted(true);
  carry(move);
});

test('type selects a command only by its exact bytes', () => {
  fresh();
  const refused = ['Move', 'MOVE', ' move', 'move ', 'mov', 'moves', 'move\0', '', 4, null, undefined, new String('move')]; // eslint-disable-line no-new-wrappers
  for (const type of refused) assertRefused({ type, x: 0.5, y: 0.5 });
  assertRefused({ x: 0.5, y: 0.5 });
  assertRefused([0.5, 0.5]);
  const fn = function () {};
  Object.assign(fn, move);
  assert.deepEqual(carry(fn), carry({ ...move }));
  const inherited = Object.create(move);
  assert.equal(carry(inherited).length, 1);
});

test('the failure is an Error with exactly the fixed message and no code', () => {
  fresh();
  let caught;
  try {
    addon.event({ type: 'nothing' });
  } catch (error) {
    caught = error;
  }
  assert.ok(caught instanceof Error);
  assert.equal(caught.message, MESSAGE);
  assert.equal(caught.code, undefined);
  assert.equal(Object.getPrototypeOf(caught), Error.prototype);
});

test('a throwing getter on type reaches the caller as itself', () => {
  fresh();
  const boom = new RangeError('getter');
  assert.throws(() => addon.event({ get type() { throw boom; } }), (error) => error === boom);
  assert.deepEqual(platform.posted(), []);
  carry(move);
});
