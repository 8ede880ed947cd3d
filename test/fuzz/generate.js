'use strict';
// Hostile commands from a seeded generator: every JavaScript type in every
// property, near-miss names, getters and proxies that throw or lie.

// xorshift128+, enough to reproduce a run from its seed.
function random(seed) {
  let s0 = BigInt.asUintN(64, BigInt(seed) * 0x9e3779b97f4a7c15n + 1n);
  let s1 = BigInt.asUintN(64, s0 ^ 0xdeadbeefcafebaben);
  return () => {
    let x = s0;
    const y = s1;
    s0 = y;
    x ^= BigInt.asUintN(64, x << 23n);
    s1 = x ^ y ^ (x >> 17n) ^ (y >> 26n);
    return Number(BigInt.asUintN(64, s1 + y) >> 11n) / 2 ** 53;
  };
}

const TYPES = ['move', 'click', 'drag', 'scroll', 'text', 'key', 'keydown', 'keyup', 'mousedown', 'mouseup', 'wheel', 'release', 'moveby'];
const NEAR = ['Move', 'move ', ' move', 'mov', 'clicks', 'CLICK', 'drag\0', 'scrol', 'text\u0301', 'kéy', '', 'key\n', 'tex',
  'keyDown', 'key_up', 'mouseDown', 'mouseup ', 'Wheel', 'releases', 'moveBy', 'move-by'];
const CODES = ['KeyA', 'KeyZ', 'Digit0', 'ShiftLeft', 'ShiftRight', 'ControlLeft', 'AltLeft', 'MetaLeft', 'CapsLock', 'Enter', 'Tab',
  'Backspace', 'ArrowLeft', 'F1', 'F24', 'Numpad7', 'IntlBackslash', 'Space', 'Escape', 'PrintScreen'];
const NEAR_CODES = ['keya', 'KeyA ', 'Key', 'Shift', 'Unidentified', '', 'F25', 'Digit10', 'Ctrl'];
const BUTTONS = ['left', 'right', 'middle', 'back', 'forward', 'Left', 'wheel', ''];
const UNITS = ['line', 'pixel', 'page', 'Line', ''];
const DISPLAYS = [1, 'all', 2, 0, -1, '1', 'All', 1.5];
const KEYS = ['a', 'z', '0', '9', 'enter', 'tab', 'backspace', 'escape', 'delete', 'home', 'end', 'pageup', 'pagedown', 'left', 'right', 'down', 'up', 'back'];
const NEAR_KEYS = ['Enter', 'enter ', 'a\0', 'space', 'f1', 'ctrl', '', 'A', 'backs', 'pageup2'];
const MODIFIERS = ['ctrl', 'shift', 'alt', 'meta', 'Ctrl', 'control', 'cmd', 'option', 'super', ''];
const NUMBERS = [0, 1, -0, 0.5, 0.25, 1 - 2 ** -53, 2 ** -1074, -(2 ** -1074), 1 + 2 ** -52, -1, 2, 10, -10, 10.5, -10.5, 2.9, -0.5, NaN, Infinity, -Infinity, Number.MAX_VALUE, -Number.MAX_VALUE, 2 ** 31, -(2 ** 31)];

