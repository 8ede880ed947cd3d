'use strict';
// The real-client suite of the wlroots route, run on each sway we test
// (clients.test.js, clients-current.test.js): text and keys typed into real
// clients on a wlroots compositor: Chromium
// (Ozone/Wayland), which turns each keycode into its physical key before it
// reads the keysym, so a character on a non-writing key (Escape, Backspace,
// Tab) is lost or does what that key does; and a GTK 3 text view, which
// reads a shortcut key against the keymap it holds when it handles it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { until, settledIn } = require('../../support/desktop');
const { checkHeldInAClient } = require('../shared/paced-checks');

const { available: swayAvailable, startSway, startPersonInputMethod } = require('../../support/sway');
const { MIXED, mixedText, asTyped: asArriving } = require('../../support/texts');
const { available: chromiumAvailable, startChromium } = require('../../support/chromium');
const { available: gtkAvailable, startGtk } = require('../../support/gtk');

const ROOT = path.join(__dirname, '..', '..');
// Not in the sanitizer run: what it checks is a client's, not memory, and a
// browser beside the preloaded runtimes only slows that run down.
const sanitized = /asan/.test(process.env.LD_PRELOAD || '');
const unmet = !swayAvailable ? 'sway and its helpers are needed' : !chromiumAvailable ? 'Chromium is not installed'
  : sanitized ? 'the sanitizer run' : false;

