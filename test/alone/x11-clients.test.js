'use strict';
// Text and held input on X11 as clients that are hard to type into see it
// (late keymap readers, busy clients, late mapping takers), with several
// processes on one display, processes that are killed, and a stalled server.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { available, sleep, until, settledIn, startServer, startListener, typedText, record, client } = require('../../support/desktop');
const { available: gtkAvailable, startGtk } = require('../../support/gtk');
const { available: chromiumAvailable, startChromium } = require('../../support/chromium');
const { available: xtermAvailable, startXterm } = require('../../support/xterm');
const { checkHeldInAClient } = require('../shared/paced-checks');

const ROOT = path.join(__dirname, '..', '..');
const { MESSAGE } = require('../../support/refusal');
const skip = available ? false : 'Xvfb and cc are needed';
const W = 800;
const H = 600;
const AREA = { x: 0, y: 0, width: W, height: H };

// More distinct characters outside the layout than the display has spare keys.
const CJK = Array.from({ length: 256 }, (_, i) => String.fromCodePoint(0x4e00 + i * 7)).join('');
const MIXED = (() => {
  const pieces = ['Ação', ' É über ', '漢字', ' 😀 ', 'Zürich 🎉 Ωμέγα ', 'naïve ', 'ÅÆØ ', '€ ', 'Привет ', 'ñandú ', 'héllo wörld ж日😀 '];
  let text = '';
  for (let i = 0; text.length < 256; i += 1) text += pieces[i % pieces.length];
  text = text.slice(0, 256);
  return /[\uD800-\uDBFF]$/.test(text) ? `${text.slice(0, 255)}a` : text;
})();
const GREEK = Array.from({ length: 120 }, (_, i) => String.fromCodePoint(0x3b1 + (i % 25))).join('');
const CYRILLIC = Array.from({ length: 120 }, (_, i) => String.fromCodePoint(0x430 + (i % 32))).join('');

let server;

test.before(async () => {
  if (!skip) server = await startServer({ width: W, height: H });
});

test.after(async () => {
  if (server) await server.stop();
});

const through = (other) => async (command) => assert.equal(await other.send(JSON.stringify(command)), 'ok');
const sorted = (text) => [...text].sort().join('');

// Keysyms of characters outside Latin-1 that the display's keymap carries now.
function unicodeKeysyms(display) {
  return display.run('xmodmap', ['-pke']).match(/\bU[0-9A-F]{4,6}\b/g) || [];
}

async function stopped(child) {
  await until(() => child.exitCode !== null || child.signalCode !== null, 30000, 'the process to end');
}

for (const [kind, args] of [
  ['reads its keymap only at its first key press', ['--lazy']],
  ['takes 15 ms over each key', ['--slow', '15']],
  ['takes in a new mapping 30 ms after it is announced', ['--late-mapping', '30']],
]) {
  test(`text arrives exactly in a client that ${kind}`, { skip, timeout: 120000 }, async () => {
    const listener = await startListener(server, args);
    const typer = client(server.env);
    try {
      for (const text of ['héllo wörld ж日😀', CJK, MIXED]) {
        const typed = typedText(await record(listener, through(typer), () => through(typer)({ type: 'text', text }), AREA));
        const wrong = [...text].filter((character, i) => [...typed][i] !== character).length;
        assert.equal(typed, text, `${wrong} of ${[...text].length} characters wrong`);
      }
      assert.equal(await typer.close(), 0);
    } finally {
      typer.child.kill();
      listener.stop();
    }
  });
}

test('in a GTK 3 text view on X11, held keys at a person\'s pace select, and a held key repeats in the server\'s rhythm alone', { skip: skip || (!gtkAvailable && 'python3-gi with GTK 3 is needed'), timeout: 60000 }, async () => {
  const person = client(server.env);
  const send = through(person);
  // Without a window manager, a click gives the window the keyboard.
  const gtk = await startGtk(server.env, { backend: 'x11', focus: async () => { await send({ type: 'click', x: 0.1, y: 0.1 }); await sleep(200); } });
  try {
    await checkHeldInAClient(send, { setText: (text) => gtk.setText(text), settled: (expected) => settledIn(() => gtk.text(), expected, 'the GTK view'), label: 'GTK on X11' });
    assert.equal(await person.close(), 0);
  } finally {
    person.child.kill();
    await gtk.stop();
  }
});

