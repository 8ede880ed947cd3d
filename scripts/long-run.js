'use strict';
// A million mixed commands in one process: resident memory at the start and
// at the end, which should differ by no more than noise.
const path = require('node:path');

const korvel = require(path.join(__dirname, '..', 'recorder'));
const count = Number(process.argv[2] || 1000000);
const commands = [
  { type: 'move', x: 0.5, y: 0.5 },
  { type: 'click', x: 0.25, y: 0.75, button: 'right' },
  { type: 'drag', x: 0, y: 0, x2: 1, y2: 1 },
  { type: 'scroll', x: 0.5, y: 0.5, dy: -4 },
  { type: 'text', text: 'Olá, mundo! 漢字 😀 '.repeat(8) },
  { type: 'key', key: 'pagedown', modifiers: ['ctrl', 'shift', 'alt', 'meta'] },
  { type: 'move', x: 1.5, y: 0.5 },
  { type: 'key', key: 'nonsense' },
];
korvel.platform.setRecording(false);
korvel.enable(true);
const mib = (bytes) => `${(bytes / 2 ** 20).toFixed(1)} MiB`;
const run = (n) => {
  for (let i = 0; i < n; i += 1) {
    try {
      korvel.event(commands[i % commands.length]);
    } catch (error) {
      // refusals are part of the mix
    }
  }
};
run(50000); // warm up: caches, code, the recycled events
global.gc?.();
const start = process.memoryUsage().rss;
const started = Date.now();
run(count);
global.gc?.();
const end = process.memoryUsage().rss;
console.log(`long run: ${count} commands in ${((Date.now() - started) / 1000).toFixed(1)} s; rss ${mib(start)} at the start, ${mib(end)} at the end (${end >= start ? '+' : ''}${mib(end - start)}); live platform objects ${korvel.platform.outstanding()}`);
