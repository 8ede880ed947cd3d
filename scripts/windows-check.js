'use strict';
// Real input on a Windows desktop, end to end: our Win32 window
// (support/fixtures/win-listener.c, built by the caller) over the screen,
// commands posted through the module, and what reached the window. Run by
// the Windows jobs of the workflow, in Windows Node; the tests run it under
// Wine too.
//   node scripts/windows-check.js LISTENER.exe [MODULE.node]
// Exits 0 when everything posted arrived, or when the session refuses input
// (said in the log: then nothing was posted); 1 when a command was carried
// out and what it posted did not arrive as it should.
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');

const [listenerExe, modulePath] = process.argv.slice(2);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function until(check, ms, what) {
  const end = Date.now() + ms;
  while (!check()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

async function main() {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-check-'));
  const out = path.join(work, 'seen');
  const stop = path.join(work, 'stop');
  const listener = spawn(listenerExe, [out, stop], { stdio: 'ignore' });
  const seen = () => (fs.existsSync(out) ? fs.readFileSync(out, 'utf8').split(/\r?\n/).filter(Boolean) : []);
  try {
    await until(() => seen().some((line) => line.startsWith('ready')), 60000, 'the Win32 window');
    const [width, height] = seen().find((line) => line.startsWith('ready')).split(' ').slice(1).map(Number);
    const korvel = require(modulePath ? path.resolve(modulePath) : path.join(__dirname, '..'));
    korvel.enable(true);
    if (!korvel.prepare()) {
      console.log('this session refuses input (prepare() is false): nothing was posted, nothing is checked');
      return 0;
    }
    const text = 'Hello, W\u00f6rld \u20ac 1!';
    const commands = [
      ...[[0, 0], [1, 1], [0.5, 0.5]].map(([x, y]) => ({ type: 'move', x, y })),
      { type: 'click', x: 0.25, y: 0.25 },
      { type: 'text', text },
    ];
    const refused = [];
    for (const command of commands) {
      try {
        korvel.event(command);
      } catch (error) {
        refused.push(`${command.type}: ${error.message}`);
      }
      // Apart, since Windows merges the moves waiting in a window's queue.
      await sleep(200);
    }
    korvel.enable(false);
    await sleep(1000);
    fs.writeFileSync(stop, '');
    await until(() => listener.exitCode !== null, 20000, 'the Win32 window to close');
    const lines = seen();
    const after = lines.slice(lines.findIndex((line) => line.startsWith('ready')) + 1);
    if (refused.length === commands.length) {
      console.log(`this session refuses input: every command was refused (${refused[0]})`);
      return 0;
    }
    // The module's rounding: to the nearest pixel, a half to the even one
    // (682.5 is 682 on an axis of 1366).
    const nearestEven = (value) => {
      const rounded = Math.round(value);
      return value - Math.floor(value) === 0.5 && rounded % 2 !== 0 ? rounded - 1 : rounded;
    };
    const far = (fraction, size) => nearestEven(fraction * (size - 1));
    const moved = (x, y) => after.includes(`move ${x} ${y}`);
    const typed = String.fromCharCode(...after.filter((line) => line.startsWith('char ')).map((line) => Number(line.split(' ')[1])));
    const faults = [
      ...refused.map((line) => `refused ${line}`),
      ...[[0, 0], [width - 1, height - 1], [far(0.5, width), far(0.5, height)]].filter(([x, y]) => !moved(x, y)).map(([x, y]) => `no move reached ${x} ${y}`),
      ...(after.includes(`button left-down ${far(0.25, width)} ${far(0.25, height)}`) ? [] : ['the click did not arrive']),
      ...(typed === text ? [] : [`typed ${JSON.stringify(typed)}, not ${JSON.stringify(text)}`]),
    ];
    console.log(`screen ${width}x${height}; the window saw ${after.length} events`);
    for (const fault of faults) console.log(fault);
    console.log(faults.length === 0 ? 'everything posted arrived' : 'posted input did not arrive as it should');
    return faults.length === 0 ? 0 : 1;
  } finally {
    listener.kill();
  }
}

main().then((status) => process.exit(status), (error) => {
  console.log(error.stack);
  process.exit(1);
});