// The clients a person types into, each as a text box: `clear()` empties
// it, `end()` finishes what was typed (xterm's line goes to its file at a
// line end), `value()` is what it holds.
const X11_CLIENTS = [
  ['Chromium', chromiumAvailable, async (send) => {
    // Without a window manager, a click gives the window the keyboard.
    const chromium = await startChromium(server.env, { platform: 'x11', focus: async () => { await send({ type: 'click', x: 0.5, y: 0.5 }); await sleep(300); } });
    return {
      clear: () => chromium.evaluate("document.getElementById('text').value = ''; 0"),
      end: async () => {},
      value: () => chromium.evaluate("document.getElementById('text').value"),
      stop: () => chromium.stop(),
    };
  }],
  ['xterm', xtermAvailable, async (send) => {
    const xterm = await startXterm(server.env, { focus: async () => { await send({ type: 'click', x: 0.1, y: 0.1 }); await send({ type: 'text', text: 'ready\n' }); await sleep(300); } });
    let mark = 0;
    return {
      // A line end first: what a killed typer left on the line goes with it.
      async clear() {
        await send({ type: 'text', text: '\n' });
        await until(() => xterm.typed().endsWith('\n'), 10000, 'xterm\'s line');
        mark = xterm.typed().length;
      },
      end: () => send({ type: 'text', text: '\n' }),
      value: () => xterm.typed().slice(mark).replace(/\n$/, ''),
      stop: () => xterm.stop(),
    };
  }],
];

for (const [name, clientAvailable, startClient] of X11_CLIENTS) {
  test(`in ${name} on X11, 256 distinct CJK characters arrive exactly, text after text and after a typer killed mid-text, and the keys lent to them are given back`, { skip: skip || (!clientAvailable && `${name} is not installed`), timeout: 240000 }, async () => {
    const keymap = server.run('xmodmap', ['-pke']);
    const person = client(server.env);
    const send = through(person);
    const box = await startClient(send);
    const typedIn = async (typer) => {
      await box.clear();
      const started = Date.now();
      await through(typer)({ type: 'text', text: CJK });
      const took = Date.now() - started;
      await box.end();
      // Chromium copies, pastes or navigates on some keys whatever they
      // carry: a character lent one of them goes missing, or the page does.
      const typed = await settledIn(box.value, CJK, `the text in ${name}`);
      const wrong = [...CJK].filter((character, i) => [...(typed || '')][i] !== character).length;
      assert.equal(typed, CJK, `${wrong} of 256 characters wrong or missing, ${[...(typed || '')].length} arrived`);
      return took;
    };
    try {
      const times = [];
      for (let run = 0; run < 3; run += 1) times.push(await typedIn(person));
      console.log(`# 256 distinct CJK characters in ${name} on X11: ${times.join(', ')} ms a text`);
      const killed = client(server.env);
      assert.equal(await killed.send('prepare'), 'prepare true');
      killed.child.stdin.write(`${JSON.stringify({ type: 'text', text: CJK })}\n`);
      await sleep(400);
      killed.child.kill('SIGKILL');
      await stopped(killed.child);
      await typedIn(person);
      assert.equal(await person.close(), 0);
    } finally {
      person.child.kill();
      await box.stop();
    }
    // Every key lent or claimed carries what it did before (the killed
    // typer's through its record, put right by the next process to look).
    const next = client(server.env);
    assert.equal(await next.send('prepare'), 'prepare true');
    assert.equal(await next.close(), 0);
    assert.equal(server.run('xmodmap', ['-pke']), keymap);
  });

  test(`a person typing Cyrillic, Greek and accented letters on a US layout into ${name}, a character a command every 80 ms: one wait a script, none over 150 ms, every character exact`, { skip: skip || (!clientAvailable && `${name} is not installed`), timeout: 240000 }, async () => {
    const person = client(server.env);
    const send = through(person);
    const box = await startClient(send);
    try {
      // Connected and the keymap read: what is timed is the typing.
      await send({ type: 'text', text: 'a' });
      const scripts = {
        Cyrillic: 'Съешь же ещё этих мягких французских булок, да выпей чаю. ЁЖИК',
        Greek: 'Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. ΦΩΣ',
        accented: 'àéîõüçñøåæ ÀÉÎÕÜÇÑØÅÆ ÿþßð',
      };
      for (const [script, sentence] of Object.entries(scripts)) {
        const characters = Array.from({ length: 200 }, (_, i) => [...sentence][i % [...sentence].length]);
        await box.clear();
        const times = [];
        for (const character of characters) {
          const started = process.hrtime.bigint();
          await send({ type: 'text', text: character });
          times.push(Number(process.hrtime.bigint() - started) / 1e6);
          await sleep(80);
        }
        await box.end();
        const waits = times.filter((ms) => ms > 50);
        assert.ok(waits.length <= 1, `${script}: ${waits.length} calls waited (${waits.map((ms) => ms.toFixed(0)).join(', ')} ms)`);
        assert.ok(Math.max(...times) <= 150, `${script}: the longest call took ${Math.max(...times).toFixed(0)} ms`);
        const expected = characters.join('');
        assert.equal(await settledIn(box.value, expected, `the text in ${name}`), expected, script);
      }
      assert.equal(await person.close(), 0);
    } finally {
      person.child.kill();
      await box.stop();
    }
  });
}

