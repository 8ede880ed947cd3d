'use strict';
// The module loaded at once in the main thread and in worker threads.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { Worker } = require('node:worker_threads');
const { addon, platform, fresh } = require('../shared/recorder');

const RECORDER = path.join(__dirname, '..', '..', 'recorder.js');

function worker(source, workerData) {
  return new Worker(`const { parentPort, workerData } = require('node:worker_threads');
    const korvel = require(${JSON.stringify(RECORDER)});
    ${source}`, { eval: true, workerData });
}

const finished = (w) => new Promise((resolve, reject) => {
  let message;
  w.on('message', (value) => { message = value; });
  w.on('error', reject);
  w.on('exit', (code) => (code === 0 ? resolve(message) : reject(new Error(`worker exited with ${code}`))));
});

const MIXED = `
  const commands = [
    { type: 'move', x: 0.5, y: 0.5 }, { type: 'click', x: 0.1, y: 0.9, button: 'right' },
    { type: 'drag', x: 0, y: 0, x2: 1, y2: 1 }, { type: 'scroll', x: 0.5, y: 0.5, dy: 2 },
    { type: 'text', text: 'Olá 漢字 😀'.repeat(3) }, { type: 'key', key: 'enter', modifiers: ['ctrl'] },
    { type: 'move', x: 2, y: 0 },
  ];
  let carried = 0;
  let refused = 0;
  for (let i = 0; i < workerData.count; i += 1) {
    try { korvel.event(commands[i % commands.length]); carried += 1; } catch (error) { refused += 1; }
  }
  parentPort.postMessage({ carried, refused });`;

test('eight workers and the main thread run mixed commands side by side', async () => {
  fresh();
  platform.setRecording(false);
  const count = 7000;
  const workers = Array.from({ length: 8 }, () => finished(worker(MIXED, { count })));
  // Each command the main thread gives throws if it is not carried out.
  for (let i = 0; i < count; i += 1) addon.event({ type: 'move', x: (i % 100) / 100, y: 0.5 });
  for (const result of await Promise.all(workers)) {
    assert.deepEqual(result, { carried: count * 6 / 7, refused: count / 7 });
  }
  assert.equal(platform.outstanding(), 0);
});

test('one switch for the whole process: enable(false) in a worker stops all', async () => {
  fresh();
  await finished(worker('korvel.enable(false);'));
  assert.throws(() => addon.event({ type: 'move', x: 0.5, y: 0.5 }));
  const seen = await finished(worker(`
    let refused = false;
    try { korvel.event({ type: 'move', x: 0.5, y: 0.5 }); } catch (error) { refused = true; }
    korvel.enable(true);
    parentPort.postMessage(refused);`));
  assert.equal(seen, true);
  addon.event({ type: 'move', x: 0.5, y: 0.5 });
});

test('clicks from many threads each see a whole LastClick record', async () => {
  fresh();
  platform.setClock(1000); // one instant: every decision rests on the record alone
  const perThread = 5000;
  const threads = 8;
  // All at one point: decisions strictly alternate single, double, single...
  await Promise.all(Array.from({ length: threads }, () => finished(worker(`
    for (let i = 0; i < workerData.count; i += 1) korvel.event({ type: 'click', x: 0.5, y: 0.5 });
    parentPort.postMessage(null);`, { count: perThread }))));
  const downs = platform.posted().filter((event) => event.type === 1);
  assert.equal(downs.length, threads * perThread);
  assert.equal(downs.filter((event) => event.clickState === 2).length, (threads * perThread) / 2);
  assert.equal(platform.outstanding(), 0);
});

test('workers that exit unload cleanly while others go on', async () => {
  fresh();
  platform.setRecording(false);
  const long = finished(worker(MIXED, { count: 42000 }));
  for (let round = 0; round < 6; round += 1) {
    await Promise.all(Array.from({ length: 4 }, () => finished(worker(MIXED, { count: 200 }))));
  }
  assert.deepEqual(await long, { carried: 36000, refused: 6000 });
});