// On this machine's sway, or on the one of a Debian root (`root`); a root
// that could not be made skips every case with `unavailable`, its reason.
function clientTests({ root, unavailable } = {}) {
  const skip = unmet || unavailable || false;
  let sway;
  let chromium;
  let korvel;

  test.before(async () => {
    if (skip) return;
    sway = await startSway({ outputs: [[1280, 720]], root });
    Object.assign(process.env, sway.env);
    delete process.env.DISPLAY;
    chromium = await startChromium(sway.env);
    korvel = require(ROOT);
    korvel.enable(true);
    await until(() => korvel.prepare(), 10000, 'the module to reach sway');
    // A person's click gives the page the keyboard; what the tries typed has
    // all arrived before the cases start.
    await until(async () => {
      korvel.event({ type: 'click', x: 0.5, y: 0.5 });
      korvel.event({ type: 'text', text: 'x' });
      return (await chromium.evaluate("document.getElementById('text').value")) !== '';
    }, 30000, 'the text area to take our keys');
    await settled(null);
  }, { timeout: 120000 });

  test.after(async () => {
    if (chromium) await chromium.stop();
    if (sway) await sway.stop();
  });

  const send = (command) => korvel.event(command);
  const settled = (expected) => settledIn(() => chromium.evaluate("document.getElementById('text').value"), expected, 'the text area');

  // What the text area holds after `texts` are typed, one command each.
  async function typedInChromium(texts, expected) {
    await chromium.evaluate("document.getElementById('text').value = ''; window.codes = []; 0");
    for (const text of texts) korvel.event({ type: 'text', text });
    const value = await settled(expected);
    return { value, codes: await chromium.evaluate('window.codes') };
  }

  const TEXTS = [
    // label, the texts typed
    ['ASCII with symbols', ['The quick brown fox: 0123456789 ~!@#$%^&*()_+-={}[]|;:",./<>? and \\ done']],
    ['Cyrillic', ['Привет, мир! Съешь же ещё этих мягких булок']],
    ['mixed', ['Ação É über 漢字 Zürich Ωμέγα naïve ÅÆØ € ñandú']],
    ['one character a text', [...'aЖ€?!é漢z1;~']],
    ['line ends', ['one\ntwo\r\nthree']],
  ];
  const asTyped = (texts) => texts.join('').replace(/\r\n/g, '\n');

  test('text of every kind arrives exactly in Chromium, and rides only on writing-system keys', { skip, timeout: 120000 }, async () => {
    for (const [label, texts] of TEXTS) {
      const expected = asTyped(texts);
      const { value, codes } = await typedInChromium(texts, expected);
      assert.equal(value, expected, label);
      const lost = codes.filter((code) => ['Escape', 'Backspace', 'Tab', 'Delete', 'Insert'].includes(code));
      assert.deepEqual(lost, [], `${label}: text on non-writing keys`);
    }
  });

  // Chromium's Wayland key events carry 16 bits of a character: what lies
  // outside the BMP comes through the input method, which Chromium (as
  // Electron) takes text from with no flag of its own.
  const ASTRAL = [
    // label, the texts typed (each a command, then silence)
    ['emoji', ['😀😁😂🤣😃😄😅']],
    ['ZWJ sequences', ['👨‍👩‍👧‍👦 👩🏽‍💻 🏳️‍🌈 🧑‍🤝‍🧑']],
    ['skin tones and flags', ['👍🏻👍🏼👍🏽👍🏾👍🏿 🇫🇷🇯🇵']],
    ['one character a text', [...'😀a🎉𝄞']],
    ['with a line end and a tab', ['x\ny\tz🎉', 'a\r\nb 😀']],
    ['mixed, 256 units', [MIXED]],
    ['mixed, 256 units with a lone surrogate', [mixedText()]],
  ];

  test('outside the BMP, emoji, ZWJ sequences, skin tones and mixed 256-unit texts arrive exactly in Chromium, through an input method given back after each command', { skip, timeout: 120000 }, async () => {
    for (const [label, texts] of ASTRAL) {
      const expected = asArriving(asTyped(texts));
      const { value } = await typedInChromium(texts, expected);
      assert.equal(value, expected, label);
    }
    // Given back: the person's own input method can start now.
    const theirs = await startPersonInputMethod(sway);
    await theirs.stop();
  });

  test('with the person\'s own input method on the seat, it keeps the seat and text comes by the keymap into Chromium', { skip, timeout: 120000 }, async () => {
    const theirs = await startPersonInputMethod(sway);
    try {
      for (const [label, texts] of TEXTS) {
        const expected = asTyped(texts);
        assert.equal((await typedInChromium(texts, expected)).value, expected, label);
      }
      // Ours is refused the seat, and the text still arrives (the character
      // outside the BMP as Chromium takes such keys: not checked).
      const { value } = await typedInChromium(['a😀b'], null);
      assert.match(value, /^a.b$/u);
      await assert.rejects(startPersonInputMethod(sway), /unavailable/, 'theirs still holds the seat');
    } finally {
      await theirs.stop();
    }
  });

  test('in Chromium, held keys at a person\'s pace select, and a held key repeats once over', { skip, timeout: 60000 }, async () => {
    await checkHeldInAClient(send, {
      setText: (text) => chromium.evaluate(`document.getElementById('text').value = ${JSON.stringify(text)}; 0`),
      settled,
      label: 'Chromium',
    });
  });

  // Another program's virtual keyboard (wtype) types on a keymap of its own
  // with the few characters it needs; the seat then tells that keymap as the
  // keyboard's, and it must not be taken for the person's layout. (Chromium
  // types a letter key with no symbol as its US letter: GTK shows the fault.)
  const wtype = spawnSync('wtype', ['-h'], { stdio: 'ignore' }).error === undefined;

  // Last: the GTK window takes the keyboard, beside Chromium.
  test('in GTK 3, text arrives exactly, also right after shortcut keys and after another virtual keyboard typed', { skip: skip || (!gtkAvailable && 'python3-gi with GTK 3 is needed'), timeout: 120000 }, async () => {
    const gtk = await startGtk(sway.env);
    try {
      const settledGtk = (expected) => settledIn(() => gtk.text(), expected, 'the GTK view');
      // Through the input method where a text has characters outside the BMP.
      for (const [label, texts] of [...TEXTS, ...ASTRAL]) {
        await gtk.setText('');
        for (const text of texts) korvel.event({ type: 'text', text });
        const expected = asArriving(asTyped(texts));
        assert.equal(await settledGtk(expected), expected, label);
      }
      // With the person's own input method holding the seat, the same texts
      // come by the keymap, whose keysyms GTK reads whole.
      const theirs = await startPersonInputMethod(sway);
      try {
        for (const texts of [['🎉 party 😀', '𝄞'], [MIXED]]) {
          await gtk.setText('');
          for (const text of texts) korvel.event({ type: 'text', text });
          assert.equal(await settledGtk(asTyped(texts)), asTyped(texts), 'by the keymap');
        }
      } finally {
        await theirs.stop();
      }
      // A shortcut read against a text keymap does nothing: the text then
      // lands beside the selection instead of over it.
      const cases = [
        // label, the keys, then the text typed at once, and what the view holds
        ['Shift+Left three times', Array(3).fill({ key: 'left', modifiers: ['shift'] }), 'X', 'hello woX'],
        ['Ctrl+A', [{ key: 'a', modifiers: ['ctrl'] }], 'Ж', 'Ж'],
      ];
      for (const [label, keys, text, expected] of cases) {
        for (let run = 0; run < 3; run += 1) {
          await gtk.setText('hello world');
          for (const key of keys) korvel.event({ type: 'key', ...key });
          korvel.event({ type: 'text', text });
          assert.equal(await settledGtk(expected), expected, `${label}, run ${run + 1}`);
        }
      }
      await checkHeldInAClient(send, { setText: (text) => gtk.setText(text), settled: settledGtk, label: 'GTK' });
      if (wtype) {
        await gtk.setText('');
        const typed = spawnSync('wtype', ['xyz'], { env: { ...process.env, LD_PRELOAD: '' }, timeout: 10000 });
        assert.equal(typed.status, 0, 'wtype typed');
        assert.equal(await settledGtk('xyz'), 'xyz');
        // Twice: the first keys may go out before the seat's word of the new
        // keymap has reached us.
        for (const expected of ['xyza\nD', 'xyza\nDa\nD']) {
          for (const command of [{ key: 'a' }, { key: 'enter' }, { key: 'd', modifiers: ['shift'] }]) korvel.event({ type: 'key', ...command });
          assert.equal(await settledGtk(expected), expected, 'keys after wtype');
        }
      }
    } finally {
      await gtk.stop();
    }
  });

  // A terminal, after GTK is gone: foot hands the shell the characters its
  // keys give, and the shell's `cat` writes each finished line to a file.
  const foot = spawnSync('foot', ['--version'], { stdio: 'ignore' }).error === undefined;

  test('in a terminal (foot), text arrives exactly', { skip: skip || (!foot && 'foot is not installed'), timeout: 60000 }, async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-foot-'));
    const file = path.join(dir, 'typed');
    const env = { ...sway.env };
    delete env.LD_PRELOAD;
    const terminal = spawn('foot', ['sh', '-c', `echo ready > "${file}.ready"; exec cat > "${file}"`], { env, stdio: 'ignore' });
    try {
      // The shell may start before the window has the keyboard.
      const focused = (node) => (node.focused ? node : [...(node.nodes || []), ...(node.floating_nodes || [])].map(focused).find(Boolean));
      await until(() => fs.existsSync(`${file}.ready`) && (focused(JSON.parse(sway.swaymsg('-t', 'get_tree'))) || {}).app_id === 'foot', 30000, 'foot to start and have the keyboard');
      const texts = ['The quick brown fox: 0123456789 ~!@#$%^&*()_+-={}[]|;:",./<>? and \\ done', 'Привет, мир! Ação É über 漢字 Zürich Ωμέγα 🎉 😀 𝄞'];
      for (const text of texts) korvel.event({ type: 'text', text: `${text}\n` });
      const expected = texts.map((text) => `${text}\n`).join('');
      await until(() => fs.existsSync(file) && fs.readFileSync(file, 'utf8').length >= expected.length, 30000, 'the lines in the file');
      assert.equal(fs.readFileSync(file, 'utf8'), expected);
    } finally {
      terminal.kill();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });
}

module.exports = { clientTests };
