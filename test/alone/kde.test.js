'use strict';
// The portal route under headless KDE Plasma (KWin 6.3 and its portal
// backend), and what KWin does not tell EIS clients: the active layout.
const test = require('node:test');
const assert = require('node:assert/strict');
const { portalTests, withGrantedDesktop } = require('../shared/portal-suite');
const { startKde, skip, KDE_CASES } = require('../../support/kde');
const { typedText, record, until } = require('../../support/desktop');
const { startGtk } = require('../../support/gtk');

portalTests({
  ...KDE_CASES,
  start: startKde,
  gaps: {
    // KWin 6.3 sends an EIS client no modifiers events, and Plasma tells an
    // unprivileged client the lock nowhere else. The README says so.
    caps: 'KWin 6.3 does not tell EIS clients the lock the person switched',
  },
});

test('with a second layout active, text arrives as typed on it; a switch mid-session is followed', { skip, timeout: 180000 }, () =>
  withGrantedDesktop({ start: startKde }, { layouts: ['us', 'de'] }, async ({ someone, window, process, machine }) => {
    const area = { x: 0, y: 0, width: 1280, height: 720 };
    const send = (command) => process.send(JSON.stringify(command)).then((answer) => assert.equal(answer, 'ok', JSON.stringify(command)));
    const typed = async (text) => typedText(await record(window, send, () => send({ type: 'text', text }), area));
    const german = 'zy@äöüß€# Zürich';
    assert.equal(await someone.tell('layout 1'), 'layout true');
    assert.equal(await typed(german), german);
    assert.equal(await someone.tell('layout 0'), 'layout true');
    assert.equal(await typed('zy@[]{}'), 'zy@[]{}');
    // A character only the inactive layout has is not typed on it.
    assert.match(await process.send(JSON.stringify({ type: 'text', text: 'ä' })), /^refused /);
    assert.equal(await someone.tell('layout 1'), 'layout true');
    assert.equal(await typed(german), german);
    // And in a real client: a GTK 3 text view, the German layout active.
    const gtk = await startGtk({}, { launch: machine.launch });
    try {
      const mixed = `${german}\nÄÖÜ ẞ µ ~`;
      assert.equal(await send({ type: 'text', text: mixed }), undefined);
      assert.equal(await until(async () => { const text = await gtk.text(); return text.length >= mixed.length && text; }, 10000, 'GTK to have the text'), mixed);
    } finally {
      await gtk.stop();
    }
  }));
