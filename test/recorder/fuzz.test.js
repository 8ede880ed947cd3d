'use strict';
// A short run of the fuzzer (`npm run fuzz` runs a million commands).
const test = require('node:test');
const assert = require('node:assert/strict');
const { runFuzz } = require('../fuzz/run');

test('hostile commands never crash, leak, or post on a refusal', (t) => {
  const seed = process.env.KORVEL_FUZZ_SEED ? Number(process.env.KORVEL_FUZZ_SEED) : Math.floor(Math.random() * 2 ** 31);
  t.diagnostic(`seed ${seed} (repeat with KORVEL_FUZZ_SEED=${seed})`);
  const count = Number(process.env.KORVEL_FUZZ_COUNT || 20000);
  const stats = runFuzz({ seed, count });
  assert.equal(stats.commands, count);
  assert.ok(stats.carried > 0 && stats.refused > 0 && stats.getterErrors > 0, JSON.stringify(stats));
});
