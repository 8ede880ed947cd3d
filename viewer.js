'use strict';
// The viewer's side of remote control: what the person does over the
// element that shows the remote screen (a <video>, <canvas> or <img>),
// turned into the module's commands. It runs in a browser page or an
// Electron renderer, and loads in Node, where its pure functions are used
// and tested. No dependencies: the viewer's author writes the transport.

// The module's limits: a text command takes at most this many UTF-16 units,
// a wheel this many lines or pixels each way.
const TEXT_UNITS = 256;
const MOST_LINES = 10;
const MOST_PIXELS = 10000;
// No more wheel commands than this for one WheelEvent: an event of absurd
// deltas (a synthetic one, or pages times a huge height) would otherwise
// send without end.
const MOST_WHEEL_COMMANDS = 10;

// PointerEvent.button: 0 main, 1 auxiliary (middle), 2 secondary, 3 back,
// 4 forward.
const BUTTONS = ['left', 'middle', 'right', 'back', 'forward'];

// The modifier keys by code, with the getModifierState name that says
// whether the person still holds them.
const MODIFIERS = {
  ShiftLeft: 'Shift', ShiftRight: 'Shift', ControlLeft: 'Control', ControlRight: 'Control',
  AltLeft: 'Alt', AltRight: 'Alt', MetaLeft: 'Meta', MetaRight: 'Meta',
};

// The rectangle, in the page's CSS pixels, where `natural` (the remote
// screen's size in its own pixels) is drawn inside `box` (the element's
// content box) by CSS object-fit, centred as object-position's default is.
function fittedArea(box, natural, fit = 'fill') {
  const { width, height } = natural || {};
  if (!(width > 0 && height > 0) || fit === 'fill') return { ...box };
  const contain = Math.min(box.width / width, box.height / height);
  const scale = { contain, cover: Math.max(box.width / width, box.height / height), none: 1, 'scale-down': Math.min(1, contain) }[fit] ?? 1;
  const shown = { width: width * scale, height: height * scale };
  return { left: box.left + (box.width - shown.width) / 2, top: box.top + (box.height - shown.height) / 2, ...shown };
}

// One axis: the remote pixel under `client` (0 to size - 1) as the
// module's fraction, so the first pixel is 0 and the last exactly 1.
function fractionAlong(client, start, length, size) {
  const pixels = size > 0 ? size : length;
  if (!(length > 0) || pixels <= 1) return { fraction: 0, inside: false };
  const pixel = Math.floor(((client - start) / length) * pixels);
  const inside = pixel >= 0 && pixel < pixels;
  return { fraction: Math.min(Math.max(pixel, 0), pixels - 1) / (pixels - 1), inside };
}

// A pointer's place as the fractions the module takes: `x`, `y` clamped to
// the remote screen's edges, and whether it lies on the screen at all (not
// on the letterbox bars or outside the element).
function fractionsAt(area, natural, clientX, clientY) {
  const across = fractionAlong(clientX, area.left, area.width, natural && natural.width);
  const down = fractionAlong(clientY, area.top, area.height, natural && natural.height);
  return { x: across.fraction, y: down.fraction, inside: across.inside && down.inside };
}

// The remote screen's size in its pixels, as the element shows it.
function naturalSize(element) {
  const width = element.videoWidth || element.naturalWidth || (element.tagName === 'CANVAS' ? element.width : 0);
  const height = element.videoHeight || element.naturalHeight || (element.tagName === 'CANVAS' ? element.height : 0);
  return { width, height };
}

// Where the element draws the remote screen, read from the page now.
function screenArea(element) {
  const rect = element.getBoundingClientRect();
  const style = element.ownerDocument.defaultView.getComputedStyle(element);
  const edge = (side) => (parseFloat(style[`border${side}Width`]) || 0) + (parseFloat(style[`padding${side}`]) || 0);
  const box = {
    left: rect.left + edge('Left'), top: rect.top + edge('Top'),
    width: rect.width - edge('Left') - edge('Right'), height: rect.height - edge('Top') - edge('Bottom'),
  };
  return fittedArea(box, naturalSize(element), style.objectFit);
}

