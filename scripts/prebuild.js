'use strict';
// Builds the prebuilt binary for this platform into prebuilds/<platform>-<arch>
// (or the folder given), from a copy of native/ without the test module, so
// the development build in native/build is left alone.
const { spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const ROOT = path.join(__dirname, '..');

function prebuild(out = ROOT) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-prebuild-'));
  const native = path.join(work, 'native');
  fs.cpSync(path.join(ROOT, 'native'), native, {
    recursive: true,
    filter: (source) => !/[/\\](build|prebuilds|recorder)$/.test(source),
  });
  // Named after the package and tagged with no runtime, so Node and Electron
  // alike pick it; tagged with the C library it was linked against.
  fs.writeFileSync(path.join(native, 'package.json'), JSON.stringify({ name: 'korvel-input' }));
  const nodeDir = path.resolve(process.execPath, '..', '..');
  const env = { ...process.env, NODE_PATH: path.join(ROOT, 'node_modules') };
  if (fs.existsSync(path.join(nodeDir, 'include', 'node', 'node_api.h'))) env.npm_config_nodedir = nodeDir;
  const nodeGyp = path.join(ROOT, 'node_modules', '.bin', 'node-gyp');
  const args = [require.resolve('prebuildify/bin.js'), '--napi', '--strip', '--tag-libc', '--node-gyp', nodeGyp, '--cwd', native, '--out', out];
  if (process.platform === 'darwin') args.push('--arch', 'x64+arm64');
  const result = spawnSync(process.execPath, args, { stdio: 'inherit', env });
  fs.rmSync(work, { recursive: true, force: true });
  return result.status === null ? 1 : result.status;
}

if (require.main === module) process.exit(prebuild(process.argv[2] && path.resolve(process.argv[2])));

module.exports = { prebuild };
