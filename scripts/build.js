'use strict';
// Builds both native modules into native/build/Release. Uses the running
// Node's own headers when it ships them, so no download is needed.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const root = path.resolve(__dirname, '..');
const nodeDir = path.resolve(process.execPath, '..', '..');
const args = [require.resolve('node-gyp/bin/node-gyp.js'), 'rebuild', '--directory', path.join(root, 'native')];
if (fs.existsSync(path.join(nodeDir, 'include', 'node', 'node_api.h'))) {
  args.push(`--nodedir=${nodeDir}`);
}
args.push(...process.argv.slice(2));
const result = spawnSync(process.execPath, args, { stdio: 'inherit' });
process.exit(result.status === null ? 1 : result.status);
