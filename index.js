'use strict';
// Loads the native module: a local build if there is one, else the prebuilt
// binary for this platform, else it builds one from the sources shipped in
// native/ (once), and says plainly what is missing when it cannot.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const NATIVE = path.join(__dirname, 'native');
const LOCAL = path.join(NATIVE, 'build', 'Release', 'korvel_input.node');

function findNodeGyp() {
  const candidates = [
    process.env.npm_config_node_gyp,
    path.join(path.dirname(process.execPath), '..', 'lib', 'node_modules', 'npm', 'node_modules', 'node-gyp', 'bin', 'node-gyp.js'),
  ];
  try {
    candidates.unshift(require.resolve('node-gyp/bin/node-gyp.js'));
  } catch (error) {
    // not installed beside us: npm's own copy may do
  }
  return candidates.find((candidate) => candidate && fs.existsSync(candidate));
}

function buildFromSource(why) {
  const nodeGyp = findNodeGyp();
  if (!nodeGyp) return 'node-gyp was not found (it comes with npm)';
  process.stderr.write(`korvel-input: ${why}; building it from source, once\n`);
  const result = spawnSync(process.execPath, [nodeGyp, 'rebuild', '--directory', NATIVE], {
    stdio: ['ignore', 'ignore', 'pipe'],
    encoding: 'utf8',
    env: { ...process.env, ELECTRON_RUN_AS_NODE: '1' },
  });
  if (result.status === 0 && fs.existsSync(LOCAL)) return null;
  const detail = (result.stderr || (result.error && result.error.message) || '').trim().split('\n').slice(-3).join(' ');
  return `the build failed: ${detail}`;
}

function load() {
  if (fs.existsSync(LOCAL)) return require(LOCAL);
  let why;
  try {
    return require('node-gyp-build')(__dirname);
  } catch (error) {
    why = /No native build was found/.test(error.message)
      ? `no prebuilt binary fits ${process.platform}-${process.arch}`
      : `the prebuilt binary does not load here (${error.message.split('\n')[0]})`;
  }
  const failure = buildFromSource(why);
  if (failure === null) return require(LOCAL);
  throw new Error(
    `korvel-input: ${why}, and ${failure}. Install a C++ compiler, Python 3 and ` +
      (process.platform === 'linux' ? 'the XCB headers (libxcb1-dev libxcb-xtest0-dev libxcb-randr0-dev libxcb-xkb-dev), ' : '') +
      'then load the module again.',
  );
}

module.exports = load();