test('a killed typer leaves nothing held, Caps Lock as it was, and its spare keys to the next', { skip, timeout: 120000 }, async () => {
  const listener = await startListener(server);
  await listener.ask('caps on', 'caps set');
  try {
    for (let round = 0; round < 5; round += 1) {
      const typer = client(server.env);
      assert.equal(await typer.send('prepare'), 'prepare true');
      typer.child.stdin.write(`${JSON.stringify({ type: 'text', text: `Hello ${CJK}` })}\n`);
      await sleep(150 + round * 170);
      typer.child.kill('SIGKILL');
      await stopped(typer.child);
      // Typed through the lock, as a person types: nothing to put right.
      assert.equal(await listener.ask('caps', 'caps o'), 'caps on', `round ${round + 1}: Caps Lock before the next process connects`);
    }
    const next = client(server.env);
    assert.equal(await next.send('prepare'), 'prepare true');
    assert.equal(await listener.ask('held', 'held'), 'held keys buttons 0');
    assert.equal(await listener.ask('caps', 'caps o'), 'caps on');
    const text = `x日本語y${CJK.slice(0, 40)}`;
    assert.equal(typedText(await record(listener, through(next), () => through(next)({ type: 'text', text }), AREA)), text);
    assert.equal(await next.close(), 0);
    assert.deepEqual(unicodeKeysyms(server), [], 'no character is left on a spare key');
  } finally {
    await listener.ask('caps off', 'caps set');
    listener.stop();
  }
});

test('a process killed while it holds keys and a button leaves nothing held once the next one connects', { skip, timeout: 60000 }, async () => {
  const listener = await startListener(server);
  try {
    const holder = client(server.env);
    for (const command of [{ type: 'keydown', code: 'ShiftLeft' }, { type: 'keydown', code: 'KeyQ' }, { type: 'mousedown', x: 0.5, y: 0.5, button: 'middle' }]) {
      assert.equal(await holder.send(JSON.stringify(command)), 'ok');
    }
    assert.match(await listener.ask('held', 'held'), /^held keys \d+ \d+ buttons [1-9]/);
    holder.child.kill('SIGKILL');
    await stopped(holder.child);
    const next = client(server.env);
    assert.equal(await next.send('prepare'), 'prepare true');
    assert.equal(await listener.ask('held', 'held'), 'held keys buttons 0');
    assert.equal(await next.close(), 0);
  } finally {
    listener.stop();
  }
});

