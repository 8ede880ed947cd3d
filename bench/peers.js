'use strict';
// Input libraries we compare with, installed on demand into bench/.peers the
// first time a benchmark asks for one, never with the project itself.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const PEERS = path.join(__dirname, '.peers');

// The loaded peer, or null after saying why it is missing.
function loadPeer(name, version) {
  const dir = path.join(PEERS, 'node_modules', name);
  if (!fs.existsSync(dir)) {
    console.log(`installing ${name}@${version} for the comparison (bench/.peers)`);
    fs.mkdirSync(PEERS, { recursive: true });
    const installed = spawnSync('npm', ['install', '--prefix', PEERS, '--no-save', '--no-audit', '--no-fund', `${name}@${version}`], { encoding: 'utf8' });
    if (installed.status !== 0) {
      console.log(`${name} could not be installed: ${(installed.stderr || '').trim().split('\n').slice(-3).join(' ')}`);
      fs.rmSync(dir, { recursive: true, force: true });
      return null;
    }
  }
  try {
    return require(dir);
  } catch (error) {
    console.log(`${name} could not be loaded (${error.message.split('\n')[0]})`);
    return null;
  }
}

module.exports = { loadPeer };
