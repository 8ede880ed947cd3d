'use strict';
// Builds a node-gyp project (by default native/, leaving both modules in
// native/build/Release). Uses the running Node's own headers when it ships
// them, so no download is needed.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

function build(directory, extra = []) {
  const nodeDir = path.resolve(process.execPath, '..', '..');
  const args = [require.resolve('node-gyp/bin/node-gyp.js'), 'rebuild', '--directory', directory];
  if (fs.existsSync(path.join(nodeDir, 'include', 'node', 'node_api.h'))) {
    args.push(`--nodedir=${nodeDir}`);
  }
  args.push(...extra);
  const result = spawnSync(process.execPath, args, { stdio: 'inherit' });
  return result.status === null ? 1 : result.status;
}

if (require.main === module) {
  process.exit(build(path.join(__dirname, '..', 'native'), process.argv.slice(2)));
}

module.exports = { build };
