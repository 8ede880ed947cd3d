#!/usr/bin/env node
'use strict';
// Builds the native module from the sources in this package, into
// native/build/Release, where the loader looks first. Run by hand where no
// prebuilt binary fits: the compiler's own output is shown as it comes.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const NATIVE = path.join(__dirname, '..', 'native');

// Our own node-gyp when installed beside us, else the one npm brings.
function findNodeGyp() {
  const candidates = [];
  try {
    candidates.push(require.resolve('node-gyp/bin/node-gyp.js'));
  } catch (error) {
    // not installed beside us
  }
  const npmDirs = [path.join(path.dirname(process.execPath), '..', 'lib'), path.dirname(process.execPath)];
  candidates.push(process.env.npm_config_node_gyp, ...npmDirs.map((dir) => path.join(dir, 'node_modules', 'npm', 'node_modules', 'node-gyp', 'bin', 'node-gyp.js')));
  return candidates.find((candidate) => candidate && fs.existsSync(candidate));
}

// Returns the exit status of node-gyp (1 when it cannot be found).
function build(directory = NATIVE, extra = []) {
  const nodeGyp = findNodeGyp();
  if (!nodeGyp) {
    process.stderr.write('korvel-input-build: node-gyp was not found; install it with "npm install -g node-gyp"\n');
    return 1;
  }
  const args = [nodeGyp, 'rebuild', '--directory', directory, '--jobs', String(os.availableParallelism ? os.availableParallelism() : os.cpus().length)];
  // This Node's own headers when it ships them: then nothing is downloaded.
  const nodeDir = path.resolve(process.execPath, '..', '..');
  if (fs.existsSync(path.join(nodeDir, 'include', 'node', 'node_api.h'))) args.push(`--nodedir=${nodeDir}`);
  args.push(...extra);
  // The build's own output on stderr: stdout is npm's where it runs us (the
  // prepare script of npm pack, whose --json answer goes there).
  const result = spawnSync(process.execPath, args, { stdio: ['inherit', 2, 'inherit'], env: { ...process.env, ELECTRON_RUN_AS_NODE: '1' } });
  return result.status === null ? 1 : result.status;
}

if (require.main === module) {
  const status = build(NATIVE, process.argv.slice(2));
  if (status === 0) {
    process.stderr.write(`korvel-input-build: built ${path.join(NATIVE, 'build', 'Release', 'korvel_input.node')}\n`);
  } else {
    process.stderr.write(
      'korvel-input-build: the build failed (the compiler\'s messages are above). It needs a C++17 compiler, Python 3, make' +
        (process.platform === 'linux' ? ', and the XCB headers (Debian: libxcb1-dev libxcb-xtest0-dev libxcb-randr0-dev libxcb-xkb-dev)' : '') +
        '.\n',
    );
  }
  process.exit(status);
}

module.exports = { build };
