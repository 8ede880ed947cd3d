'use strict';
// Calls per second of the Windows module under Wine, with one listening
// Win32 window of ours, against a floor of a bare C loop making the same
// SendInput calls. Each batch is closed by two sentinel moves that the
// window must have seen, so input still queued when the calls return counts.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { which, until, startServer } = require('../support/desktop');
const windows = require('../scripts/windows');
const { printTable } = require('./harness');

const W = 1280;
const H = 720;

async function main() {
  const missing = ['wine', 'x86_64-w64-mingw32-gcc', 'Xvfb'].filter((tool) => !which(tool));
  if (missing.length > 0) {
    console.log(`Windows benchmark skipped: ${missing.join(', ')} missing`);
    return;
  }
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-winbench-'));
  const server = await startServer({ width: W, height: H });
  const env = windows.wineEnv({ ...server.env, WINEPREFIX: path.join(work, 'prefix') });
  try {
    windows.readyPrefix(env);
    const addon = windows.build();
    const listenerExe = windows.buildProgram(path.join(__dirname, '..', 'support', 'fixtures', 'win-listener.c'), path.join(work, 'listener.exe'));
    const floorExe = windows.buildProgram(path.join(__dirname, 'fixtures', 'sendinput_floor.c'), path.join(work, 'floor.exe'));
    const seen = path.join(work, 'seen');
    fs.writeFileSync(`${seen}.size`, JSON.stringify({ width: W, height: H }));
    const listener = spawn('wine', [listenerExe, windows.windowsPath(seen), windows.windowsPath(`${seen}.stop`)], { env, stdio: 'ignore' });
    await until(() => fs.existsSync(seen) && fs.readFileSync(seen, 'utf8').includes('ready'), 60000, 'the Win32 window');

    const ours = (what, count) => {
      const result = spawnSync(process.execPath, [path.join(__dirname, '..', 'scripts', 'windows.js'), 'run', path.join(__dirname, 'fixtures', 'win-bench.js'), addon, what, String(count), seen], { env, encoding: 'utf8' });
      return Number(result.stdout.trim());
    };
    const floor = (what, count) => {
      fs.rmSync(`${seen}.floor`, { force: true });
      spawnSync('wine', [floorExe, what, String(count), windows.windowsPath(seen)], { env });
      return Number(fs.readFileSync(`${seen}.floor`, 'utf8'));
    };
    console.log('robotjs: not measured, its Windows binary is a download at install that this machine cannot reach');
    const table = [];
    for (const [label, what, count] of [['move', 'move', 5000], ['click', 'click', 2000], ['key with shift', 'key', 2000], ['ASCII text, 256', 'ascii', 40],
      ['keydown+keyup', 'keypair', 2000], ['mousedown+up', 'buttonpair', 2000], ['wheel, 2 axes', 'wheel', 2000]]) {
      ours(what, Math.ceil(count / 10));
      const our = ours(what, count);
      const base = floor(what, count);
      table.push([label, our, base, base / our]);
    }
    printTable(`Windows under Wine on Xvfb ${W}x${H}, one listening Win32 window; calls per second (higher is better)`, ['call', 'ours', 'floor', 'floor/ours'], table);
    fs.writeFileSync(`${seen}.stop`, '');
    await until(() => listener.exitCode !== null, 20000, 'the window to close');
  } finally {
    spawnSync('wineserver', ['-k'], { env });
    await server.stop();
    fs.rmSync(work, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