test('two processes typing at once each get every character through', { skip, timeout: 120000 }, async () => {
  const listener = await startListener(server);
  const first = client(server.env);
  const second = client(server.env);
  try {
    assert.equal(await first.send('prepare'), 'prepare true');
    assert.equal(await second.send('prepare'), 'prepare true');
    const events = await record(listener, through(first), () => Promise.all([
      through(first)({ type: 'text', text: GREEK }),
      through(second)({ type: 'text', text: CYRILLIC }),
    ]), AREA);
    assert.equal(sorted(typedText(events)), sorted(GREEK + CYRILLIC));
  } finally {
    first.child.kill();
    second.child.kill();
    listener.stop();
  }
});

// Each keycode of the display's keymap with its symbols (xmodmap -pke).
function keymapRows(display) {
  return display.run('xmodmap', ['-pke']).split('\n').map((line) => /^keycode\s+(\d+) =(.*)$/.exec(line)).filter(Boolean)
    .map((match) => ({ keycode: match[1], symbols: match[2].trim().split(/\s+/).filter((symbol) => symbol && symbol !== 'NoSymbol') }));
}

test('with no spare keycode on the display, keys of one symbol are lent to a text and given back; with none of those either, the text is refused whole, said once', { skip, timeout: 60000 }, async () => {
  const full = await startServer({ width: W, height: H });
  const listener = await startListener(full);
  try {
    // Every empty keycode carries F20: none is spare.
    const empty = keymapRows(full).filter((row) => row.symbols.length === 0).map((row) => row.keycode);
    assert.ok(empty.length > 0);
    full.run('xmodmap', empty.flatMap((keycode) => ['-e', `keycode ${keycode} = F20`]));
    const before = keymapRows(full);
    const lender = client(full.env, { stderr: 'pipe' });
    try {
      assert.equal(await lender.send('prepare'), 'prepare true');
      const lent = await record(listener, through(lender), async () => {
        await through(lender)({ type: 'text', text: 'x é ж 日 y' });
        await through(lender)({ type: 'text', text: 'x é y' });
      }, AREA);
      assert.equal(typedText(lent), 'x é ж 日 yx é y');
      assert.equal(await lender.close(), 0);
    } finally {
      lender.child.kill();
    }
    const symbolsOf = (rows) => rows.map((row) => `${row.keycode}: ${[...new Set(row.symbols)].join(' ')}`);
    assert.deepEqual(symbolsOf(keymapRows(full)), symbolsOf(before), 'every lent keycode has its symbol back');
    // A process killed while keycodes are lent to it: the next one to
    // connect gives them back.
    const killed = client(full.env);
    assert.equal(await killed.send('prepare'), 'prepare true');
    killed.child.stdin.write(`${JSON.stringify({ type: 'text', text: CJK })}\n`);
    await sleep(300);
    killed.child.kill('SIGKILL');
    await stopped(killed.child);
    const next = client(full.env);
    assert.equal(await next.send('prepare'), 'prepare true');
    assert.equal(await next.close(), 0);
    assert.deepEqual(symbolsOf(keymapRows(full)), symbolsOf(before), 'a killed process\'s lent keycodes are given back');

    // Now every keycode of one symbol carries two, but for those text
    // needs (space, the modifiers): nothing can be lent.
    const keep = /^(space|Shift_[LR]|Control_[LR]|Alt_[LR]|Meta_[LR]|Super_[LR]|Caps_Lock|Num_Lock|ISO_Level3_Shift|Mode_switch|Return|Tab|BackSpace)$/;
    const single = keymapRows(full).filter((row) => new Set(row.symbols).size <= 1 && !keep.test(row.symbols[0] || ''));
    full.run('xmodmap', single.flatMap((row) => ['-e', `keycode ${row.keycode} = F20 F19`]));
    const typer = client(full.env, { stderr: 'pipe' });
    assert.equal(await typer.send('prepare'), 'prepare true');
    const answers = [];
    try {
      const events = await record(listener, through(typer), async () => {
        for (const text of ['x é ж 日 y', 'x é y']) answers.push(await typer.send(JSON.stringify({ type: 'text', text })));
        await through(typer)({ type: 'text', text: 'x y' });
      }, AREA);
      assert.deepEqual(answers.map((answer) => answer.split(' ')[0]), ['refused', 'refused']);
      assert.equal(typedText(events), 'x y');
      assert.equal(await typer.close(), 0);
      assert.equal(typer.stderr.match(/no spare keycode is free/g).length, 1, typer.stderr);
    } finally {
      typer.child.kill();
    }
  } finally {
    listener.stop();
    await full.stop();
  }
});

