'use strict';
// What every benchmark shares: timing a batch of calls that a sentinel
// closes, the table of calls per second against a floor, and one count of
// the characters that arrived wrong.

// Calls a second, for `count` calls since `started` (process.hrtime.bigint()).
function callsPerSecond(count, started) {
  return count / (Number(process.hrtime.bigint() - started) / 1e9);
}

// Calls a second of `send` (all `count` calls sent at once, then whatever
// marks their end), timed until `arrived()` says the end has come.
async function timeBatch(count, send, arrived, what = 'the sentinel') {
  // Here, not at the top: the Windows benchmark's own half runs this file
  // under Windows Node, where the desktop helpers have nothing to do.
  const { until } = require('../support/desktop');
  const started = process.hrtime.bigint();
  send();
  await until(arrived, 120000, what);
  return callsPerSecond(count, started);
}

// Prints a title and a table whose first column is the call; each row's
// other cells are numbers (shown whole, or as ratios with two decimals when
// the column's name has a slash) or '-' where there is none.
function printTable(title, columns, rows) {
  const widths = columns.map((column, i) => (i === 0 ? 18 : Math.max(10, column.length + 2)));
  const cell = (value, i) => {
    if (i === 0) return String(value).padEnd(widths[0]);
    const shown = typeof value === 'number' && Number.isFinite(value) ? value.toFixed(columns[i].includes('/') ? 2 : 0) : '-';
    return shown.padStart(widths[i]);
  };
  console.log(title);
  console.log(columns.map((column, i) => (i === 0 ? column.padEnd(widths[0]) : column.padStart(widths[i]))).join(''));
  for (const row of rows) console.log(row.map(cell).join(''));
}

// Characters (code points) to insert, delete or replace to turn what
// arrived into what was sent.
function wrongCharacters(expected, actual) {
  const a = [...expected];
  const b = [...actual];
  let previous = Array.from({ length: b.length + 1 }, (_, j) => j);
  for (let i = 1; i <= a.length; i += 1) {
    const current = [i];
    for (let j = 1; j <= b.length; j += 1) {
      current[j] = Math.min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (a[i - 1] === b[j - 1] ? 0 : 1));
    }
    previous = current;
  }
  return previous[b.length];
}

// The pointer calls the X11 and wlroots benchmarks time on a display of
// `width` by `height` pixels, and the sentinel that closes each batch: a
// move away from the origin and back, which the listener must see.
function pointerCalls(korvel, width, height) {
  return {
    sentinel() {
      korvel.event({ type: 'move', x: 5 / (width - 1), y: 5 / (height - 1) });
      korvel.event({ type: 'move', x: 0, y: 0 });
    },
    move: (i) => korvel.event({ type: 'move', x: (100 + (i % 2)) / (width - 1), y: 100 / (height - 1) }),
    moveby: (i) => korvel.event({ type: 'moveby', dx: i % 2 ? -1 : 1, dy: 0 }),
  };
}

// The held-input calls every benchmark times, at the fractions `at` of the
// main display: a key's press and release, a button's, a two-axis wheel.
function heldInputCalls(korvel, at) {
  return {
    keypair: () => {
      korvel.event({ type: 'keydown', code: 'KeyA' });
      korvel.event({ type: 'keyup', code: 'KeyA' });
    },
    buttonpair: () => {
      korvel.event({ type: 'mousedown', ...at, button: 'middle' });
      korvel.event({ type: 'mouseup', ...at, button: 'middle' });
    },
    wheel: () => korvel.event({ type: 'wheel', ...at, dx: 1, dy: 1 }),
  };
}

module.exports = { callsPerSecond, timeBatch, printTable, wrongCharacters, pointerCalls, heldInputCalls };
