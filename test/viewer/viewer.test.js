'use strict';
// korvel-input/viewer: what a viewer page sends for what the person does.
// The pure mappings in tables; attach() on a small stand-in for the page
// (an element, its document and window as event targets).
const test = require('node:test');
const assert = require('node:assert/strict');
const viewer = require('../../viewer');
const addon = require('../../recorder');

test('positions: the first pixel of the remote screen is 0, its last 1, at every edge, letterboxed or not', () => {
  const natural = { width: 1920, height: 1080 };
  // A 960 x 720 box with the 16:9 screen contained: 540 high, bars of 90 above and below.
  const box = { left: 10, top: 20, width: 960, height: 720 };
  const area = viewer.fittedArea(box, natural, 'contain');
  assert.deepEqual(area, { left: 10, top: 110, width: 960, height: 540 });
  const cases = [
    // clientX, clientY, x, y, inside
    [10, 110, 0, 0, true], [10.49, 110.49, 0, 0, true], [969.99, 649.99, 1, 1, true],
    [10 + 480, 110 + 270, 960 / 1919, 540 / 1079, true],
    [9.99, 300, 0, 380 / 1079, false], [970, 300, 1, 380 / 1079, false],
    [500, 109.99, null, 0, false], [500, 650, null, 1, false], [500, 30, null, 0, false],
  ];
  for (const [clientX, clientY, x, y, inside] of cases) {
    const at = viewer.fractionsAt(area, natural, clientX, clientY);
    assert.equal(at.inside, inside, `${clientX}, ${clientY}`);
    if (x !== null && inside) assert.equal(at.x, x, `x at ${clientX}`);
    if (y !== null) assert.equal(at.y, y, `y at ${clientY}`);
    assert.ok(at.x >= 0 && at.x <= 1 && at.y >= 0 && at.y <= 1, 'always clamped');
  }
  // Every object-fit, and a screen of unknown size (the box's own pixels).
  assert.deepEqual(viewer.fittedArea(box, natural, 'fill'), box);
  assert.deepEqual(viewer.fittedArea(box, natural, 'cover'), { left: 10 - 160, top: 20, width: 1280, height: 720 });
  assert.deepEqual(viewer.fittedArea(box, natural, 'none'), { left: 10 - 480, top: 20 - 180, width: 1920, height: 1080 });
  assert.deepEqual(viewer.fittedArea(box, { width: 800, height: 600 }, 'scale-down'), { left: 90, top: 80, width: 800, height: 600 });
  assert.deepEqual(viewer.fittedArea(box, { width: 0, height: 0 }, 'contain'), box);
  assert.deepEqual(viewer.fractionsAt(box, { width: 0, height: 0 }, 969.5, 20), { x: 1, y: 0, inside: true });
});

test('the fractions reach the remote screen\'s pixels exactly, the last one included', () => {
  // Through the module's own mapping on the recorder: pixel c of a 800 x 600 main display is c.
  addon.enable(true);
  addon.platform.reset();
  addon.enable(true);
  const area = { left: 0, top: 0, width: 400, height: 300 };
  for (const [clientX, clientY, px, py] of [[0, 0, 0, 0], [399.9, 299.9, 799, 599], [200, 150, 400, 300], [0.6, 0.6, 1, 1]]) {
    const { x, y } = viewer.fractionsAt(area, { width: 800, height: 600 }, clientX, clientY);
    addon.event({ type: 'move', x, y });
    const [moved] = addon.platform.posted().slice(-1);
    assert.deepEqual([moved.x, moved.y], [px, py], `${clientX}, ${clientY}`);
  }
});

test('buttons by the browser\'s numbers', () => {
  assert.deepEqual([0, 1, 2, 3, 4, 5, -1].map(viewer.buttonName), ['left', 'middle', 'right', 'back', 'forward', null, null]);
});

test('keys by code, repeats as keydown again; unknown codes type their character or press their named key; compositions are no keys', () => {
  const cases = [
    [{ type: 'keydown', code: 'KeyA', key: 'a' }, { type: 'keydown', code: 'KeyA' }],
    [{ type: 'keydown', code: 'KeyA', key: 'a', repeat: true }, { type: 'keydown', code: 'KeyA' }],
    [{ type: 'keyup', code: 'ShiftLeft', key: 'Shift' }, { type: 'keyup', code: 'ShiftLeft' }],
    [{ type: 'keydown', code: 'Quote', key: 'Dead' }, { type: 'keydown', code: 'Quote' }],
    [{ type: 'keydown', code: 'Unidentified', key: 'ß' }, { type: 'text', text: 'ß' }],
    [{ type: 'keydown', code: '', key: '😀' }, { type: 'text', text: '😀' }],
    [{ type: 'keydown', code: '', key: 'A' }, { type: 'text', text: 'A' }],
    [{ type: 'keyup', code: '', key: 'ß' }, null],
    [{ type: 'keydown', code: 'Unidentified', key: 'Unidentified' }, null],
    [{ type: 'keydown', code: '', key: 'AudioVolumeUp' }, null],
    [{ type: 'keydown', code: '', key: 'F13' }, { type: 'keydown', code: 'F13' }],
    [{ type: 'keyup', code: 'Unidentified', key: 'Enter' }, { type: 'keyup', code: 'Enter' }],
    [{ type: 'keydown', code: '', key: 'ArrowLeft' }, { type: 'keydown', code: 'ArrowLeft' }],
    [{ type: 'keydown', code: '', key: 'F25' }, null],
    [{ type: 'keydown', code: 'KeyN', key: 'n', isComposing: true }, null],
    [{ type: 'keydown', code: 'KeyN', key: 'Process', keyCode: 229 }, null],
  ];
  for (const [event, command] of cases) assert.deepEqual(viewer.keyCommand(event), command, JSON.stringify(event));
});

