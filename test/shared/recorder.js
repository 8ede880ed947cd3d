'use strict';
// The handlers linked against the recording stand-in, and small helpers to
// read what they asked of the platform.
const assert = require('node:assert/strict');
const path = require('node:path');

const addon = require(path.join(__dirname, '..', '..', 'recorder'));
const { platform } = addon;

const { MESSAGE, isModuleError } = require('../../support/refusal');

// Defaults restored and injection on, as most cases want.
function fresh() {
  platform.reset();
  addon.enable(true);
}

// The command is refused: the module's one error, nothing posted, nothing
// left unreleased.
function assertRefused(command, ...rest) {
  const before = platform.posted().length;
  assert.throws(() => addon.event(command, ...rest), isModuleError);
  assert.equal(platform.posted().length, before, 'a refused command posts nothing');
  assert.equal(platform.outstanding(), 0);
}

// The command is carried out; returns what it posted.
function carry(command) {
  const before = platform.posted().length;
  assert.equal(addon.event(command), undefined);
  assert.equal(platform.outstanding(), 0);
  return platform.posted().slice(before);
}

function ops() {
  return platform.calls().map((call) => call.op);
}

module.exports = { addon, platform, MESSAGE, fresh, isModuleError, assertRefused, carry, ops };