// The button a pointer event names, or null for one the module has no name for.
const buttonName = (number) => BUTTONS[number] ?? null;

// A text in pieces the module takes, none split inside a surrogate pair.
function textPieces(text) {
  const pieces = [];
  for (let start = 0; start < text.length;) {
    let end = Math.min(start + TEXT_UNITS, text.length);
    const last = text.charCodeAt(end - 1);
    if (end < text.length && last >= 0xd800 && last <= 0xdbff) end -= 1;
    pieces.push(text.slice(start, end));
    start = end;
  }
  return pieces;
}

// A printable key: one character (a code point, maybe with marks), not a
// named key such as "Enter" or "Dead".
const printable = (key) => typeof key === 'string' && key.length > 0 && [...key].length <= 2 && !/^[A-Z][a-zA-Z0-9]+$/.test(key);

// Named keys whose key value is also the code of their key.
const NAMED_AS_CODE = /^(Enter|Tab|Backspace|Escape|Delete|Insert|Home|End|PageUp|PageDown|Arrow(Up|Down|Left|Right)|F([1-9]|1[0-9]|2[0-4]))$/;

// A KeyboardEvent as the module's command: the physical key by its code
// (a repeat is its keydown again); a key of unknown code but printable
// character as its text, or a named key (Enter, the arrows ...) as that
// key; null for what is no key of its own (an input method's composition,
// whose result comes as text).
function keyCommand(event) {
  if (event.isComposing || event.keyCode === 229) return null;
  const down = event.type === 'keydown';
  if (event.code === '' || event.code === 'Unidentified' || event.code === undefined) {
    if (NAMED_AS_CODE.test(event.key)) return { type: down ? 'keydown' : 'keyup', code: event.key };
    return down && printable(event.key) ? { type: 'text', text: event.key } : null;
  }
  return { type: down ? 'keydown' : 'keyup', code: event.code };
}

// A WheelEvent as wheel commands: pixels (deltaMode 0) as the module's
// pixels, 120 to a notch; lines (1) as lines; pages (2) as pages of
// `pageHeight` pixels (the remote screen's height). Amounts past the
// module's bounds go in several commands, at most MOST_WHEEL_COMMANDS of
// them; amounts that are no finite numbers send nothing.
function wheelCommands(event, pageHeight) {
  const mode = event.deltaMode || 0;
  const unit = mode === 1 ? 'line' : 'pixel';
  const scale = mode === 2 ? pageHeight || 0 : 1;
  const most = unit === 'line' ? MOST_LINES : MOST_PIXELS;
  const amount = (delta) => {
    const scaled = Math.trunc((delta || 0) * scale);
    return Number.isFinite(scaled) ? Math.max(-most * MOST_WHEEL_COMMANDS, Math.min(most * MOST_WHEEL_COMMANDS, scaled)) : 0;
  };
  let dx = amount(event.deltaX);
  let dy = amount(event.deltaY);
  const commands = [];
  while (dx !== 0 || dy !== 0) {
    const stepX = Math.max(-most, Math.min(most, dx));
    const stepY = Math.max(-most, Math.min(most, dy));
    commands.push({ type: 'wheel', dx: stepX, dy: stepY, unit });
    dx -= stepX;
    dy -= stepY;
  }
  return commands;
}