test('the wheel by its deltaMode: pixels 120 to a notch as they come, lines as lines, pages as the screen\'s height', () => {
  const cases = [
    [{ deltaMode: 0, deltaY: 120 }, 720, [{ type: 'wheel', dx: 0, dy: 120, unit: 'pixel' }]],
    [{ deltaMode: 0, deltaY: -360, deltaX: 40.7 }, 720, [{ type: 'wheel', dx: 40, dy: -360, unit: 'pixel' }]],
    [{ deltaMode: 1, deltaY: 3 }, 720, [{ type: 'wheel', dx: 0, dy: 3, unit: 'line' }]],
    [{ deltaMode: 1, deltaX: -25 }, 720, [-10, -10, -5].map((dx) => ({ type: 'wheel', dx, dy: 0, unit: 'line' }))],
    [{ deltaMode: 2, deltaY: 1 }, 720, [{ type: 'wheel', dx: 0, dy: 720, unit: 'pixel' }]],
    [{ deltaMode: 2, deltaY: -20 }, 1080, [-10000, -10000, -1600].map((dy) => ({ type: 'wheel', dx: 0, dy, unit: 'pixel' }))],
    [{ deltaMode: 0, deltaY: 0.4 }, 720, []],
    [{ deltaMode: 0, deltaY: Infinity, deltaX: NaN }, 720, []],
    [{ deltaMode: 2, deltaY: 1e300 }, 1080, Array(10).fill({ type: 'wheel', dx: 0, dy: 10000, unit: 'pixel' })],
  ];
  for (const [event, height, commands] of cases) assert.deepEqual(viewer.wheelCommands(event, height), commands, JSON.stringify(event));
  // Each is a command the module carries out.
  for (const [event, height] of cases) {
    for (const command of viewer.wheelCommands(event, height)) addon.event({ ...command, x: 0.5, y: 0.5 });
  }
});

test('text in pieces of at most 256 UTF-16 units, never split inside a surrogate pair', () => {
  const emoji = '😀';
  const cases = [
    ['', []], ['a', ['a']], ['a'.repeat(256), ['a'.repeat(256)]], ['a'.repeat(257), ['a'.repeat(256), 'a']],
    ['a'.repeat(255) + emoji, ['a'.repeat(255), emoji]], ['a'.repeat(254) + emoji + 'b', ['a'.repeat(254) + emoji, 'b']],
    [emoji.repeat(200), [emoji.repeat(128), emoji.repeat(72)]],
  ];
  for (const [text, pieces] of cases) {
    assert.deepEqual(viewer.textPieces(text), pieces, `${text.length} units`);
    assert.equal(viewer.textPieces(text).join(''), text);
  }
});

// The page, as much of it as attach() reads: the element that shows the
// remote screen (a 1280 x 720 video in a 640 x 480 box at the page's
// origin: 360 high, bars of 60), its document and window.
function page() {
  const win = new EventTarget();
  const doc = new EventTarget();
  const element = new EventTarget();
  Object.assign(win, { getComputedStyle: () => ({ objectFit: 'contain' }) });
  Object.assign(doc, { defaultView: win, visibilityState: 'visible', pointerLockElement: null });
  Object.assign(element, {
    ownerDocument: doc, tagName: 'VIDEO', videoWidth: 1280, videoHeight: 720, tabIndex: -1,
    getBoundingClientRect: () => ({ left: 0, top: 0, width: 640, height: 480 }),
    setAttribute(name, value) { if (name === 'tabindex') this.tabIndex = Number(value); },
    setPointerCapture() {}, focus() {},
  });
  const sent = [];
  const fire = (target, type, fields = {}) => {
    const event = new Event(type, { cancelable: true });
    Object.assign(event, fields);
    target.dispatchEvent(event);
    return event;
  };
  const held = (names) => ({ getModifierState: (name) => names.includes(name) });
  return { win, doc, element, sent, fire, held, handle: viewer.attach(element, (command) => sent.push(command), { display: 7 }) };
}