// A record of a gone process, written on the root window as ours are:
// `values` under a window number no client has.
function forgeRecord(display, window, values) {
  const name = `_KORVEL_INPUT_OWNER_${window.toString(16).padStart(8, '0')}`;
  display.run('xprop', ['-root', '-f', '_KORVEL_INPUT_OWNERS', '32c', '-set', '_KORVEL_INPUT_OWNERS', String(window)]);
  display.run('xprop', ['-root', '-f', name, '32c', '-set', name, values.join(',')]);
}

test('records of gone processes change only keycodes that still carry what that process put there: the person\'s keys, a later layout and random records stay as they are', { skip, timeout: 120000 }, async () => {
  const display = await startServer({ width: W, height: H });
  const connectOnce = async () => {
    const next = client(display.env);
    assert.equal(await next.send('prepare'), 'prepare true');
    assert.equal(await next.close(), 0);
  };
  try {
    const before = display.run('xmodmap', ['-pke']);
    // a, s, d, q, Shift_L, Return and space named as spare, held and lent;
    // once with no word of what was put on them (an older writer), once
    // with symbols they do not carry (a stale record).
    const person = [38, 39, 40, 24, 50, 36, 65];
    const lent = person.flatMap((keycode) => [keycode, 0x1008ff12]);
    const stale = person.flatMap((keycode) => [keycode, 0x1004e00, 0x1004e01]);
    const records = [
      [1, 1, person.length, ...person, 2, 38, 50, 1, 3, lent.length, ...lent],
      [1, 0, person.length, ...person, 0, 0, 0, person.length * 3, ...stale],
    ];
    // Random records of every length and shape, some claiming the newest layout.
    let seed = 7;
    const random = () => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed; };
    for (let length = 0; length < 40; length += 1) records.push(Array.from({ length }, (_, i) => (i === 0 && length % 3 ? 1 : random() % (i % 2 ? 300 : 2 ** 31))));
    for (const [index, values] of records.entries()) {
      forgeRecord(display, 0x3fff000 + index, values.length > 0 ? values : [0]);
      await connectOnce();
      assert.equal(display.run('xmodmap', ['-pke']), before, `record ${index}: ${values.slice(0, 12).join(',')}`);
    }

    // A typer killed mid-text (and its watchdog before it, so that the
    // record stays), then the person sets a Japanese layout: the next
    // process leaves the layout's keys as it set them.
    const typer = client(display.env);
    assert.equal(await typer.send('prepare'), 'prepare true');
    typer.child.stdin.write(`${JSON.stringify({ type: 'keydown', code: 'KeyA' })}\n${JSON.stringify({ type: 'text', text: CJK })}\n`);
    await sleep(300);
    for (const pid of fs.readdirSync('/proc').filter((entry) => /^\d+$/.test(entry))) {
      try {
        const argv = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
        if (argv[0].endsWith('korvel_input_watchdog') && argv[1] === String(typer.child.pid)) process.kill(Number(pid), 'SIGKILL');
      } catch {
        // gone meanwhile
      }
    }
    typer.child.kill('SIGKILL');
    await stopped(typer.child);
    display.run('setxkbmap', ['-model', 'jp106', '-layout', 'jp']);
    const japanese = display.run('xmodmap', ['-pke']);
    await connectOnce();
    assert.equal(display.run('xmodmap', ['-pke']), japanese, 'the Japanese layout as it was set');
  } finally {
    await display.stop();
  }
});