// Listens on `element` (the remote screen) and calls `send(command)` with
// the module's commands for what the person does over it. Options:
// display (the id of the remote display shown, from displays()),
// captureKeys (default true: the browser's own shortcuts and the context
// menu are kept from the page while the element has the focus),
// pageHeight (the remote screen's height in pixels, for wheels that turn by
// pages; the element's natural height by default).
// Answers { detach() }, which lets go of what this viewer holds and stops.
function attach(element, send, options = {}) {
  const captureKeys = options.captureKeys !== false;
  const doc = element.ownerDocument;
  const win = doc.defaultView;
  const heldKeys = new Set();
  const heldButtons = new Set();
  const placed = (command) => (options.display === undefined ? command : { ...command, display: options.display });
  const locked = () => doc.pointerLockElement === element;

  // What this viewer holds, let go: keys the last pressed first, buttons
  // where the pointer is.
  const letGo = () => {
    for (const code of [...heldKeys].reverse()) send({ type: 'keyup', code });
    heldKeys.clear();
    for (const button of heldButtons) send({ type: 'mouseup', button });
    heldButtons.clear();
  };
  // A modifier the person let go while another window had the keys is let
  // go at the host too, at the next event that says.
  const inLine = (event) => {
    if (typeof event.getModifierState !== 'function') return;
    for (const code of [...heldKeys]) {
      if (MODIFIERS[code] && !event.getModifierState(MODIFIERS[code])) {
        heldKeys.delete(code);
        send({ type: 'keyup', code });
      }
    }
  };
  const at = (event) => fractionsAt(screenArea(element), naturalSize(element), event.clientX, event.clientY);

  const handlers = {
    pointermove(event) {
      inLine(event);
      if (locked()) {
        if (event.movementX || event.movementY) send({ type: 'moveby', dx: event.movementX, dy: event.movementY });
        return;
      }
      const { x, y, inside } = at(event);
      // Off the screen only while dragging: held at its edge.
      if (inside || heldButtons.size > 0) send(placed({ type: 'move', x, y }));
    },
    pointerdown(event) {
      inLine(event);
      const button = buttonName(event.button);
      if (button === null) return;
      if (!locked()) {
        const { x, y, inside } = at(event);
        if (!inside) return;
        if (element.setPointerCapture && event.pointerId !== undefined) element.setPointerCapture(event.pointerId);
        send(placed({ type: 'mousedown', x, y, button }));
      } else {
        send({ type: 'mousedown', button });
      }
      heldButtons.add(button);
      if (element.focus) element.focus();
      event.preventDefault();
    },
    pointerup(event) {
      const button = buttonName(event.button);
      if (button === null || !heldButtons.delete(button)) return;
      if (locked()) {
        send({ type: 'mouseup', button });
      } else {
        const { x, y } = at(event);
        send(placed({ type: 'mouseup', x, y, button }));
      }
      event.preventDefault();
    },
    wheel(event) {
      event.preventDefault();
      const commands = wheelCommands(event, options.pageHeight || naturalSize(element).height);
      if (locked()) {
        for (const command of commands) send(command);
        return;
      }
      const { x, y, inside } = at(event);
      if (!inside) return;
      for (const command of commands) send(placed({ ...command, x, y }));
    },
    keydown(event) {
      inLine(event);
      const command = keyCommand(event);
      if (captureKeys) event.preventDefault();
      if (command === null) return;
      if (command.type === 'keydown') heldKeys.add(command.code);
      send(command);
    },
    keyup(event) {
      const command = keyCommand(event);
      if (captureKeys) event.preventDefault();
      // Only what this viewer pressed.
      if (command === null || command.type !== 'keyup' || !heldKeys.delete(command.code)) return;
      send(command);
      inLine(event);
    },
    compositionend(event) {
      for (const text of textPieces(event.data || '')) send({ type: 'text', text });
    },
    paste(event) {
      event.preventDefault();
      const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
      for (const piece of textPieces(text)) send({ type: 'text', text: piece });
    },
    contextmenu(event) {
      if (captureKeys) event.preventDefault();
    },
    blur: letGo,
  };
  const onVisibility = () => {
    if (doc.visibilityState === 'hidden') letGo();
  };
  if (element.tabIndex < 0 && element.setAttribute) element.setAttribute('tabindex', '0');
  for (const [name, handler] of Object.entries(handlers)) element.addEventListener(name, handler, { passive: false });
  win.addEventListener('blur', letGo);
  doc.addEventListener('visibilitychange', onVisibility);
  return {
    detach() {
      letGo();
      for (const [name, handler] of Object.entries(handlers)) element.removeEventListener(name, handler, { passive: false });
      win.removeEventListener('blur', letGo);
      doc.removeEventListener('visibilitychange', onVisibility);
    },
  };
}

const viewer = { attach, fittedArea, fractionsAt, screenArea, naturalSize, buttonName, keyCommand, wheelCommands, textPieces };
if (typeof module === 'object' && module.exports) module.exports = viewer;
else if (typeof globalThis === 'object') globalThis.korvelViewer = viewer;