test('attach: pointer, buttons, wheel and keys over the screen become commands; the bars send nothing', () => {
  const { element, sent, fire, held } = page();
  assert.equal(element.tabIndex, 0, 'focusable, for the keys');
  fire(element, 'pointermove', { clientX: 0, clientY: 60, ...held([]) });
  fire(element, 'pointermove', { clientX: 320, clientY: 30, ...held([]) });
  const down = fire(element, 'pointerdown', { clientX: 639.9, clientY: 419.9, button: 0, pointerId: 1, ...held([]) });
  fire(element, 'pointermove', { clientX: 700, clientY: 500, ...held([]) });
  fire(element, 'pointerup', { clientX: 700, clientY: 500, button: 0 });
  fire(element, 'pointerdown', { clientX: 320, clientY: 240, button: 7 });
  const wheel = fire(element, 'wheel', { clientX: 320, clientY: 240, deltaMode: 0, deltaY: 120 });
  const key = fire(element, 'keydown', { code: 'KeyA', key: 'a', ...held([]) });
  fire(element, 'keyup', { code: 'KeyA', key: 'a', ...held([]) });
  fire(element, 'keyup', { code: 'KeyB', key: 'b', ...held([]) });
  const menu = fire(element, 'contextmenu');
  assert.deepEqual(sent, [
    { type: 'move', x: 0, y: 0, display: 7 },
    { type: 'mousedown', x: 1, y: 1, button: 'left', display: 7 },
    { type: 'move', x: 1, y: 1, display: 7 },
    { type: 'mouseup', x: 1, y: 1, button: 'left', display: 7 },
    { type: 'wheel', dx: 0, dy: 120, unit: 'pixel', x: 640 / 1279, y: 360 / 719, display: 7 },
    { type: 'keydown', code: 'KeyA' }, { type: 'keyup', code: 'KeyA' },
  ]);
  assert.ok(down.defaultPrevented && wheel.defaultPrevented && key.defaultPrevented && menu.defaultPrevented);
});

test('attach: pointer lock sends steps and presses with no position', () => {
  const { doc, element, sent, fire, held } = page();
  doc.pointerLockElement = element;
  fire(element, 'pointermove', { movementX: 0, movementY: 0, ...held([]) });
  fire(element, 'pointermove', { movementX: 5, movementY: -2, ...held([]) });
  fire(element, 'pointerdown', { button: 2, ...held([]) });
  fire(element, 'pointerup', { button: 2 });
  fire(element, 'wheel', { deltaMode: 1, deltaY: -1 });
  assert.deepEqual(sent, [
    { type: 'moveby', dx: 5, dy: -2 }, { type: 'mousedown', button: 'right' }, { type: 'mouseup', button: 'right' },
    { type: 'wheel', dx: 0, dy: -1, unit: 'line' },
  ]);
  // Each is a command the module carries out.
  addon.platform.reset();
  addon.enable(true);
  for (const command of sent) addon.event(command);
});

test('attach: what this viewer holds is let go on blur, when hidden and on detach; a modifier let go elsewhere is let go at the host', () => {
  for (const away of [({ element, fire }) => fire(element, 'blur'), ({ win, fire }) => fire(win, 'blur'),
    ({ doc, fire }) => { doc.visibilityState = 'hidden'; fire(doc, 'visibilitychange'); }, ({ handle }) => handle.detach()]) {
    const stand = page();
    const { element, sent, fire, held } = stand;
    fire(element, 'keydown', { code: 'AltLeft', key: 'Alt', ...held(['Alt']) });
    fire(element, 'keydown', { code: 'KeyX', key: 'x', ...held(['Alt']) });
    fire(element, 'pointerdown', { clientX: 320, clientY: 240, button: 1, ...held(['Alt']) });
    sent.length = 0;
    away(stand);
    assert.deepEqual(sent, [{ type: 'keyup', code: 'KeyX' }, { type: 'keyup', code: 'AltLeft' }, { type: 'mouseup', button: 'middle' }]);
    sent.length = 0;
    away(stand);
    assert.deepEqual(sent, [], 'nothing twice');
  }
  // Alt+Tab away and back: Alt was let go outside the window; the next event says so.
  const { element, sent, fire, held } = page();
  fire(element, 'keydown', { code: 'AltLeft', key: 'Alt', ...held(['Alt']) });
  fire(element, 'keydown', { code: 'ShiftLeft', key: 'Shift', ...held(['Alt', 'Shift']) });
  fire(element, 'pointermove', { clientX: 320, clientY: 240, ...held(['Shift']) });
  assert.deepEqual(sent.slice(2, 3), [{ type: 'keyup', code: 'AltLeft' }]);
  assert.equal(sent.filter((c) => c.code === 'ShiftLeft').length, 1, 'Shift still held');
});

test('attach: a paste and an input method\'s result type as text, in pieces', () => {
  const { element, sent, fire } = page();
  const text = `${'x'.repeat(255)}😀 done`;
  fire(element, 'paste', { clipboardData: { getData: (kind) => (kind === 'text/plain' ? text : '') } });
  fire(element, 'compositionend', { data: '日本語' });
  assert.deepEqual(sent, [{ type: 'text', text: 'x'.repeat(255) }, { type: 'text', text: '😀 done' }, { type: 'text', text: '日本語' }]);
});
