'use strict';
// Our Wayland protocol tables are written by hand from the protocols'
// published interfaces: a wrong signature or opcode is not a build error
// but a client killed by the compositor. They are checked here against the
// protocols' XML, as the current sway's root carries it.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { currentSwayRoot } = require('../../support/sway');
const { rootOrReason } = require('../../scripts/debian-root');

const ROOT = path.join(__dirname, '..', '..');
const NATIVE = path.join(ROOT, 'native');
const FIXTURES = path.join(ROOT, 'support', 'fixtures');
// The protocols, by a file name their XML has in the root's crates (or
// wayland-protocols, for xdg-output).
const PROTOCOL_FILES = ['wlr-virtual-pointer-unstable-v1.xml', 'virtual-keyboard-unstable-v1.xml',
  'input-method-unstable-v2.xml', 'xdg-output-unstable-v1.xml'];
// Requests we never send, whose object and new-id types our tables leave
// out (the input method's popup and keyboard grab).
const TYPES_LEFT_OUT = new Set(['zwp_input_method_v2.get_input_popup_surface', 'zwp_input_method_v2.grab_keyboard']);

const SIGNATURE_LETTERS = { int: 'i', uint: 'u', fixed: 'f', string: 's', object: 'o', new_id: 'n', array: 'a', fd: 'h' };

const attribute = (tag, name) => (new RegExp(`(?:^|\\s)${name}="([^"]*)"`).exec(tag) || [])[1];

// One message of the XML as libwayland describes it: its signature (the
// version it came in, then a letter per argument, `?` where null is
// allowed) and the interface of each object or new-id argument.
function message(open, body) {
  const since = Number(attribute(open, 'since') || 1);
  let signature = since > 1 ? String(since) : '';
  const types = [];
  for (const [arg] of body.matchAll(/<arg\b[^>]*>/g)) {
    const type = attribute(arg, 'type');
    const iface = attribute(arg, 'interface');
    if (type === 'new_id' && !iface) {
      signature += 'sun';
      types.push(null, null, null);
      continue;
    }
    signature += (attribute(arg, 'allow-null') === 'true' ? '?' : '') + SIGNATURE_LETTERS[type];
    types.push(iface || null);
  }
  return { name: attribute(open, 'name'), signature, types };
}

// Every interface of an XML file: { name, version, requests, events }.
function interfacesOf(xml) {
  const found = [];
  for (const [, open, body] of xml.matchAll(/<interface\b([^>]*)>([\s\S]*?)<\/interface>/g)) {
    const messages = (kind) => [...body.matchAll(new RegExp(`<${kind}\\b([^>]*?)(?:/>|>([\\s\\S]*?)</${kind}>)`, 'g'))]
      .map(([, tag, inner]) => message(tag, inner || ''));
    found.push({ name: attribute(open, 'name'), version: Number(attribute(open, 'version')), requests: messages('request'), events: messages('event') });
  }
  return found;
}

function filesNamed(dir, names, found = new Map()) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) filesNamed(full, names, found);
    else if (names.includes(entry.name) && !found.has(entry.name)) found.set(entry.name, full);
  }
  return found;
}

// The interfaces of the XML, from the root's crates and this machine's
// wayland-protocols, or why they cannot be had.
function publishedOrReason() {
  const { root, unavailable } = rootOrReason('the current sway', currentSwayRoot);
  if (unavailable) return { unavailable };
  const files = filesNamed(path.join(root, 'usr', 'share', 'cargo', 'registry'), PROTOCOL_FILES);
  if (fs.existsSync('/usr/share/wayland-protocols')) filesNamed('/usr/share/wayland-protocols', PROTOCOL_FILES, files);
  const missing = PROTOCOL_FILES.filter((name) => !files.has(name));
  if (missing.length > 0) return { unavailable: `the protocols' XML is not there: ${missing.join(', ')}` };
  return { interfaces: new Map([...files.values()].flatMap((file) => interfacesOf(fs.readFileSync(file, 'utf8'))).map((i) => [i.name, i])) };
}