function generator(seed) {
  const next = random(seed);
  const int = (n) => Math.floor(next() * n);
  const pick = (list) => list[int(list.length)];
  const chance = (p) => next() < p;
  const big = {
    long: 'x'.repeat(1000000),
    surrogates: '\uD800a\uDC00'.repeat(100000),
    nul: 'a\0'.repeat(200),
  };

  function string(maxUnits) {
    const roll = int(10);
    if (roll === 0) return '';
    if (roll === 1) return pick([big.long, big.surrogates, big.nul]);
    const length = 1 + int(maxUnits);
    let text = '';
    while (text.length < length) {
      const kind = int(8);
      if (kind === 0) text += String.fromCharCode(0xd800 + int(0x800)); // lone surrogate
      else if (kind === 1) text += '\0';
      else if (kind === 2) text += String.fromCodePoint(0x10000 + int(0x10000));
      else if (kind === 3) text += pick(['\n', '\t', '\r\n', 'é', '漢']);
      else text += String.fromCharCode(0x20 + int(0x5f));
    }
    return text;
  }

  // A value of any JavaScript type.
  function anything(depth = 0) {
    switch (int(16)) {
      case 0: return undefined;
      case 1: return null;
      case 2: return chance(0.5);
      case 3: case 4: case 5: return pick(NUMBERS);
      case 6: return next();
      case 7: return BigInt(int(100)) - 50n;
      case 8: return Symbol('fuzz');
      case 9: return string(300);
      case 10: return new Number(pick(NUMBERS)); // eslint-disable-line no-new-wrappers
      case 11: return new String(pick(TYPES)); // eslint-disable-line no-new-wrappers
      case 12: return depth > 1 ? [] : Array.from({ length: int(6) }, () => anything(depth + 1));
      case 13: { const holes = []; holes[int(6)] = 'shift'; return holes; }
      case 14: return () => 0.5;
      default: return {};
    }
  }

  // Each command remembers which getters threw, in order, and whether every
  // position property is a plain data property.
  function command() {
    const info = { thrown: [], plain: true };
    const target = chance(0.05) ? function fn() {} : chance(0.03) ? [] : {};
    const define = (name, value) => {
      const roll = int(20);
      if (roll === 0) {
        info.plain = false;
        const error = new Error(`getter ${name}`);
        Object.defineProperty(target, name, { enumerable: true, get() { info.thrown.push(error); throw error; } });
      } else if (roll === 1) {
        info.plain = false;
        let reads = 0;
        Object.defineProperty(target, name, { enumerable: true, get() { reads += 1; return reads % 2 ? value : anything(); } });
      } else {
        target[name] = value;
      }
    };
    const type = chance(0.9) ? pick(TYPES) : chance(0.7) ? pick(NEAR) : anything();
    define('type', type);
    info.type = type; // what the module reads first, unless a proxy lies
    const position = () => (chance(0.8) ? next() : chance(0.5) ? pick(NUMBERS) : anything());
    // Now and then no position at all (a press or a wheel where the pointer is).
    const placed = chance(0.9);
    for (const name of ['x', 'y', 'x2', 'y2']) if (placed && chance(0.95)) define(name, position());
    if (chance(0.5)) define('button', chance(0.3) ? 'right' : chance(0.6) ? pick(BUTTONS) : anything());
    const step = () => (chance(0.6) ? (next() - 0.5) * 24 : chance(0.5) ? pick(NUMBERS) : anything());
    if (chance(0.7)) define('dy', step());
    if (chance(0.5)) define('dx', step());
    if (chance(0.4)) define('unit', chance(0.8) ? pick(UNITS) : anything());
    if (chance(0.2)) define('display', chance(0.8) ? pick(DISPLAYS) : anything());
    if (chance(0.5)) define('code', chance(0.8) ? pick(CODES) : chance(0.5) ? pick(NEAR_CODES) : anything());
    if (chance(0.8)) define('text', chance(0.85) ? string(chance(0.1) ? 400 : 60) : anything());
    if (chance(0.8)) define('key', chance(0.8) ? pick(KEYS) : chance(0.5) ? pick(NEAR_KEYS) : anything());
    if (chance(0.6)) {
      const list = Array.from({ length: int(7) }, () => (chance(0.8) ? pick(MODIFIERS) : anything()));
      if (chance(0.1)) {
        info.plain = false;
        const error = new Error('modifier getter');
        Object.defineProperty(list, int(5), { get() { info.thrown.push(error); throw error; } });
      }
      define('modifiers', chance(0.9) ? list : anything());
    }
    let value = target;
    if (chance(0.05)) {
      // A proxy whose get trap lies or throws now and then.
      info.plain = false;
      info.type = undefined;
      const error = new Error('trap');
      value = new Proxy(target, {
        get(object, name, receiver) {
          if (chance(0.2)) {
            info.thrown.push(error);
            throw error;
          }
          if (chance(0.2)) return anything();
          return Reflect.get(object, name, receiver);
        },
      });
    }
    return { value, info };
  }

  // What the platform does this time: trust, failed creates, display bounds.
  function platformState() {
    return {
      trusted: chance(0.95),
      failures: chance(0.2) ? Array.from({ length: int(14) }, () => chance(0.4)) : [],
      bounds: chance(0.3) ? [int(4000) - 2000, int(2000) - 1000, 1 + int(4000), 1 + int(3000)] : [0, 0, 800, 600],
    };
  }

  return { command, platformState, chance, int };
}

module.exports = { generator };