test('the command line tool stopped by SIGINT or SIGTERM lets go of everything', { skip, timeout: 60000 }, async () => {
  const listener = await startListener(server);
  await listener.ask('caps on', 'caps set');
  try {
    for (const [signal, status] of [['SIGINT', 130], ['SIGTERM', 143]]) {
      const mark = listener.mark();
      const tool = spawn(process.execPath, [path.join(ROOT, 'bin', 'korvel-input.js'), '--quiet'], { env: server.env, stdio: ['pipe', 'ignore', 'pipe'] });
      for (let i = 0; i < 4; i += 1) tool.stdin.write(`${JSON.stringify({ type: 'text', text: CJK })}\n`);
      await until(() => listener.since(mark).filter((line) => line.startsWith('key down')).length > 20, 10000, 'typing to start');
      tool.kill(signal);
      await stopped(tool);
      assert.equal(tool.exitCode, status, signal);
      assert.equal(await listener.ask('held', 'held'), 'held keys buttons 0', signal);
      assert.equal(await listener.ask('caps', 'caps o'), 'caps on', signal);
      assert.deepEqual(unicodeKeysyms(server), [], `${signal}: no character is left on a spare key`);
    }
  } finally {
    await listener.ask('caps off', 'caps set');
    listener.stop();
  }
});

test('a stalled server makes the command that finds it refuse within about a second, later ones at once, and they work again once it answers', { skip, timeout: 60000 }, async () => {
  const frozen = await startServer({ width: W, height: H });
  const typer = client(frozen.env);
  const move = JSON.stringify({ type: 'move', x: 0.5, y: 0.5 });
  try {
    assert.equal(await typer.send('prepare'), 'prepare true');
    assert.equal(await typer.send(move), 'ok');
    process.kill(frozen.pid, 'SIGSTOP');
    try {
      // The text needs an answer (a new mapping): it finds the server stalled.
      // Once a wait has run out, nothing waits again until the server
      // answers: the later commands refuse at once.
      const answers = [];
      for (const [line, most] of [[JSON.stringify({ type: 'text', text: 'ab日c' }), 1800], ['prepare', 500], [move, 500], [move, 500]]) {
        const started = Date.now();
        answers.push(await typer.send(line));
        const took = Date.now() - started;
        assert.ok(took < most, `${line} took ${took} ms`);
      }
      assert.deepEqual(answers, [`refused ${MESSAGE}`, 'prepare false', `refused ${MESSAGE}`, `refused ${MESSAGE}`]);
      const late = client(frozen.env);
      const started = Date.now();
      assert.equal(await late.send('prepare'), 'prepare false');
      assert.ok(Date.now() - started < 1800, 'connecting to a stalled server is bounded too');
      late.child.kill();
    } finally {
      process.kill(frozen.pid, 'SIGCONT');
    }
    let answer;
    for (let attempt = 0; attempt < 5 && answer !== 'ok'; attempt += 1) answer = await typer.send(move);
    assert.equal(answer, 'ok', 'commands work again');
    assert.equal(await typer.close(), 0);
  } finally {
    typer.child.kill();
    await frozen.stop();
  }
});

test('a second X screen is driven on its own root', { skip, timeout: 30000 }, async () => {
  const screens = await startServer({ width: 640, height: 480, screens: [[900, 500]] });
  const env = { ...screens.env, DISPLAY: `${screens.display}.1` };
  const listener = await startListener({ env });
  const typer = client(env);
  try {
    const events = await record(listener, through(typer), async () => {
      await through(typer)({ type: 'move', x: 0.5, y: 0.5 });
      await through(typer)({ type: 'move', x: 1, y: 1 });
    }, { x: 0, y: 0, width: 900, height: 500 });
    assert.deepEqual(events.filter((event) => event.kind === 'motion').map((event) => [event.x, event.y]), [[450, 250], [899, 499]]);
  } finally {
    typer.child.kill();
    listener.stop();
    await screens.stop();
  }
});
