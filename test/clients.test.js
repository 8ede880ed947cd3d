'use strict';
// Text typed into a real client on a wlroots compositor: Chromium
// (Ozone/Wayland), which turns each keycode into its physical key before it
// reads the keysym, so a character on a non-writing key (Escape, Backspace,
// Tab) is lost or does what that key does.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { until } = require('../support/desktop');

const { available: swayAvailable, startSway } = require('../support/sway');
const { available: chromiumAvailable, startChromium } = require('../support/chromium');

const ROOT = path.join(__dirname, '..');
// Not in the sanitizer run: what it checks is a client's, not memory, and a
// browser beside the preloaded runtimes only slows that run down.
const sanitized = /asan/.test(process.env.LD_PRELOAD || '');
const skip = !swayAvailable ? 'sway and its helpers are needed' : !chromiumAvailable ? 'Chromium is not installed'
  : sanitized ? 'the sanitizer run' : false;

let sway;
let chromium;
let korvel;

test.before(async () => {
  if (skip) return;
  sway = await startSway({ outputs: [[1280, 720]] });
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

// What the text area holds once it is `expected`, or has not changed for a
// second (on a loaded machine the keys arrive over some time).
async function settled(expected) {
  let last = null;
  let since = Date.now();
  await until(async () => {
    const now = await chromium.evaluate("document.getElementById('text').value");
    if (now !== last) since = Date.now();
    last = now;
    return now === expected || Date.now() - since > 1000;
  }, 60000, 'the text area to settle');
  return last;
}

// What the text area holds after `texts` are typed, one command each.
async function typedInChromium(texts, expected) {
  await chromium.evaluate("document.getElementById('text').value = ''; window.codes = []; 0");
  for (const text of texts) korvel.event({ type: 'text', text });
  const value = await settled(expected);
  return { value, codes: await chromium.evaluate('window.codes') };
}

// Chromium's key events carry 16-bit characters: astral ones are left out
// of what is compared (the README says so).
const bmp = (text) => [...text].filter((character) => character.codePointAt(0) < 0x10000).join('');

test('text of every kind arrives exactly in Chromium, and rides only on writing-system keys', { skip, timeout: 120000 }, async () => {
  const cases = [
    // label, the texts typed
    ['ASCII with symbols', ['The quick brown fox: 0123456789 ~!@#$%^&*()_+-={}[]|;:",./<>? and \\ done']],
    ['Cyrillic', ['Привет, мир! Съешь же ещё этих мягких булок']],
    ['mixed', ['Ação É über 漢字 Zürich Ωμέγα naïve ÅÆØ € ñandú']],
    ['one character a text', [...'aЖ€?!é漢z1;~']],
    ['line ends', ['one\ntwo\r\nthree']],
  ];
  for (const [label, texts] of cases) {
    const expected = bmp(texts.join('')).replace(/\r\n/g, '\n');
    const { value, codes } = await typedInChromium(texts, expected);
    assert.equal(value, expected, label);
    const lost = codes.filter((code) => ['Escape', 'Backspace', 'Tab', 'Delete', 'Insert'].includes(code));
    assert.deepEqual(lost, [], `${label}: text on non-writing keys`);
  }
});
