'use strict';
// The system libraries loaded at run time: a route is switched off when one
// of its symbols is missing, so every symbol a loader requires must be one
// the module calls.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const PLATFORM = path.join(__dirname, '..', '..', 'native', 'platform');

function sources(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return sources(full);
    return /\.(cc|h)$/.test(entry.name) ? [full] : [];
  });
}

// Each X-macro list of calls, `#define KORVEL_..._(X)` with one `X(...)` a
// line, as { list, names }.
function callLists(text) {
  const lists = [];
  for (const match of text.matchAll(/#define (KORVEL_\w+)\(X\)((?:[^\n]*\\\n)*[^\n]*)/g)) {
    const names = [...match[2].matchAll(/\bX\((?:[^,()]+,\s*)?(\w+)\s*[,)]/g)].map((entry) => entry[1]);
    lists.push({ list: match[1], names, text: match[0] });
  }
  return lists;
}

test('every symbol a loader requires is one the module calls', () => {
  const files = sources(PLATFORM).map((file) => ({ file, text: fs.readFileSync(file, 'utf8') }));
  const lists = files.flatMap(({ file, text }) => callLists(text).map((list) => ({ ...list, file })));
  assert.ok(lists.length >= 6, `the loaders' lists were found: ${lists.map((list) => list.list)}`);
  // The code with the lists themselves taken out, so a name counts only
  // where it is called through its library.
  const code = files.map(({ text }) => callLists(text).reduce((rest, list) => rest.replace(list.text, ''), text)).join('\n');
  const uncalled = lists.flatMap(({ list, names }) => names.filter((name) => !new RegExp(`(\\.|->)${name}\\s*\\(`).test(code)).map((name) => `${list}: ${name}`));
  assert.deepEqual(uncalled, []);
});