// Our tables as the fixture prints them, one object per interface.
function ourTables() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'korvel-protocol-tables-'));
  try {
    const program = path.join(dir, 'protocol-tables');
    const built = spawnSync('c++', ['-std=c++17', '-Wall', '-Wextra', '-Werror', '-I', NATIVE, '-I', FIXTURES, '-o', program,
      path.join(FIXTURES, 'protocol-tables.cc'), path.join(NATIVE, 'platform/wayland/wlroots/protocols.cc'),
      path.join(NATIVE, 'platform/wayland/client.cc'), '-lwayland-client', '-ldl'], { encoding: 'utf8' });
    assert.equal(built.status, 0, built.stderr);
    const ran = spawnSync(program, { encoding: 'utf8' });
    assert.equal(ran.status, 0, `the tables could not be made (libwayland-client missing?): ${ran.stderr}`);
    return ran.stdout.trim().split('\n').map((line) => JSON.parse(line));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The request opcodes of protocols.h: { interface, constant, request, opcode }.
function ourOpcodes() {
  const header = fs.readFileSync(path.join(NATIVE, 'platform/wayland/wlroots/protocols.h'), 'utf8');
  const interfaceOf = new Map([...header.matchAll(/const Interface\* (\w+);\s*\/\/ (\w+)/g)].map(([, field, name]) => [field, name]));
  return [...header.matchAll(/namespace (\w+) \{([^{}]*)\} {2}\/\/ namespace \1/g)].flatMap(([, space, body]) =>
    [...body.matchAll(/constexpr uint32_t k(\w+) = (\d+);/g)].map(([, constant, opcode]) => ({
      interface: interfaceOf.get(space), constant: `${space}::k${constant}`,
      request: constant.replace(/(?<!^)([A-Z])/g, '_$1').toLowerCase(), opcode: Number(opcode),
    })));
}

const published = publishedOrReason();
const skip = published.unavailable || false;

test('the XML is read as libwayland reads it', () => {
  const [parsed] = interfacesOf(`<protocol><interface name="x" version="3">
    <request name="a" type="destructor"/>
    <request name="b" since="2" deprecated-since="3"><arg name="s" type="object" interface="wl_seat" allow-null="true"/>
      <arg name="id" type="new_id" interface="x"/><arg name="f" type="fixed"/></request>
    <request name="bind"><arg name="id" type="new_id"/></request>
    <event name="e" since="3"><arg name="fd" type="fd"/><arg name="v" type="uint" enum="kind"/></event>
  </interface></protocol>`);
  assert.deepEqual(parsed, {
    name: 'x', version: 3,
    requests: [{ name: 'a', signature: '', types: [] }, { name: 'b', signature: '2?onf', types: ['wl_seat', 'x', null] },
      { name: 'bind', signature: 'sun', types: [null, null, null] }],
    events: [{ name: 'e', signature: '3hu', types: [null, null] }],
  });
});

test('our tables and the test programs\' say what the protocols\' XML says', { skip }, () => {
  const tables = ourTables();
  assert.ok(tables.length >= 14, 'every table was printed');
  for (const table of tables) {
    const xml = published.interfaces.get(table.name);
    assert.ok(xml, `${table.name} (${table.table}) is in the XML`);
    assert.ok(table.version <= xml.version, `${table.table}: ${table.name} version ${table.version}, the XML's ${xml.version}`);
    for (const kind of ['requests', 'events']) {
      const theirs = xml[kind].filter((m) => Number(/^\d*/.exec(m.signature)[0] || 1) <= table.version);
      assert.deepEqual(table[kind].map(({ name, signature }) => ({ name, signature })), theirs.map(({ name, signature }) => ({ name, signature })),
        `${table.table}: the ${kind} of ${table.name}`);
      table[kind].forEach((ours, i) => {
        ours.types.forEach((type, a) => {
          if (type === null && TYPES_LEFT_OUT.has(`${table.name}.${ours.name}`)) return;
          assert.equal(type, theirs[i].types[a], `${table.table}: ${table.name}.${ours.name}, argument ${a + 1}'s interface`);
        });
      });
    }
  }
});

test('every request opcode we name is that request\'s place in the XML', { skip }, () => {
  const opcodes = ourOpcodes();
  assert.ok(opcodes.length >= 20, 'the opcodes were read');
  for (const { interface: name, constant, request, opcode } of opcodes) {
    const xml = published.interfaces.get(name);
    assert.ok(xml, `${constant}: ${name} is in the XML`);
    assert.equal(xml.requests.findIndex((r) => r.name === request), opcode, `${constant} is ${name}.${request}`);
  }
});
